// asa, as POSIX specifies it: the first character of every line is
// carriage control (blank, "0", "1" and "+"; a "+" on the first line and
// every other character as a blank), the rest of the line goes out as it
// stands.  It reads its files, or standard input, as one stream, through
// the same input and translation rooms as kaz, by asa's rules.
#ifndef KAZ_ASA_ASA_H
#define KAZ_ASA_ASA_H

namespace kaz {

// The whole program.  Returns the status to exit with: 0 when every file
// was translated, 1 when a file could not be read or the output failed, 2
// for a command line it refuses.
int run_asa(int argc, const char* const* argv);

}  // namespace kaz

#endif
