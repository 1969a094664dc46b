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

unsigned char input_block[INPUT_BLOCK_SIZE + INPUT_BLOCK_SLACK];
mark_word input_newline_marks[INPUT_MARK_WORDS + 1];
mark_word input_text_marks[INPUT_MARK_WORDS];
mark_word input_nul_marks[INPUT_MARK_WORDS];
const unsigned char* input_next = input_block;
const unsigned char* input_end = input_block;

namespace {

// The descriptor read.
int input_descriptor = STANDARD_INPUT;

// Whether the input is read as text lines, whose ends the newline marks show.
bool input_lines = true;

// Set once a read has reported the end of the input, or once it has been
// ended early; no later read is made.
bool input_ended = false;

// The error number of the failure that ended the input, or 0.
int ended_by_error = 0;

// Bytes read so far, and the most that may be read.
unsigned long long bytes_read = 0;
unsigned long long read_limit = NO_INPUT_LIMIT;

// Where each block read is copied, when its take is not null.
input_copy copy_to = {nullptr, nullptr};

// Whether a read of the input may have to wait (a pipe, a terminal),
// settled at the first read.  Before such a read the output is flushed.
enum class input_kind { unknown, file, may_wait };
input_kind kind = input_kind::unknown;

#ifdef _WIN32
// Whether the input is read in the stream's text mode.
bool text_mode = true;

// The file position before the last read that returned bytes, and before
// the first read: a byte 26 that ended the input stands at or after it.
__int64 last_read_from = -1;

// The message of input_cut_short, once worked out.
char cut_message[200];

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
void look_for_early_end() {
    cut_message[0] = '\0';
    if (!text_mode || kind != input_kind::file || last_read_from < 0) return;
    __int64 size = _filelengthi64(input_descriptor);
    __int64 mark = find_end_of_file_mark(input_descriptor, last_read_from);
    if (size < 0 || mark < 0 || mark + 1 >= size) return;
    std::snprintf(cut_message, sizeof cut_message,
                  "a byte 26 (Ctrl-Z) at offset %lld ended the input; %lld bytes after it were not read\n",
                  static_cast<long long>(mark), static_cast<long long>(size - mark - 1));
}
#endif

}  // namespace

void start_input(int descriptor, input_mode mode, unsigned long long limit, input_copy copy) {
    input_descriptor = descriptor;
    input_lines = mode.lines;
    input_ended = false;
    ended_by_error = 0;
    bytes_read = 0;
    read_limit = limit;
    copy_to = copy;
    kind = input_kind::unknown;
    input_next = input_block;
    input_end = input_block;
#ifdef _WIN32
    text_mode = !mode.binary;
    // Set either way: the search for a byte 26 at the end of an earlier
    // reading leaves the descriptor in binary mode.
    _setmode(descriptor, mode.binary ? _O_BINARY : _O_TEXT);
    last_read_from = -1;
    cut_message[0] = '\0';
#endif
}

const char* input_cut_short() {
#ifdef _WIN32
    return cut_message[0] != '\0' ? cut_message : nullptr;
#else
    return nullptr;
#endif
}

int input_error() { return ended_by_error; }

unsigned long long input_bytes_read() { return bytes_read; }

namespace {

// Ends the input early, for the failure error_number (0 for a failed
// output, which output_failure tells).
bool end_input_early(int error_number) {
    input_ended = true;
    ended_by_error = error_number;
    return false;
}

}  // namespace

bool refill_input() {
    if (input_next != input_end) return true;
    if (input_ended) return false;
    // Whatever has been translated goes out before the program may wait for
    // more input, so that a slow producer's pages appear as they are made.
    // A file never makes it wait, and its output goes out in whole buffers.
    if (kind == input_kind::unknown) kind = is_regular_file(input_descriptor) ? input_kind::file : input_kind::may_wait;
    if (kind == input_kind::may_wait) flush_output();
    // Nothing more can be written: reading on would only waste the input.
    if (output_failure() != 0) return end_input_early(0);
    if (bytes_read >= read_limit) {
        input_ended = true;
        return false;
    }
    unsigned long long left = read_limit - bytes_read;
    auto wanted = static_cast<unsigned>(left < INPUT_BLOCK_SIZE ? left : INPUT_BLOCK_SIZE);
    for (;;) {
#ifdef _WIN32
        __int64 read_from = kind == input_kind::file && text_mode ? _lseeki64(input_descriptor, 0, SEEK_CUR) : -1;
        if (last_read_from < 0) last_read_from = read_from;
#endif
        auto got = kaz_read(input_descriptor, input_block, wanted);
        if (got > 0) {
#ifdef _WIN32
            last_read_from = read_from;
#endif
            bytes_read += static_cast<unsigned long long>(got);
            if (copy_to.take != nullptr) {
                int failed = copy_to.take(copy_to.state, input_block, static_cast<std::size_t>(got));
                if (failed != 0) return end_input_early(failed);
            }
            input_next = input_block;
            input_end = input_block + got;
            mark_input_block(static_cast<std::size_t>(got));
            return true;
        }
        if (got == 0) {
            input_ended = true;
#ifdef _WIN32
            look_for_early_end();
#endif
            return false;
        }
        if (errno == EINTR) continue;
        return end_input_early(errno);
    }
}

void mark_input_block(std::size_t size) {
    if (!input_lines) {
        mark_bytes(input_block, size, mark_sets{nullptr, input_text_marks, input_nul_marks});
        return;
    }
    mark_bytes(input_block, size, mark_sets{input_newline_marks, input_text_marks, input_nul_marks});
    // The last group's bytes past the end are left from an earlier block:
    // their newline marks go, and the end itself is marked.
    std::size_t group = size / MARK_GROUP;
    mark_word end_bit = mark_word{1} << (size % MARK_GROUP);
    input_newline_marks[group] = (input_newline_marks[group] & (end_bit - 1)) | end_bit;
}

std::size_t read_input(void* destination, std::size_t size) {
    auto* out = static_cast<unsigned char*>(destination);
    std::size_t copied = 0;
    while (copied < size) {
        std::size_t available = input_available();
        if (available == 0) break;
        std::size_t piece = size - copied < available ? size - copied : available;
        std::memcpy(out + copied, input_next, piece);
        input_next += piece;
        copied += piece;
    }
    return copied;
}

}  // namespace kaz
