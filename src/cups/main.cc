// kaztopdf: the print system's filter from Fortran listings to PDF.
#include "cups/filter.h"

int main(int argc, char** argv) { return kaz::run_kaztopdf(argc, argv); }
