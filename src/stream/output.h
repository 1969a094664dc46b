// Buffered output.  Translated bytes are gathered in one large buffer and
// handed on in whole buffers to the output sink: standard output for kaz,
// or a page printer.  The sink is also told of a malformed record's
// diagnostic and of the end of the run.
#ifndef KAZ_STREAM_OUTPUT_H
#define KAZ_STREAM_OUTPUT_H

#include <cstddef>
#include <cstring>

#include "stream/sizes.h"

namespace kaz {

// Where output goes.
struct output_sink {
    // Takes the next size bytes of output: whole buffers of
    // OUTPUT_BUFFER_SIZE bytes, and what is left when the output is flushed.
    void (*take)(const unsigned char* bytes, std::size_t size);
    // Takes the diagnostic of a malformed record (its text, newline
    // included), after all output before it.  The run then ends with
    // status 1.
    void (*diagnose)(const char* message, std::size_t size);
    // The run ends with status, all output taken; returns the status to
    // exit with.
    int (*end)(int status);
};

// Standard output, where kaz writes: a diagnostic goes there too, behind
// the text before it, and also to standard error (see write_fault).
extern const output_sink standard_output_sink;

// Sends all later output to sink (standard_output_sink until then).
void use_output_sink(const output_sink& sink);

// What messages on standard error begin with, before ": " (kaz).
extern const char* message_origin;

// The buffer, with OUTPUT_SLACK bytes of room behind OUTPUT_BUFFER_SIZE.
extern unsigned char output_buffer[OUTPUT_BUFFER_SIZE + OUTPUT_SLACK];

// Bytes waiting in the buffer: always fewer than OUTPUT_BUFFER_SIZE between
// calls, so that at least OUTPUT_SLACK bytes of room follow them.
extern std::size_t output_used;

// Hands on the whole buffers that the buffered bytes fill, and moves the
// rest to the buffer's front.
void write_full_buffers();

// Where the next output byte goes; there is room for OUTPUT_SLACK bytes.
inline unsigned char* output_room() { return output_buffer + output_used; }

// Takes the size bytes just put at output_room (at most OUTPUT_SLACK).
inline void commit_output(std::size_t size) {
    output_used += size;
    if (output_used >= OUTPUT_BUFFER_SIZE) write_full_buffers();
}

// Appends bytes of any size; the long way for more than OUTPUT_SLACK.
void write_long_output(const void* bytes, std::size_t size);

// Appends bytes to the output.
inline void write_output(const void* bytes, std::size_t size) {
    if (size > OUTPUT_SLACK) {
        write_long_output(bytes, size);
        return;
    }
    std::memcpy(output_room(), bytes, size);
    commit_output(size);
}

// Appends a NUL-terminated string, without its NUL.
void write_string(const char* text);

// Hands all buffered output to the sink now.
void flush_output();

// Writes a fault's text (a refused command line, a malformed record) to the
// output, behind the text before it, and also to standard error, prefixed
// "<message_origin>: ", unless standard output is a terminal or the same
// file as standard error: there the person already sees it once.
void write_fault(const char* text, std::size_t size);

// Reports a malformed record's diagnostic through the sink and ends the run
// with status 1.
[[noreturn]] void report_malformed_record(const char* message, std::size_t size);

// Writes "<message_origin>: <what>: <reason of error_number>" to standard
// error.
void report_system_error(const char* what, int error_number);

// Writes text to standard error as it stands.
void write_to_standard_error(const char* text, std::size_t size);

// Flushes the output and ends the process with status, as the sink decides
// it (a write error met while closing turns it into 1, with its message).
[[noreturn]] void finish(int status);

// Reports that memory could not be had ("<message_origin>: memory
// exhausted" on standard error) and ends the run with status 1.
[[noreturn]] void fail_out_of_memory();

}  // namespace kaz

#endif
