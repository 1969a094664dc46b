#include "messages/messages.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#define kaz_error_write _write
#else
#include <unistd.h>
#define kaz_error_write write
#endif

namespace kaz {

namespace {

constexpr int STANDARD_ERROR = 2;

// The program's name, before every message.
const char* the_program = "kaz";

// The input being read, or nullptr.
const char* the_input = nullptr;

void write_text(const char* text) { write_to_standard_error(text, std::strlen(text)); }

}  // namespace

void set_program_name(const char* name) { the_program = name; }
void set_input_name(const char* name) { the_input = name; }

void write_to_standard_error(const char* text, std::size_t size) {
    while (size > 0) {
        unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
        auto written = kaz_error_write(STANDARD_ERROR, text, chunk);
        if (written <= 0) return;
        text += written;
        size -= static_cast<std::size_t>(written);
    }
}

void write_message_prefix() {
    write_text(the_program);
    write_text(": ");
    if (the_input != nullptr) {
        write_text(the_input);
        write_text(": ");
    }
}

void say(const char* text, std::uint64_t record) {
    write_message_prefix();
    if (record != 0) {
        char place[40];
        std::snprintf(place, sizeof place, "record %llu: ", static_cast<unsigned long long>(record));
        write_text(place);
    }
    std::size_t size = std::strlen(text);
    write_to_standard_error(text, size);
    if (size == 0 || text[size - 1] != '\n') write_text("\n");
}

void say_formatted(const char* format, ...) {
    char text[1024];
    std::va_list arguments;
    va_start(arguments, format);
    int length = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (length < 0) return;
    say(text);
}

void report_system_error(const char* what, int error_number) {
    write_message_prefix();
    write_text(what);
    write_text(": ");
    write_text(std::strerror(error_number));
    write_text("\n");
}

void report_out_of_memory() {
    write_message_prefix();
    write_text("memory exhausted\n");
}

}  // namespace kaz
