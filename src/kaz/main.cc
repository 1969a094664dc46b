// kaz: translates the carriage control of Fortran output into plain text.
#include "kaz/kaz.h"

int main(int argc, char** argv) { return kaz::run_kaz(argc, argv); }
