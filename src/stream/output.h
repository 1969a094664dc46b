// Buffered output.  Translated bytes are gathered in one large buffer and
// handed on in whole buffers to the output's sink: a descriptor for kaz, or
// a page printer for kazpdf.
//
// A sink that cannot take its bytes says so; the buffer then drops all
// later output and remembers the failure, and the program asks for it
// (output_failure) when it decides how to end.  Nothing here ends the
// process.  An output is a value that its job owns.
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

// Writes size bytes to descriptor, through short writes and interruptions.
// Returns 0, or the error number of a failure.
int write_to_descriptor(int descriptor, const void* bytes, std::size_t size);

// Writes the whole of a short text (a help, a version) to standard output
// and closes it, so that a late write error is seen too.  Returns 0, or
// the error number of a failure.
int write_all_to_standard_output(const void* bytes, std::size_t size);

// A descriptor as a sink, written as it goes, which remembers whether
// anything reached it (so that closing it can report a late write error).
struct descriptor_sink {
    int descriptor;
    bool written = false;
};
output_sink sink_to_descriptor(descriptor_sink& sink);

// An output: its buffer, with OUTPUT_SLACK bytes of room behind
// OUTPUT_BUFFER_SIZE, and its sink.
struct output_stream {
    alignas(INPUT_ALIGNMENT) unsigned char buffer[OUTPUT_BUFFER_SIZE + OUTPUT_SLACK];
    // Bytes waiting in the buffer: always fewer than OUTPUT_BUFFER_SIZE
    // between calls, so that at least OUTPUT_SLACK bytes of room follow them.
    std::size_t used = 0;
    output_sink sink = {nullptr, nullptr};
    int failure = 0;  // the error number of the sink's first failure; 0
                      // while it has taken everything
};

// Sends all later output to sink, and forgets any earlier failure.
void use_output_sink(output_stream& out, const output_sink& sink);

// Hands on the whole buffers that the buffered bytes fill, and moves the
// rest to the buffer's front.
void write_full_buffers(output_stream& out);

// Where the next output byte goes; there is room for OUTPUT_SLACK bytes.
inline unsigned char* output_room(output_stream& out) { return out.buffer + out.used; }

// Takes the size bytes just put at output_room (at most OUTPUT_SLACK).
inline void commit_output(output_stream& out, std::size_t size) {
    out.used += size;
    if (out.used >= OUTPUT_BUFFER_SIZE) write_full_buffers(out);
}

// Appends bytes of any size; the long way for more than OUTPUT_SLACK.
void write_long_output(output_stream& out, const void* bytes, std::size_t size);

// Appends bytes to the output.
inline void write_output(output_stream& out, const void* bytes, std::size_t size) {
    if (size > OUTPUT_SLACK) {
        write_long_output(out, bytes, size);
        return;
    }
    std::memcpy(output_room(out), bytes, size);
    commit_output(out, size);
}

// Appends a NUL-terminated string, without its NUL.
void write_string(output_stream& out, const char* text);

// Hands all buffered output to the sink now.  Returns false when the sink
// has failed, now or before.
bool flush_output(output_stream& out);

// The error number of the sink's first failure, or 0 while it has taken
// everything.
inline int output_failure(const output_stream& out) { return out.failure; }

}  // namespace kaz

#endif
