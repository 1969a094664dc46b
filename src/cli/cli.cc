/*
 * Holds kaz's identification and licence strings and its option scan. scan_arguments reads the
 * arguments from left to right into a command_line and returns a scan_result. parse_command_line
 * turns every result except run into the matching text, and the function that writes that text
 * ends the process, so parse_command_line returns only when the run should go on. An option starts
 * with "-" or "/", its letters may be combined, and each f takes the next unused argument as its
 * record size.
 */
#include "cli/cli.h"

#include <cstdint>
#include <cstring>

#include "stream/output.h"

namespace kaz {

// Kept whole in the program file, even in an optimised and stripped build,
// so that a search for "@(#)" finds the program's name and version.
#if defined(__GNUC__)
__attribute__((used))
#endif
extern const char IDENTIFICATION_STRING[] = "@(#)Velmor Print Filter 6.6-5";

extern const char LICENCE_LINES[] =
    "Copyright (c) 2026 the kaz authors.\n"
    "Licence: MIT (the LICENSE file): free to use, change and pass on, without warranty.\n";

// strrchr finds the last space, so the version is the text after it; the identification string has
// to contain a space for the result to point inside it.
const char* program_version() { return std::strrchr(IDENTIFICATION_STRING, ' ') + 1; }

namespace {

constexpr int IDENTIFICATION_MARKER_LENGTH = 4;  // "@(#)"

// A "/" opens an option just as "-" does, so an argument beginning with "/" is scanned as letters
// and is refused unless all of them are known.
bool is_option_argument(const char* argument) { return argument[0] == '-' || argument[0] == '/'; }

}  // namespace

// Accumulates in 64 bits and checks after every digit, so the value never exceeds INT32_MAX by
// more than one digit's step and cannot overflow: "2147483647" is accepted, and "2147483648" fails
// at its last digit. size is written only on success.
bool read_record_size(const char* text, std::int32_t& size) {
    if (*text == '\0') return false;
    std::int64_t value = 0;
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9') return false;
        value = value * 10 + (*text - '0');
        if (value > INT32_MAX) return false;
    }
    size = static_cast<std::int32_t>(value);
    return true;
}

scan_result scan_arguments(int argc, const char* const* argv, command_line& decided) {
    int current = 1;
    while (current < argc) {
        const char* argument = argv[current];
        // The two long options of today's programs, answered where the scan
        // reaches them; any other word behind "--" is a fault.
        if (std::strcmp(argument, "--help") == 0) return scan_result::help;
        if (std::strcmp(argument, "--version") == 0) return scan_result::long_version;
        // Anything that starts with neither "-" nor "/", an empty argument included, is a fault:
        // kaz takes no operands.
        if (!is_option_argument(argument)) return scan_result::fault;
        // Each f takes the next argument not yet taken as its value; those
        // arguments are never scanned as options.
        int last_taken = current;
        // A lone "-" or "/" has no letters and is passed over without effect.
        for (const char* letter = argument + 1; *letter != '\0'; ++letter) {
            switch (*letter) {
                case 'v':
                    decided.form = input_form::length_framed;
                    break;
                case 'f':
                    // For "-vf 80", v sets length-framed, f takes argv[2], "80", and sets
                    // fixed-length 80, and the scan resumes at argv[3]; "-ff 10 20" takes 10 and
                    // then 20, and the last one is kept. An f with no argument left is a fault.
                    if (last_taken + 1 >= argc) return scan_result::fault;
                    ++last_taken;
                    decided.form = input_form::fixed_length;
                    if (!read_record_size(argv[last_taken], decided.record_size)) return scan_result::fault;
                    break;
                case 'V':
                    return scan_result::version;
                case 'h':
                case '?':
                    return scan_result::usage;
                default:
                    return scan_result::fault;
            }
        }
        // Steps past every value that this argument's letters took.
        current = last_taken + 1;
    }
    return scan_result::run;
}

void parse_command_line(int argc, const char* const* argv, command_line& decided) {
    // Every print function is noreturn and ends the process, so no case goes past its call; only
    // run gets back to the caller.
    switch (scan_arguments(argc, argv, decided)) {
        case scan_result::run: return;
        case scan_result::fault: print_usage(true);
        case scan_result::usage: print_usage(false);
        case scan_result::version: print_version();
        case scan_result::help: print_help();
        case scan_result::long_version: print_long_version();
    }
}

void print_usage(bool fault) {
    static const char usage[] =
        "usage:   \"kaz\" or \"kaz /v\" or \"kaz /f recordsize\"\n"
        "example: \"type fort.7 | kaz\"  or  \"kaz < fort.7\" \n";
    // A faulty command line writes through write_fault, a usage text that was asked for through
    // the ordinary output; both end with STATUS_COMMAND_LINE.
    if (fault) {
        write_fault(usage, sizeof usage - 1);
    } else {
        write_output(usage, sizeof usage - 1);
    }
    finish(STATUS_COMMAND_LINE);
}

void print_version() {
    write_string("\n");
    write_string("Program: ");
    // Skips the four-character marker, so the line shows only the name and version.
    write_string(IDENTIFICATION_STRING + IDENTIFICATION_MARKER_LENGTH);
    write_string("\n");
    finish(STATUS_COMMAND_LINE);
}

void print_help() {
    write_string(
        "Usage: kaz [-v | -f RECORDSIZE] < INPUT > OUTPUT\n"
        "Translate the carriage control of a Fortran program's printed output into\n"
        "plain text: newlines, form feeds and carriage returns, tabs expanded to\n"
        "stops every 8 columns.  Reads standard input, writes standard output.\n"
        "\n"
        "Input forms:\n"
        "  (none)          text lines: each line is a record (formatted output)\n"
        "  -v              length-framed records: a 4-byte little-endian length,\n"
        "                  the record, the length again (unformatted sequential)\n"
        "  -f RECORDSIZE   fixed-length records of RECORDSIZE bytes, a decimal\n"
        "                  number (unformatted direct access; 133 for a line\n"
        "                  printer's 132 columns)\n"
        "Options begin with - or /; letters may be combined, as in -vf 80.\n"
        "\n"
        "Other options:\n"
        "  -V              print the program's identification and exit\n"
        "  -h, -?          print the short usage text and exit\n"
        "  --help          print this help and exit\n"
        "  --version       print the version and licence and exit\n"
        "\n"
        "Exit status:\n"
        "  0    the input was translated\n"
        "  1    a malformed record (its message follows the text on standard\n"
        "       output), or a failing standard stream\n"
        "  255  (-1) the usage or version text was written (-h, -?, -V,\n"
        "       or a command-line fault)\n"
        "\n"
        "Full documentation: man kaz\n");
    // --help ends with STATUS_END_OF_INPUT, not with the STATUS_COMMAND_LINE of -h, -? and -V.
    finish(STATUS_END_OF_INPUT);
}

void print_long_version() {
    write_string("kaz ");
    write_string(program_version());
    write_string("\n");
    write_string(LICENCE_LINES);
    finish(STATUS_END_OF_INPUT);
}

}  // namespace kaz
