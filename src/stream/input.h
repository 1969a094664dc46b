// Block input: standard input (or another descriptor) is read in large
// blocks, and each block is marked as it arrives (byte_marks.h), so that the
// record readers take records apart without searching them.  A failing read
// ends the input, and input_error says why; so does a failed output, since
// nothing more can be written.
#ifndef KAZ_STREAM_INPUT_H
#define KAZ_STREAM_INPUT_H

#include <cstddef>

#include "stream/byte_marks.h"
#include "stream/sizes.h"

namespace kaz {

// The current block, with INPUT_BLOCK_SLACK bytes of room behind it.
extern unsigned char input_block[INPUT_BLOCK_SIZE + INPUT_BLOCK_SLACK];

// The marks of the bytes in the current block.  The newline marks have one
// word more: the end of the block is marked as a newline, so that a search
// for the next newline always stops.  They are made only for input read as
// text lines (start_input); nothing else reads them.
extern mark_word input_newline_marks[INPUT_MARK_WORDS + 1];
extern mark_word input_text_marks[INPUT_MARK_WORDS];
extern mark_word input_nul_marks[INPUT_MARK_WORDS];

// Bytes of the current block not yet taken by a reader.  Readers take bytes
// by advancing input_next; when it reaches input_end they call refill_input
// for the next block.  The bytes of the current block stay where they are
// until then, so a record that lies whole in the block is used from there.
extern const unsigned char* input_next;
extern const unsigned char* input_end;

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
// to be read again.  Returns 0, or the error number of a failure, which
// ends the input.
struct input_copy {
    int (*take)(void* state, const unsigned char* bytes, std::size_t size);
    void* state;
};

// Starts reading descriptor from its current position in mode, forgetting
// any earlier input: at most limit bytes, each block also handed to copy
// when its take is not null.
void start_input(int descriptor, input_mode mode, unsigned long long limit = NO_INPUT_LIMIT,
                 input_copy copy = input_copy{nullptr, nullptr});

// Makes at least one unread byte available, reading and marking the next
// block when the current one is used up.  Returns false at the end of the
// input, and keeps returning false once the end has been seen (a terminal
// is not asked again after its end-of-file key).  A failed read, a failed
// copy or a failed output also end the input (input_error).
bool refill_input();

// What ended the input early: the error number of a failed read or copy,
// or 0 when the input ended at its end (or has not ended).  A failed output
// ends the input too, and its failure is output_failure's to tell.
int input_error();

// The bytes read from the descriptor so far.
unsigned long long input_bytes_read();

// Number of unread bytes available without reading, refilling first if there
// are none.  Returns 0 only at the end of the input.
inline std::size_t input_available() {
    if (input_next == input_end && !refill_input()) return 0;
    return static_cast<std::size_t>(input_end - input_next);
}

// Copies up to size bytes of input to destination.  Returns the number
// copied, which is less than size only at the end of the input.
std::size_t read_input(void* destination, std::size_t size);

// Marks the size bytes at the start of input_block, and, for text lines,
// marks its end as a newline (see input_newline_marks).
void mark_input_block(std::size_t size);

// The text marks and the NUL marks of the current block.
constexpr marks_view input_text_bytes{input_text_marks, input_block};
constexpr marks_view input_nuls{input_nul_marks, input_block};

// The first newline at or after from (at most input_end) in the current
// block, or input_end.  Called for every text line: the mark at the end of
// the block makes it a plain search for the next set bit.
inline const unsigned char* next_newline(const unsigned char* from) {
    auto offset = static_cast<std::size_t>(from - input_block);
    std::size_t group = offset / MARK_GROUP;
    mark_word marks = input_newline_marks[group] >> (offset % MARK_GROUP);
    if (marks != 0) return from + lowest_mark(marks);
    while ((marks = input_newline_marks[++group]) == 0) {
    }
    return input_block + group * MARK_GROUP + lowest_mark(marks);
}

// Where a text-mode stream ended the input early without the reader
// noticing: on Windows a byte 26 in a file read in text mode ends the input
// there, and the bytes after it are never read.  Returns the message's text
// for standard error, behind the program's and input's names (messages.h),
// or nullptr when the input ended at its end.  Meaningful once the end of
// the input has been seen.
const char* input_cut_short();

}  // namespace kaz

#endif
