// The command-line grammar that kaz and kazpdf share: the letters of the
// record forms (-v, -f RECORDSIZE), of help and version (-h, -?, -V), the
// long --help and --version, letters combined in one argument (-vf 80), and
// "/" as a prefix where the program takes it.  Each program adds its own
// part: letters that take a value, operands, long options.
#ifndef KAZ_OPTIONS_OPTIONS_H
#define KAZ_OPTIONS_OPTIONS_H

#include <cstdint>

#include "input/record_reader.h"
#include "translate/channels.h"

namespace kaz {

// The record form that the command line chose, and how the records are
// read: their code page, control set and forms control buffer.
struct record_options {
    input_form form = input_form::text_lines;  // the last f, v or --rdw
                                               // decides
    std::int32_t record_size = 0;  // the value of the last f; kept also when
                                   // a later v makes it unused
    bool blocks = false;           // --bdw: the records stand in blocks
    channel_rules channels;        // --ebcdic, --control, --fcb
};

// What the scan found the command line to ask for.
enum class option_request {
    run,           // read the input in the chosen form
    fault,         // a fault in the command line (option_fault says which)
    usage,         // a help letter: h or ?
    version,       // the version letter V
    help,          // --help
    long_version,  // --version
};

// Which fault the scan found.
enum class fault_kind {
    none,
    operand,              // an argument that is no option, where the
                          // program takes none
    empty_argument,       // an empty argument, where the program takes no
                          // operands
    unknown_letter,       // a letter that is no option
    missing_value,        // a letter that takes a value, with no argument left
    bad_record_size,      // a record size that is not plain decimal digits
                          // up to 2147483647
    unknown_long,         // a long option the program does not know
    ambiguous_long,       // --name that begins more than one long option
    bad_record_option,    // a value of --ebcdic, --control or --fcb that
                          // is none (message says why)
    long_needs_value,     // --name at the end, where it takes a value
    long_takes_no_value,  // --name=value, where it takes none
    program,              // refused by the program's own part (message)
};

// The fault, to be said in one line.
struct option_fault {
    fault_kind kind = fault_kind::none;
    const char* argument = nullptr;  // the argument at fault (for a value:
                                     // the value)
    char prefix = '-';               // the prefix of the option argument
    char letter = 0;                 // the letter at fault, or the letter
                                     // whose value is at fault
    bool after_value_letter = false; // the unknown letter follows a letter
                                     // that took the next argument, in the
                                     // same argument (-f80)
    const char* message = nullptr;   // the program's own reason
};

// A long option of a program: its name, and whether it takes a value.
struct long_option {
    const char* name;
    bool takes_value;
};

// What the program adds to the shared grammar.
struct option_grammar {
    bool slash_prefix;            // "/" begins an option argument as "-" does
    const char* value_letters;    // the program's own letters that take the
                                  // next argument not yet taken as a value
    bool attached_values;         // a letter that takes a value takes the
                                  // rest of its argument when any follows
                                  // it (-f133, -oFILE), as GNU programs do;
                                  // otherwise always the next argument
    bool operands;                // arguments that are no option are
                                  // operands (handed to take); otherwise
                                  // each is a fault
    bool long_options;            // --name[=value] and "--" (the end of the
                                  // options); otherwise only --help and
                                  // --version are known and any other "--"
                                  // argument is a fault
    const long_option* known_long_options;  // the program's long options
                                            // besides --help and --version,
                                            // ended by a null name; a name
                                            // may be shortened to any
                                            // beginning that is no other's
    // Takes an operand (letter 0, name null), one of the program's own
    // letters with its value, or a long option by its whole name with its
    // value (null for none).  Returns null, or the text of its refusal,
    // which is never empty.
    const char* (*take)(void* state, char letter, const char* name, const char* value);
    void* state;
};

// The grammar of kaz: "/" as a prefix, no operands and no long options but
// --help, --version and those of the records below.
extern const option_grammar PLAIN_GRAMMAR;

// The long options of the records, which every program takes: --rdw
// (records behind record descriptor words, blocks found where there are
// any), --bdw (and in blocks), --ebcdic[=CP] (in an EBCDIC code page, 037
// by default), --control=fortran|ansi|machine, --fcb=STD1|STD2|STD3 or
// LINES,CHANNEL:LINE,...

// Scans the arguments behind the program's name from left to right, the
// record form into decided.  Stops at the first fault, letter V, h or ?, or
// long --help or --version, and says which; a fault is described in fault.
option_request scan_options(int argc, const char* const* argv, const option_grammar& grammar,
                            record_options& decided, option_fault& fault);

// Reads a record size: one or more decimal digits and nothing else, at most
// INT32_MAX.  Returns false for anything else: a sign, a blank, a letter, a
// point, an empty text, a value out of range.
bool read_record_size(const char* text, std::int32_t& size);

// Reads a decimal number with at most three decimals ("10", "16.67",
// ".5") into thousandths, from smallest to largest.  Returns false for
// anything else: a sign, a blank, an exponent, a fourth decimal, an empty
// text, a value out of range.
bool read_decimal(const char* text, std::uint32_t smallest, std::uint32_t largest, std::uint32_t& value);

// Writes into text (of size bytes) the fault's description in one line,
// without a newline, for a program named program: "unknown option -x", "the
// record size must be a number: O133", ...
void describe_fault(const option_fault& fault, const char* program, char* text, std::size_t size);

}  // namespace kaz

#endif
