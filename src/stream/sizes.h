// Every buffer size of kaz, and how far past its data each buffer may be
// read or written.
//
// The fast paths rest on these numbers: copies move whole pieces of
// COPY_PIECE bytes and run past the end of what they copy, a short line is
// copied in one straight run of SHORT_LINE bytes whatever its length, the
// marking reads whole groups of MARK_GROUP bytes, and output is put behind
// the buffered bytes before it is counted.  Each rule they rely on is a
// static_assert below, so that a change to one number that breaks another's
// assumption fails the build with the rule's name.
//
// Who reads or writes past the end of a buffer's data, and how far:
//
//   buffer            past its data   by                                   at most
//   ----------------  --------------  -----------------------------------  ----------------------
//   input_block       read            a line's straight copy (write_line)  SHORT_LINE
//                     read            a stretch's straight copy (tabs)     SHORT_STRETCH
//                     read            a copy in pieces                     COPY_PIECE - 1
//                                     (the block's room: INPUT_BLOCK_SLACK >= READ_PAST)
//   record storage    read            the same three copies                as above
//                     read            the marking of its last group        MARK_GROUP - 1
//                                     (the storage's room: STORAGE_SLACK >= READ_PAST)
//   constant records  read            a line's straight copy               SHORT_LINE
//                                     (their length: CONSTANT_RECORD_LENGTH = 1 + READ_PAST)
//   output_buffer     written         write_line: advance and text         OUTPUT_SLACK, below
//                     written         the tab expansion of a TEXT_PIECE    OUTPUT_SLACK, below
//                                     (behind OUTPUT_BUFFER_SIZE - 1 bytes at most)
//
// The marking of the input block reads whole groups too, but the block is
// whole groups long, so it never reads past the array's data.
#ifndef KAZ_STREAM_SIZES_H
#define KAZ_STREAM_SIZES_H

#include <climits>
#include <cstddef>
#include <cstdint>

