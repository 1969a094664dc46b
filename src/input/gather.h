// How the readers show a record: where it lies in the input block, or
// gathered into the record buffer's storage when it spans blocks.  Only the
// readers use these.
#ifndef KAZ_INPUT_GATHER_H
#define KAZ_INPUT_GATHER_H

#include <cstddef>

#include "input/record_reader.h"
#include "stream/input.h"
#include "stream/output.h"

namespace kaz {

// Makes the storage hold at least size bytes, keeping its contents.  Grows by
// doubling, so a record that arrives piece by piece costs linear time.
// Returns false, the storage as it was, when memory cannot be had.
bool reserve_record_storage(record_storage& storage, std::size_t size);

// Shows the length bytes at record, which lie whole in the current input
// block (length at least 1), when the text marks say that its text holds a
// marked byte: works out where a NUL ends the text and whether control bytes
// come before it.
void show_marked_record_in_block(record_buffer& buffer, const unsigned char* record, std::size_t length);

// Shows the length bytes at record, which lie whole in the current input
// block (length at least 1).  What the text holds is read from the block's
// marks, not from a pass over the bytes.  Called for every record, so the
// plain case stays inline.
inline void show_record_in_block(record_buffer& buffer, const unsigned char* record, std::size_t length) {
    buffer.record_length = length;
    if (any_marked(input_text_bytes(*buffer.input), record + 1, record + length)) {
        show_marked_record_in_block(buffer, record, length);
        return;
    }
    buffer.record = record;
    buffer.text_length = length - 1;
    buffer.text_has_controls = false;
}

// Appends the bytes from from to to, a stretch of the current input block,
// to the record gathered in storage, which holds stored bytes so far, and
// learns from the block's marks what they add to the record's text.
// Returns false when memory cannot be had.
bool gather_bytes(record_buffer& buffer, std::size_t stored, const unsigned char* from, const unsigned char* to);

// Shows the length bytes gathered in storage, and ends them with a NUL.  A
// record of no bytes at all has NUL carriage control and empty text.
// Returns false when memory for its marks cannot be had.
bool show_gathered_record(record_buffer& buffer, std::size_t length);

// A malformed record: formats its diagnostic into the buffer.
read_result malformed_record(record_buffer& buffer, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// Whether the input ended because reading, a copy of it or the output
// failed, not at its end.
inline bool input_failed(const input_stream& in) {
    return input_error(in) != 0 || (in.output != nullptr && output_failure(*in.output) != 0);
}

// What the end of the input at a record boundary means: the end, or a
// failure that ended it.
read_result ended_at_boundary(const input_stream& in);

// Shows a record of blank carriage control and empty text: an empty line.
void show_blank_record(record_buffer& buffer);

}  // namespace kaz

#endif
