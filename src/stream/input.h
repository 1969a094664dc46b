// Block input: a descriptor is read in large blocks, and each block is
// marked as it arrives (byte_marks.h), so that the record readers take
// records apart without searching them.  A failing read ends the input, and
// input_error says why; so does a failed output, since nothing more can be
// written.
//
// An input is a value that its job owns: one process may read many inputs,
// one after another or side by side.
#ifndef KAZ_STREAM_INPUT_H
#define KAZ_STREAM_INPUT_H

#include <cstddef>

#include "stream/byte_marks.h"
#include "stream/output.h"
#include "stream/sizes.h"

namespace kaz {

// The descriptor of standard input.
constexpr int STANDARD_INPUT = 0;

// How an input is read.
struct input_mode {
    bool lines;   // as text lines, whose ends the newline marks show
    bool binary;  // in binary mode, where text streams map line ends
                  // (Windows); elsewhere every stream is binary
};

// Reads no more than this many bytes: no limit.
constexpr unsigned long long NO_INPUT_LIMIT = ~0ull;

// Where each block read goes besides the readers: a copy of the input, kept
// to be read again, or a sum of what was read.  Returns 0, or the error
// number of a failure, which ends the input.
struct input_copy {
    int (*take)(void* state, const unsigned char* bytes, std::size_t size);
    void* state;
};

// Asked before each read: returns true to read, false to end the input
// there, as at its end.  A door that reads a live stream waits here for
// its bytes, and so can stop, or act when the stream falls quiet.
struct input_waiter {
    bool (*before_read)(void* state, int descriptor);
    void* state;
    bool failure_is_end = false;  // a live stream: a read that fails (the
                                  // peer dropped) ends the input as at its
                                  // end, the bytes before it whole, and
                                  // dropped says why
};

// Whether a read of an input may have to wait (a pipe, a terminal),
// settled at its first read.
enum class input_kind { unknown, file, may_wait };

// An input: its current block, the marks of the block's bytes, and where
// reading stands.
struct input_stream {
    // The current block, with INPUT_BLOCK_SLACK bytes of room behind it, on
    // a boundary of cache lines and of the widest vector loads.
    alignas(INPUT_ALIGNMENT) unsigned char block[INPUT_BLOCK_SIZE + INPUT_BLOCK_SLACK];
    // The marks of the bytes in the current block.  The newline marks have
    // one word more: the end of the block is marked as a newline, so that a
    // search for the next newline always stops.  They are made only for
    // input read as text lines; nothing else reads them.
    alignas(INPUT_ALIGNMENT) mark_word newline_marks[INPUT_MARK_WORDS + 1];
    mark_word text_marks[INPUT_MARK_WORDS];
    mark_word nul_marks[INPUT_MARK_WORDS];
    // Bytes of the current block not yet taken by a reader.  Readers take
    // bytes by advancing next; when it reaches end they call refill_input
    // for the next block.  The bytes of the current block stay where they
    // are until then, so a record that lies whole in the block is used
    // from there.
    const unsigned char* next = block;
    const unsigned char* end = block;

    int descriptor = STANDARD_INPUT;
    bool lines = true;              // read as text lines
    bool ended = false;             // a read has reported the end, or the
                                    // input was ended early: no more reads
    int error = 0;                  // of the failure that ended it, or 0
    unsigned long long bytes_read = 0;
    unsigned long long limit = NO_INPUT_LIMIT;
    input_copy copy = {nullptr, nullptr};
    input_kind kind = input_kind::unknown;
    output_stream* output = nullptr;  // flushed before a read that may
                                      // wait; a failed one ends the input
    input_waiter waiter = {nullptr, nullptr};  // none unless set after
                                      // start_input
    int dropped = 0;                  // see input_waiter::failure_is_end
#ifdef _WIN32
    bool text_mode = true;          // read in the stream's text mode
    long long last_read_from = -1;  // the file position before the last
                                    // read that returned bytes
    char cut_message[200] = "";     // input_cut_short's message
#endif
};

// Starts reading descriptor from its current position in mode, forgetting
// any earlier input: at most limit bytes, each block also handed to copy
// when its take is not null.  Before a read that may wait, output is
// flushed, and a failed output ends the input.
void start_input(input_stream& in, int descriptor, input_mode mode, output_stream* output,
                 unsigned long long limit = NO_INPUT_LIMIT, input_copy copy = input_copy{nullptr, nullptr});

// Makes at least one unread byte available, reading and marking the next
// block when the current one is used up.  Returns false at the end of the
// input, and keeps returning false once the end has been seen (a terminal
// is not asked again after its end-of-file key).  A failed read, a failed
// copy or a failed output also end the input (input_error).
bool refill_input(input_stream& in);

// What ended the input early: the error number of a failed read or copy,
// or 0 when the input ended at its end (or has not ended).  A failed output
// ends the input too, and its failure is output_failure's to tell.
inline int input_error(const input_stream& in) { return in.error; }

// The bytes read from the descriptor so far.
inline unsigned long long input_bytes_read(const input_stream& in) { return in.bytes_read; }

// Number of unread bytes available without reading, refilling first if there
// are none.  Returns 0 only at the end of the input.
inline std::size_t input_available(input_stream& in) {
    if (in.next == in.end && !refill_input(in)) return 0;
    return static_cast<std::size_t>(in.end - in.next);
}

// Copies up to size bytes of input to destination.  Returns the number
// copied, which is less than size only at the end of the input.
std::size_t read_input(input_stream& in, void* destination, std::size_t size);

// Marks the size bytes at the start of the block, and, for text lines,
// marks its end as a newline (see newline_marks).
void mark_input_block(input_stream& in, std::size_t size);

// The text marks and the NUL marks of the current block.
inline marks_view input_text_bytes(const input_stream& in) { return marks_view{in.text_marks, in.block}; }
inline marks_view input_nuls(const input_stream& in) { return marks_view{in.nul_marks, in.block}; }

// The first newline at or after from (at most end) in the current block, or
// end.  Called for every text line: the mark at the end of the block makes
// it a plain search for the next set bit.
inline const unsigned char* next_newline(const input_stream& in, const unsigned char* from) {
    auto offset = static_cast<std::size_t>(from - in.block);
    std::size_t group = offset / MARK_GROUP;
    mark_word marks = in.newline_marks[group] >> (offset % MARK_GROUP);
    if (marks != 0) return from + lowest_mark(marks);
    while ((marks = in.newline_marks[++group]) == 0) {
    }
    return in.block + group * MARK_GROUP + lowest_mark(marks);
}

// Where a text-mode stream ended the input early without the reader
// noticing: on Windows a byte 26 in a file read in text mode ends the input
// there, and the bytes after it are never read.  Returns the message's text
// for standard error, behind the program's and input's names (messages.h),
// or nullptr when the input ended at its end.  Meaningful once the end of
// the input has been seen.
const char* input_cut_short(const input_stream& in);

}  // namespace kaz

#endif
