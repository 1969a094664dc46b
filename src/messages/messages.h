// What the programs say on standard error, and how: every message begins
// with the program's name and, while an input is read, that input's name,
// so that "kazpdf: ledger.dat: record 12: ..." says where a fault lies.
// A job says its messages through a context of its own, so that jobs side
// by side each name their own input; each message is one write, so that
// their lines do not mix.
#ifndef KAZ_MESSAGES_MESSAGES_H
#define KAZ_MESSAGES_MESSAGES_H

#include <cstddef>
#include <cstdint>

namespace kaz {

// How messages begin.
enum class message_style {
    program,  // "<program>: [<input>: ]", and "warning: " before a warning
    cups,     // the print system's "ERROR: ", "WARNING: " or "INFO: ",
              // then "[<input>: ]"
};

// Where a job's messages go and what they name.
struct message_context {
    const char* program = "kaz";
    const char* input = nullptr;  // the input being read, or nullptr; kept
                                  // by pointer: it must live while named
    message_style style = message_style::program;
};

// How much a message weighs.
enum class severity { fault, warning, note };

// Writes size bytes to standard error as they stand.  A failure here cannot
// be reported anywhere.
void write_to_standard_error(const char* text, std::size_t size);

// Writes one message: the beginning of its style, "record <record>: "
// unless record is 0, the text, and a newline unless the text ends in one.
void tell(const message_context& context, severity weight, const char* text, std::uint64_t record = 0);

// A fault, a warning and a note.
inline void say(const message_context& context, const char* text, std::uint64_t record = 0) {
    tell(context, severity::fault, text, record);
}
inline void warn(const message_context& context, const char* text) { tell(context, severity::warning, text); }
inline void note(const message_context& context, const char* text) { tell(context, severity::note, text); }

// The same with printf-style arguments.
void say_formatted(const message_context& context, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
void warn_formatted(const message_context& context, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
void note_formatted(const message_context& context, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// A fault of the system: "<what>: <reason of error_number>".
void report_system_error(const message_context& context, const char* what, int error_number);

// "memory exhausted".
void report_out_of_memory(const message_context& context);

}  // namespace kaz

#endif
