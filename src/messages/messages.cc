// What the programs say on standard error: each message put together
// whole and written in one write.
#include "messages/messages.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <io.h>
#define kaz_error_write _write
#else
#include <unistd.h>
#define kaz_error_write write
#endif

namespace kaz {

namespace {

// Descriptor 2 is written directly, with no stdio buffering in between.
constexpr int STANDARD_ERROR = 2;

// Formats into a string.
std::string formatted(const char* format, std::va_list arguments) {
    // Most messages fit this stack buffer, so only a longer one needs a second formatting pass.
    char text[1024];
    std::va_list again;
    // vsnprintf consumes the argument list, so a copy is kept for a second pass.
    va_copy(again, arguments);
    int length = std::vsnprintf(text, sizeof text, format, arguments);
    if (length < 0) {
        va_end(again);
        return "";
    }
    if (static_cast<std::size_t>(length) < sizeof text) {
        va_end(again);
        return std::string(text, static_cast<std::size_t>(length));
    }
    // length excludes the terminator: one byte of room is added for the call and cut off again
    // after it.
    std::string long_text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(&long_text[0], long_text.size(), format, again);
    va_end(again);
    long_text.resize(static_cast<std::size_t>(length));
    return long_text;
}

}  // namespace

void write_to_standard_error(const char* text, std::size_t size) {
    while (size > 0) {
        // At most 2^30 bytes go in one call; after a partial write the loop continues from where
        // it stopped.
        unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
        auto written = kaz_error_write(STANDARD_ERROR, text, chunk);
        // An error, or a write of nothing, ends the message, since there is nowhere to report it.
        if (written <= 0) return;
        text += written;
        size -= static_cast<std::size_t>(written);
    }
}

void tell(const message_context& context, severity weight, const char* text, std::uint64_t record) {
    std::string line;
    if (context.style == message_style::cups) {
        // The cups style puts the weight in the prefix and never the program's name; the program
        // style marks only warnings.
        line = weight == severity::fault ? "ERROR: " : weight == severity::warning ? "WARNING: " : "INFO: ";
        if (context.input != nullptr) line += std::string(context.input) + ": ";
    } else {
        line = std::string(context.program) + ": ";
        if (context.input != nullptr) line += std::string(context.input) + ": ";
        if (weight == severity::warning) line += "warning: ";
    }
    // Example: program style, input "ledger.dat", record 12 and text "bad length" give "kaz:
    // ledger.dat: record 12: bad length\n".
    if (record != 0) line += "record " + std::to_string(record) + ": ";
    line += text;
    // Even an empty text ends in a newline, so every message is a whole line.
    if (line.empty() || line.back() != '\n') line += '\n';
    write_to_standard_error(line.data(), line.size());
}

void say_formatted(const message_context& context, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::string text = formatted(format, arguments);
    va_end(arguments);
    say(context, text.c_str());
}

void warn_formatted(const message_context& context, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::string text = formatted(format, arguments);
    va_end(arguments);
    warn(context, text.c_str());
}

void note_formatted(const message_context& context, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::string text = formatted(format, arguments);
    va_end(arguments);
    note(context, text.c_str());
}

void report_system_error(const message_context& context, const char* what, int error_number) {
    // error_number is used as passed, not read from errno here.
    say_formatted(context, "%s: %s", what, std::strerror(error_number));
}

void report_out_of_memory(const message_context& context) { say(context, "memory exhausted"); }

}  // namespace kaz
