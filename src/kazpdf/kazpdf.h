// kazpdf, the program: its command line, and a listing job or an archive
// of them handed to the engine (engine/job.h).
#ifndef KAZ_KAZPDF_KAZPDF_H
#define KAZ_KAZPDF_KAZPDF_H

namespace kaz {

// The whole program.  Returns the status to exit with: 0 when the PDF was
// written (every PDF, with -d), 1 when an input failed (a malformed
// record, a file that cannot be read), a PDF could not be written or
// nothing printed, 2 for a command line that kazpdf refuses.
int run_kazpdf(int argc, const char* const* argv);

}  // namespace kaz

#endif
