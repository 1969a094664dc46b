// Buffered output and the descriptor sink.
#include "stream/output.h"

#include <cerrno>
#include <cstring>

#include "stream/system.h"

namespace kaz {

namespace {

// Writes size bytes to a descriptor sink.
int write_to_sink(void* state, const unsigned char* bytes, std::size_t size) {
    auto& sink = *static_cast<descriptor_sink*>(state);
    int failed = write_to_descriptor(sink.descriptor, bytes, size);
    // Even a write that failed may have put some bytes out, whose closing
    // must be checked: the first bytes' failure is reported either way.
    sink.written = true;
    return failed;
}

// Hands size bytes to the sink, unless it has failed before: then the
// bytes are dropped, as nothing further can reach it.
void hand_on(output_stream& out, const unsigned char* bytes, std::size_t size) {
    if (out.failure != 0 || size == 0) return;
    out.failure = out.sink.take(out.sink.state, bytes, size);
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

int write_all_to_standard_output(const void* bytes, std::size_t size) {
    int failed = write_to_descriptor(STANDARD_OUTPUT, bytes, size);
    if (failed == 0 && kaz_close(STANDARD_OUTPUT) != 0 && errno != EINTR) failed = errno;
    return failed;
}

output_sink sink_to_descriptor(descriptor_sink& sink) { return output_sink{write_to_sink, &sink}; }

void use_output_sink(output_stream& out, const output_sink& sink) {
    out.sink = sink;
    out.failure = 0;
}

void write_full_buffers(output_stream& out) {
    std::size_t whole = out.used - out.used % OUTPUT_BUFFER_SIZE;
    out.used -= whole;
    hand_on(out, out.buffer, whole);
    std::memmove(out.buffer, out.buffer + whole, out.used);
}

void write_long_output(output_stream& out, const void* bytes, std::size_t size) {
    // A piece at a time through the buffer, so that the sink takes whole
    // buffers from the same few pages.
    const auto* from = static_cast<const unsigned char*>(bytes);
    while (size > 0) {
        std::size_t piece = size < OUTPUT_SLACK ? size : OUTPUT_SLACK;
        std::memcpy(output_room(out), from, piece);
        commit_output(out, piece);
        from += piece;
        size -= piece;
    }
}

void write_string(output_stream& out, const char* text) { write_output(out, text, std::strlen(text)); }

bool flush_output(output_stream& out) {
    std::size_t size = out.used;
    out.used = 0;
    hand_on(out, out.buffer, size);
    return out.failure == 0;
}

}  // namespace kaz
