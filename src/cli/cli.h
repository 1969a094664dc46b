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

// What the option scan decided.
enum class scan_result {
    run,      // read the input with the chosen reader
    usage,    // a help letter or a command-line fault
    version,  // the version letter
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

// Converts a record-size argument as atol does (leading white space, one
// sign, decimal digits, the rest ignored), saturating instead of wrapping
// around: a value beyond the 32-bit range comes back as a value just
// outside it, so that a range check refuses it.
std::int64_t convert_record_size(const char* text);

// Runs scan_arguments and, when it asks for a text, writes it and ends the
// process with status -1.
void parse_command_line(int argc, const char* const* argv, command_line& decided);

[[noreturn]] void print_usage();
[[noreturn]] void print_version();

}  // namespace kaz

#endif
