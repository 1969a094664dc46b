// kaz, the program: its command line, its texts, and one run of the
// translation from standard input to standard output.
#ifndef KAZ_KAZ_KAZ_H
#define KAZ_KAZ_KAZ_H

namespace kaz {

// The whole program.  Returns the status to exit with: 0 when the input
// was translated (or after --help and --version), 1 for a malformed record
// or a failing stream, -1 after the usage or version text.
int run_kaz(int argc, const char* const* argv);

}  // namespace kaz

#endif
