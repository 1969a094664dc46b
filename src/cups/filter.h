// kaztopdf, the print system's filter for Fortran listings: called as
//
//   kaztopdf job-id user title copies options [file]
//
// it prints the listing (the file, or standard input) as kazpdf does, to
// standard output, with the options of the job (cups/options.h), and says
// what it could not do in the print system's ERROR:, WARNING: and INFO:
// lines.  The copies are the next filter's to make.
#ifndef KAZ_CUPS_FILTER_H
#define KAZ_CUPS_FILTER_H

namespace kaz {

// The whole filter.  Returns 0 when the PDF was written, 1 otherwise.
int run_kaztopdf(int argc, const char* const* argv);

}  // namespace kaz

#endif
