// What the programs say on standard error, and how: every message begins
// with the program's name and, while an input is read, that input's name,
// so that "kazpdf: ledger.dat: record 12: ..." says where a fault lies.
#ifndef KAZ_MESSAGES_MESSAGES_H
#define KAZ_MESSAGES_MESSAGES_H

#include <cstddef>
#include <cstdint>

namespace kaz {

// Names the program for every later message ("kaz", "kazpdf").
void set_program_name(const char* name);

// Names the input being read for the messages about it, or nullptr when
// messages name no input (kaz, which reads only standard input).  The text
// is kept by pointer: it must live while it is named.
void set_input_name(const char* name);

// Writes size bytes to standard error as they stand.  A failure here cannot
// be reported anywhere.
void write_to_standard_error(const char* text, std::size_t size);

// Writes "<program>: " and, when an input is named, "<input>: ".
void write_message_prefix();

// Writes "<program>: [<input>: ][record <record>: ]<text>" to standard
// error, and a newline unless text ends in one.  record 0 names no record.
void say(const char* text, std::uint64_t record = 0);

// The same with printf-style arguments.
void say_formatted(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Writes "<program>: [<input>: ]<what>: <reason of error_number>".
void report_system_error(const char* what, int error_number);

// Writes "<program>: memory exhausted".
void report_out_of_memory();

}  // namespace kaz

#endif
