// Buffered output.  Translated bytes are gathered in one large buffer and
// handed on in whole buffers to the output sink: standard output for kaz,
// or a page printer for kazpdf.
//
// A sink that cannot take its bytes says so; the buffer then drops all
// later output and remembers the failure, and the program asks for it
// (output_failure) when it decides how to end.  Nothing here ends the
// process.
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
    // Returns 0, or the error number of a failure to take them.
    int (*take)(void* state, const unsigned char* bytes, std::size_t size);
    // The sink's own state, handed to take.
    void* state;
};

// Standard output, written as it goes.
extern const output_sink standard_output_sink;

// Writes size bytes to descriptor, through short writes and interruptions.
// Returns 0, or the error number of a failure.
int write_to_descriptor(int descriptor, const void* bytes, std::size_t size);

// Sends all later output to sink (standard_output_sink until then), and
// forgets any earlier failure.
void use_output_sink(const output_sink& sink);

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

// Hands all buffered output to the sink now.  Returns false when the sink
// has failed, now or before.
bool flush_output();

// The error number of the sink's first failure, or 0 while it has taken
// everything.
int output_failure();

// Whether anything has reached standard output (through
// standard_output_sink), so that closing it can report a late write error.
bool standard_output_written();

}  // namespace kaz

#endif
