// kazpdf: prints the carriage-controlled output of Fortran programs to a PDF.
#include "kazpdf/run.h"

int main(int argc, char** argv) { return kaz::run_kazpdf(argc, argv); }
