// Runs the built kaz as a separate process, with given arguments and bytes
// on standard input, and collects what it writes and its exit status.
#ifndef KAZ_TESTS_RUN_PROGRAM_H
#define KAZ_TESTS_RUN_PROGRAM_H

#include <string>
#include <vector>

namespace kaz_test {

struct program_result {
    std::string output;  // standard output, byte for byte
    std::string errors;  // standard error, byte for byte
    int status;          // exit status as the parent sees it (0 to 255), or -signal
};

// Every run is given this many seconds; a kaz that takes longer is killed,
// and its result says so (status -SIGKILL, and a note on standard error),
// so that a hang fails its case instead of stalling the suite.
constexpr int RUN_SECONDS = KAZ_RUN_SECONDS;

// Where kaz's standard output goes: a file of its own; the same file as
// standard error (then output holds both, and errors is empty); a terminal
// (then output is not collected).
enum class output_to { own_file, same_file_as_errors, terminal };

program_result run_kaz(const std::vector<std::string>& arguments, const std::string& input,
                       output_to where = output_to::own_file);

// The same with standard input a pipe, written in pieces that end at the
// given offsets of input (in increasing order; the rest follows them).  Each
// piece is written only once kaz has read everything before it, so every
// read kaz makes ends at one of the offsets.
program_result run_kaz_in_pieces(const std::vector<std::string>& arguments, const std::string& input,
                                 const std::vector<std::size_t>& cuts);

// The same with standard input a terminal (a pseudo-terminal in its usual
// line mode), on which typed is typed, and which stays open until kaz ends
// or seconds have passed.
program_result run_kaz_on_terminal(const std::vector<std::string>& arguments, const std::string& typed,
                                   int seconds);

}  // namespace kaz_test

#endif
