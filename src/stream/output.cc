// Buffered output and the standard output sink.
#include "stream/output.h"

#include <cerrno>
#include <cstring>

#include "stream/system.h"

namespace kaz {

unsigned char output_buffer[OUTPUT_BUFFER_SIZE + OUTPUT_SLACK];
std::size_t output_used = 0;

// ---- Standard output ----

namespace {

// Set once anything has reached standard output.
bool written_to_standard_output = false;

// Writes size bytes to standard output.
int write_to_standard_output(void*, const unsigned char* bytes, std::size_t size) {
    int failed = write_to_descriptor(STANDARD_OUTPUT, bytes, size);
    // Even a write that failed may have put some bytes out, whose closing
    // must be checked: the first bytes' failure is reported either way.
    written_to_standard_output = true;
    return failed;
}

}  // namespace

int write_to_descriptor(int descriptor, const void* bytes, std::size_t size) {
    const auto* from = static_cast<const unsigned char*>(bytes);
    while (size > 0) {
        // A single call never asks for more than fits an int, whatever the
        // platform's count type.
        unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
        auto written = kaz_write(descriptor, from, chunk);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (written == 0) return EIO;
        from += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

const output_sink standard_output_sink = {write_to_standard_output, nullptr};

bool standard_output_written() { return written_to_standard_output; }

namespace {

// The sink that output goes to.
output_sink sink = standard_output_sink;

// The error number of the sink's first failure; 0 while it takes all.
int failure = 0;

// Hands size bytes to the sink, unless it has failed before: then the
// bytes are dropped, as nothing further can reach it.
void hand_on(const unsigned char* bytes, std::size_t size) {
    if (failure != 0 || size == 0) return;
    failure = sink.take(sink.state, bytes, size);
}

}  // namespace

void use_output_sink(const output_sink& chosen) {
    sink = chosen;
    failure = 0;
}

int output_failure() { return failure; }

// ---- The buffer ----

void write_full_buffers() {
    std::size_t whole = output_used - output_used % OUTPUT_BUFFER_SIZE;
    output_used -= whole;
    hand_on(output_buffer, whole);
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

bool flush_output() {
    std::size_t size = output_used;
    output_used = 0;
    hand_on(output_buffer, size);
    return failure == 0;
}

}  // namespace kaz
