// kazpdf: prints the carriage-controlled output of Fortran programs to a PDF.
#include "kazpdf/kazpdf.h"

#ifdef _WIN32
// cmd.exe hands wildcards on as they are: the C runtime expands them, as a
// shell would ("kazpdf -d pdf *.lis").
extern "C" {
int _dowildcard = -1;
}
#endif

int main(int argc, char** argv) { return kaz::run_kazpdf(argc, argv); }
