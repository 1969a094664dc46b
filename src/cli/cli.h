// The command line of kaz: the option scan that chooses the record reader
// and the record size, the usage and version texts, the identification
// string and the exit statuses of the whole program.
#ifndef KAZ_CLI_CLI_H
#define KAZ_CLI_CLI_H

#include <cstdint>

#include "input/record_reader.h"
#include "stream/exit_status.h"

namespace kaz {

// "@(#)" marks the string for programs that search a binary for its name and
// version; the version text prints what stands behind the marker.
extern const char IDENTIFICATION_STRING[];

// The version: the last word of the identification string ("6.6-5").
const char* program_version();

// The copyright and licence lines that --version prints after the name and
// version.
extern const char LICENCE_LINES[];

// What the option scan decided.
enum class scan_result {
    run,           // read the input in the chosen form
    fault,         // a command-line fault: the usage text
    usage,         // a help letter: the usage text
    version,       // the version letter
    help,          // --help: the help text
    long_version,  // --version: name, version and licence
};

// What the command line decided for the run.
struct command_line {
    input_form form = input_form::text_lines;  // the last f or v decides
    std::int32_t record_size = 0;  // the value of the last f, when it fits;
                                   // kept also when a later v makes it unused
};

// Scans the arguments behind the program's name from left to right and
// settles the run in decided.  Stops at the first rejected argument or
// letter, or at the first V, and says which text to write instead.
scan_result scan_arguments(int argc, const char* const* argv, command_line& decided);

// Reads a record size: one or more decimal digits and nothing else, at most
// INT32_MAX.  Returns false for anything else: a sign, a blank, a letter, a
// point, an empty text, a value out of range.
bool read_record_size(const char* text, std::int32_t& size);

// Runs scan_arguments and, when it asks for a text, writes it and ends the
// process: status -1 after the usage and version texts, 0 after --help and
// --version.
void parse_command_line(int argc, const char* const* argv, command_line& decided);

// Write the usage text, as asked for (fault false) or for a command-line
// fault (fault true: also on standard error, see write_fault), and end the
// process with status -1.
[[noreturn]] void print_usage(bool fault);
// Write the version text and end the process with status -1.
[[noreturn]] void print_version();
// Write the help text, or the name, version and licence, and end the
// process with status 0.
[[noreturn]] void print_help();
[[noreturn]] void print_long_version();

}  // namespace kaz

#endif
