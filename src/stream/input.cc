// Block input.
//
// Reading goes through the descriptor call, which hands over whatever a
// pipe or terminal has ready instead of waiting for a full block.  On a
// system whose text streams map line ends this call honours the stream's
// text mode, so the mapping is the system's business, not ours.
#include "stream/input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "stream/output.h"
#include "stream/system.h"

namespace kaz {

namespace {

#ifdef _WIN32
// Finds the first byte 26 in the file at or after from, reading it in
// binary mode; returns its position, or -1 when there is none.
__int64 find_end_of_file_mark(int descriptor, __int64 from) {
    if (_setmode(descriptor, _O_BINARY) == -1 || _lseeki64(descriptor, from, SEEK_SET) != from) return -1;
    unsigned char chunk[64 * 1024];
    __int64 at = from;
    for (;;) {
        int got = _read(descriptor, chunk, sizeof chunk);
        if (got <= 0) return -1;
        const void* mark = std::memchr(chunk, 26, static_cast<std::size_t>(got));
        if (mark != nullptr) return at + (static_cast<const unsigned char*>(mark) - chunk);
        at += got;
    }
}

// At the end of a file read in text mode: works out whether a byte 26 ended
// it before its last byte.
void look_for_early_end(input_stream& in) {
    in.cut_message[0] = '\0';
    if (!in.text_mode || in.kind != input_kind::file || in.last_read_from < 0) return;
    __int64 size = _filelengthi64(in.descriptor);
    __int64 mark = find_end_of_file_mark(in.descriptor, in.last_read_from);
    if (size < 0 || mark < 0 || mark + 1 >= size) return;
    std::snprintf(in.cut_message, sizeof in.cut_message,
                  "a byte 26 (Ctrl-Z) at offset %lld ended the input; %lld bytes after it were not read\n",
                  static_cast<long long>(mark), static_cast<long long>(size - mark - 1));
}
#endif

// Ends the input early, for the failure error_number (0 for a failed
// output, which output_failure tells).
bool end_input_early(input_stream& in, int error_number) {
    in.ended = true;
    in.error = error_number;
    return false;
}

}  // namespace

void start_input(input_stream& in, int descriptor, input_mode mode, output_stream* output, unsigned long long limit,
                 input_copy copy) {
    in.descriptor = descriptor;
    in.lines = mode.lines;
    in.ended = false;
    in.error = 0;
    in.bytes_read = 0;
    in.limit = limit;
    in.copy = copy;
    in.kind = input_kind::unknown;
    in.output = output;
    in.waiter = input_waiter{nullptr, nullptr};
    in.dropped = 0;
    in.next = in.block;
    in.end = in.block;
#ifdef _WIN32
    in.text_mode = !mode.binary;
    // Set either way: the search for a byte 26 at the end of an earlier
    // reading leaves the descriptor in binary mode.
    _setmode(descriptor, mode.binary ? _O_BINARY : _O_TEXT);
    in.last_read_from = -1;
    in.cut_message[0] = '\0';
#endif
}

const char* input_cut_short(const input_stream& in) {
#ifdef _WIN32
    return in.cut_message[0] != '\0' ? in.cut_message : nullptr;
#else
    (void)in;
    return nullptr;
#endif
}

bool refill_input(input_stream& in) {
    if (in.next != in.end) return true;
    if (in.ended) return false;
    // Whatever has been translated goes out before the program may wait for
    // more input, so that a slow producer's pages appear as they are made.
    // A file never makes it wait, and its output goes out in whole buffers.
    if (in.kind == input_kind::unknown) {
        in.kind = is_regular_file(in.descriptor) ? input_kind::file : input_kind::may_wait;
    }
    if (in.output != nullptr) {
        if (in.kind == input_kind::may_wait) flush_output(*in.output);
        // Nothing more can be written: reading on would only waste the input.
        if (output_failure(*in.output) != 0) return end_input_early(in, 0);
    }
    if (in.bytes_read >= in.limit) {
        in.ended = true;
        return false;
    }
    if (in.waiter.before_read != nullptr && !in.waiter.before_read(in.waiter.state, in.descriptor)) {
        in.ended = true;
        return false;
    }
    unsigned long long left = in.limit - in.bytes_read;
    auto wanted = static_cast<unsigned>(left < INPUT_BLOCK_SIZE ? left : INPUT_BLOCK_SIZE);
    for (;;) {
#ifdef _WIN32
        __int64 read_from = in.kind == input_kind::file && in.text_mode ? _lseeki64(in.descriptor, 0, SEEK_CUR) : -1;
        if (in.last_read_from < 0) in.last_read_from = read_from;
#endif
        auto got = kaz_read(in.descriptor, in.block, wanted);
        if (got > 0) {
#ifdef _WIN32
            in.last_read_from = read_from;
#endif
            in.bytes_read += static_cast<unsigned long long>(got);
            if (in.copy.take != nullptr) {
                int failed = in.copy.take(in.copy.state, in.block, static_cast<std::size_t>(got));
                if (failed != 0) return end_input_early(in, failed);
            }
            in.next = in.block;
            in.end = in.block + got;
            mark_input_block(in, static_cast<std::size_t>(got));
            return true;
        }
        if (got == 0) {
            in.ended = true;
#ifdef _WIN32
            look_for_early_end(in);
#endif
            return false;
        }
        if (errno == EINTR) continue;
        if (in.waiter.failure_is_end) {
            in.dropped = errno;
            in.ended = true;
            return false;
        }
        return end_input_early(in, errno);
    }
}

void mark_input_block(input_stream& in, std::size_t size) {
    if (!in.lines) {
        mark_bytes(in.block, size, mark_sets{nullptr, in.text_marks, in.nul_marks});
        return;
    }
    mark_bytes(in.block, size, mark_sets{in.newline_marks, in.text_marks, in.nul_marks});
    // The last group's bytes past the end are left from an earlier block:
    // their newline marks go, and the end itself is marked.
    std::size_t group = size / MARK_GROUP;
    mark_word end_bit = mark_word{1} << (size % MARK_GROUP);
    in.newline_marks[group] = (in.newline_marks[group] & (end_bit - 1)) | end_bit;
}

std::size_t read_input(input_stream& in, void* destination, std::size_t size) {
    auto* out = static_cast<unsigned char*>(destination);
    std::size_t copied = 0;
    while (copied < size) {
        std::size_t available = input_available(in);
        if (available == 0) break;
        std::size_t piece = size - copied < available ? size - copied : available;
        std::memcpy(out + copied, in.next, piece);
        in.next += piece;
        copied += piece;
    }
    return copied;
}

}  // namespace kaz
