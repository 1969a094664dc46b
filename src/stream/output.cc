// Buffered output and the standard output sink.
#include "stream/output.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "stream/exit_status.h"
#include "stream/input.h"
#include "stream/system.h"

namespace kaz {

unsigned char output_buffer[OUTPUT_BUFFER_SIZE + OUTPUT_SLACK];
std::size_t output_used = 0;
const char* message_origin = "kaz";

void write_to_standard_error(const char* text, std::size_t size) {
    // A failure here cannot be reported anywhere; the result is tested only
    // because the compiler insists.
    if (kaz_write(STANDARD_ERROR, text, static_cast<unsigned>(size)) < 0) return;
}

void report_system_error(const char* what, int error_number) {
    char message[512];
    int length = std::snprintf(message, sizeof message, "%s: %s: %s\n", message_origin, what,
                               std::strerror(error_number));
    if (length < 0) return;
    auto size = static_cast<std::size_t>(length);
    write_to_standard_error(message, size < sizeof message ? size : sizeof message - 1);
}

// ---- Standard output ----

namespace {

// Set once anything has reached standard output, so that closing it can
// report a late write error.
bool standard_output_written = false;

[[noreturn]] void fail_write(int error_number) {
    report_system_error("write error", error_number);
    std::exit(STATUS_FAILURE);
}

// Writes size bytes to standard output, through short writes and
// interruptions; any other failure ends the run.
void write_to_standard_output(const unsigned char* bytes, std::size_t size) {
    while (size > 0) {
        // A single call never asks for more than fits an int, whatever the
        // platform's count type.
        unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
        auto written = kaz_write(STANDARD_OUTPUT, bytes, chunk);
        if (written < 0) {
            if (errno == EINTR) continue;
            fail_write(errno);
        }
        if (written == 0) fail_write(EIO);
        standard_output_written = true;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

// A diagnostic follows the translated text on standard output.
void diagnose_on_standard_output(const char* message, std::size_t size) { write_fault(message, size); }

// Whether what goes to standard output is seen where standard error is: on
// a terminal, or in the same file.
bool output_seen_with_errors() {
    if (kaz_isatty(STANDARD_OUTPUT)) return true;
    return same_file(STANDARD_OUTPUT, STANDARD_ERROR);
}

int end_standard_output(int status) {
    // Some file systems report a failed write only when the file is closed.
    if (standard_output_written && kaz_close(STANDARD_OUTPUT) != 0 && errno != EINTR) fail_write(errno);
    return status;
}

}  // namespace

const output_sink standard_output_sink = {write_to_standard_output, diagnose_on_standard_output,
                                          end_standard_output};

namespace {

// The sink that output goes to.
output_sink sink = standard_output_sink;

}  // namespace

void use_output_sink(const output_sink& chosen) { sink = chosen; }

// ---- The buffer ----

void write_full_buffers() {
    std::size_t whole = output_used - output_used % OUTPUT_BUFFER_SIZE;
    // The buffer counts as holding only the rest before the sink is called,
    // so that a sink that ends the run cannot lead to a second attempt at
    // the same bytes on the way out.
    output_used -= whole;
    sink.take(output_buffer, whole);
    std::memmove(output_buffer, output_buffer + whole, output_used);
}

void write_long_output(const void* bytes, std::size_t size) {
    // A piece at a time through the buffer, so that the sink takes whole
    // buffers from the same few pages.
    const auto* from = static_cast<const unsigned char*>(bytes);
    while (size > 0) {
        std::size_t piece = size < OUTPUT_SLACK ? size : OUTPUT_SLACK;
        std::memcpy(output_room(), from, piece);
        commit_output(piece);
        from += piece;
        size -= piece;
    }
}

void write_string(const char* text) { write_output(text, std::strlen(text)); }

void flush_output() {
    std::size_t size = output_used;
    output_used = 0;
    if (size > 0) sink.take(output_buffer, size);
}

void write_fault(const char* text, std::size_t size) {
    write_output(text, size);
    if (output_seen_with_errors()) return;
    write_to_standard_error(message_origin, std::strlen(message_origin));
    write_to_standard_error(": ", 2);
    write_to_standard_error(text, size);
}

void report_malformed_record(const char* message, std::size_t size) {
    flush_output();
    sink.diagnose(message, size);
    finish(STATUS_FAILURE);
}

void finish(int status) {
    flush_output();
    status = sink.end(status);
    // An input that a text-mode stream cut short is a failure too, said
    // after everything translated before it.
    if (const char* cut = input_cut_short()) {
        write_to_standard_error(cut, std::strlen(cut));
        if (status == STATUS_END_OF_INPUT) status = STATUS_FAILURE;
    }
    std::exit(status);
}

void fail_out_of_memory() {
    flush_output();
    write_to_standard_error(message_origin, std::strlen(message_origin));
    static const char message[] = ": memory exhausted\n";
    write_to_standard_error(message, sizeof message - 1);
    finish(STATUS_FAILURE);
}

}  // namespace kaz
