// kazpdf: prints the carriage-controlled output of Fortran programs to a PDF.
#include "kazpdf/kazpdf.h"

int main(int argc, char** argv) { kaz::run_kazpdf(argc, argv); }
