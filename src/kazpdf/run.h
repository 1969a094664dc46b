// kazpdf, the program: a Fortran listing to a PDF, through kaz's
// translation and a model of the line printer.
//
// A listing is read twice: the first pass measures it (the widest line and
// the length of every form) and the second prints it, a sheet at a time,
// into the PDF.  A file is read twice where it stands; standard input is
// copied to a scratch file as the first pass reads it.  So memory does not
// grow with the listing, however long.
#ifndef KAZ_KAZPDF_RUN_H
#define KAZ_KAZPDF_RUN_H

namespace kaz {

// The whole program.  Returns the status to exit with: 0 when the PDF was
// written, 1 when an input failed (a malformed record, a file that cannot
// be read) or the PDF could not be written, 2 for a command line that
// kazpdf refuses.
int run_kazpdf(int argc, const char* const* argv);

}  // namespace kaz

#endif