namespace kaz {

// The larger of two sizes, for sizes derived from others.
constexpr std::size_t larger(std::size_t a, std::size_t b) { return a > b ? a : b; }

// ---- Marks ----

// One word of marks: bit i marks byte i of its group.
using mark_word = std::uint64_t;

// Bytes marked by one word of marks.
constexpr std::size_t MARK_GROUP = 64;
static_assert(MARK_GROUP == sizeof(mark_word) * CHAR_BIT, "the mark group equals the bits of a mark word");

// ---- Copies ----

// Copies move whole pieces of this many bytes, each one fixed-size move.
constexpr std::size_t COPY_PIECE = 16;

// A line's text up to this size is copied in one straight run of pieces,
// whatever its size (write_line).
constexpr std::size_t SHORT_LINE = 128;
static_assert(SHORT_LINE % COPY_PIECE == 0, "a short line is whole copy pieces");
static_assert(SHORT_LINE >= COPY_PIECE, "a short line is at least one copy piece");

// A plain stretch of text between marked bytes, up to this size, is copied
// in one straight run of pieces (the tab expansion).
constexpr std::size_t SHORT_STRETCH = 64;
static_assert(SHORT_STRETCH % COPY_PIECE == 0, "a short stretch is whole copy pieces");
static_assert(SHORT_STRETCH >= COPY_PIECE, "a short stretch is at least one copy piece");

// How far past the end of its data a record's bytes may be read: by the
// copies of a line or a stretch (whole pieces, and at least the short size),
// and by the marking of a gathered record's last group.
constexpr std::size_t READ_PAST =
    larger(larger(SHORT_LINE, SHORT_STRETCH), larger(COPY_PIECE - 1, MARK_GROUP - 1));

// ---- Input ----

// Large enough that a file is read in few system calls, small enough to stay
// in the processor's cache with its marks.
constexpr std::size_t INPUT_BLOCK_SIZE = 128 * 1024;
static_assert(INPUT_BLOCK_SIZE % MARK_GROUP == 0, "the block size is a multiple of the mark group");

// Words of each set of marks of a block.
constexpr std::size_t INPUT_MARK_WORDS = INPUT_BLOCK_SIZE / MARK_GROUP;

// The boundary that the input block, its marks and the output buffer stand
// on: a cache line, and the widest vector load the marking makes.
constexpr std::size_t INPUT_ALIGNMENT = 64;
static_assert(INPUT_ALIGNMENT % 32 == 0, "the buffers' boundary holds the widest vector load");

// Room behind the input block that may be read.
constexpr std::size_t INPUT_BLOCK_SLACK = READ_PAST;
static_assert(INPUT_BLOCK_SLACK >= READ_PAST, "the input block has room for every read past its data");

// ---- Records ----

// The size the record storage starts with; it grows only for a record that
// spans input blocks and does not fit, by doubling from this size, so it
// must hold a byte to begin with.
constexpr std::size_t RECORD_BUFFER_SIZE = 512;
static_assert(RECORD_BUFFER_SIZE >= 1, "the record storage starts with at least one byte");

// Room behind the bytes of a gathered record that may be read.
constexpr std::size_t STORAGE_SLACK = READ_PAST;
static_assert(STORAGE_SLACK >= READ_PAST, "record storage has room for every read past its data");

// The length of the constant records shown for a record without bytes of
// its own (an empty line, a frame of length 0): a carriage-control
// character, then empty text readable as far as a copy reads.
constexpr std::size_t CONSTANT_RECORD_LENGTH = 1 + READ_PAST;

// ---- Output ----

// Output leaves in writes of whole buffers, so that writes to a file stay
// aligned with its pages.
constexpr std::size_t OUTPUT_BUFFER_SIZE = 128 * 1024;

// Room behind the buffered bytes, which are always fewer than
// OUTPUT_BUFFER_SIZE between calls: a piece of up to this size is put
// there before it is counted.
constexpr std::size_t OUTPUT_SLACK = 16 * 1024;

// The most bytes that place a record's line: "\n\n" or "\n\f".  They are
// stored whole, whatever their number.  The translation asserts that its
// longest carriage-control sequence fits (translate/translate.cc).
constexpr std::size_t ADVANCE_BYTES = 2;

// The longest text that write_line puts straight behind its advance; a
// longer one goes through write_long_output.
constexpr std::size_t LONGEST_DIRECT_LINE = OUTPUT_SLACK - COPY_PIECE - ADVANCE_BYTES;
static_assert(LONGEST_DIRECT_LINE < OUTPUT_SLACK, "the direct line is shorter than the output slack");
static_assert(ADVANCE_BYTES + larger(SHORT_LINE, LONGEST_DIRECT_LINE + COPY_PIECE - 1) <= OUTPUT_SLACK,
              "the output slack holds the largest piece write_line writes");

// ---- Tab expansion ----

// Tab stops stand at columns 0, TAB_WIDTH, 2 TAB_WIDTH, ...  A tab is
// written as one store of TAB_WIDTH spaces, of which the bytes past the stop
// are overwritten by what follows.
constexpr std::size_t TAB_WIDTH = 8;
static_assert(TAB_WIDTH >= 1, "tab stops are at least one column apart");

// The most text expanded into the output buffer at once.  Every byte of it
// grows to at most TAB_WIDTH bytes, and the last straight copy writes up to
// SHORT_STRETCH bytes past what it copies.
constexpr std::size_t TEXT_PIECE = OUTPUT_SLACK > SHORT_STRETCH ? (OUTPUT_SLACK - SHORT_STRETCH) / TAB_WIDTH : 0;
static_assert(TEXT_PIECE >= 1, "the expansion piece is at least 1");
static_assert(TEXT_PIECE * TAB_WIDTH + larger(SHORT_STRETCH, COPY_PIECE - 1) <= OUTPUT_SLACK,
              "the output slack holds the largest piece the tab expansion writes");

}  // namespace kaz

#endif
