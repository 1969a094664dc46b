// Records as kaz reads them: the record buffer that shows the current
// record, the record_reader shape that the three input forms share, and the
// three readers.
//
// After a successful read the record buffer shows the record: its
// carriage-control character in byte 0 and its text from byte 1 on, up to
// the first NUL among its bytes or its end.  A record that lies whole in the
// current input block is shown where it lies there, without a copy; one that
// spans blocks is gathered into the buffer's own storage first.
#ifndef KAZ_INPUT_RECORD_READER_H
#define KAZ_INPUT_RECORD_READER_H

#include <cstddef>
#include <cstdint>

#include "stream/byte_marks.h"
#include "stream/input.h"
#include "stream/sizes.h"

namespace kaz {

// Where the readers gather a record that spans input blocks.  Only the
// readers use it (gather.h).
struct record_storage {
    unsigned char* bytes;      // the gathered record, NUL-terminated;
                               // capacity bytes and STORAGE_SLACK more
    std::size_t capacity;      // at least RECORD_BUFFER_SIZE
    mark_word* text_marks;     // the text marks of a gathered record with
                               // control bytes
    std::size_t marks_capacity;  // words of text_marks
    bool text_ended;           // while a record is gathered: a NUL has
                               // ended its text
};

// The longest diagnostic of a malformed record that the readers format
// (all but the missing trailing length, whose record's bytes it shows).
constexpr std::size_t DIAGNOSTIC_SIZE = 160;

// What the reader of records behind descriptor words keeps of its input:
// whether the records stand in blocks behind block descriptor words, and
// how much of the current block is left.
struct descriptor_framing {
    bool blocks_asked = false;     // the blocks were asked for (--bdw)
    bool decided = false;          // whether there are blocks is known
    bool blocks = false;           // there are
    std::uint64_t block_left = 0;  // bytes of the current block not read
};

// The one buffer that shows the current record.  Allocated once and reused
// for every record.
struct record_buffer {
    input_stream* input = nullptr;  // what the readers read, set by
                                    // start_reading
    const unsigned char* record;  // the record: in the current input block,
                                  // in storage, or a constant for a record
                                  // without bytes of its own; valid until
                                  // the next read
    std::size_t text_length;      // bytes of text from record[1] up to the
                                  // first NUL or the record's end
    std::size_t record_length;    // bytes of the whole record, its control
                                  // and all of its text, NULs included
    bool text_has_controls;       // whether those bytes hold a control byte
                                  // that the layout handles: tab, backspace,
                                  // vertical tab, form feed or carriage
                                  // return
    marks_view text_marks;        // the text marks of the record's bytes
                                  // (byte_marks.h), for the tab expansion;
                                  // valid when text_has_controls
    record_storage storage;       // the readers' own
    descriptor_framing framing;   // the descriptor reader's own
    const char* diagnostic;       // after a malformed record: its
                                  // diagnostic, newline included, in
                                  // message or in storage
    std::size_t diagnostic_size;
    char message[DIAGNOSTIC_SIZE];  // where a diagnostic is formatted
};

// What a reader found.
enum class read_result : unsigned char {
    record,         // the next record, shown in the buffer
    end,            // the input ended, at a record boundary
    malformed,      // a record ended early or its framing disagrees: the
                    // buffer holds its diagnostic; the records before it
                    // were whole
    read_error,     // reading failed, or the input ended early because the
                    // output failed (input_error, output_failure)
    out_of_memory,  // the record does not fit the memory to be had
};

// Reads the next record from the buffer's input into buffer.  count is the
// record size for read_fixed_record and receives the record's length from
// the other two readers (nothing reads that length; it is kept as the
// readers have always given it).
using record_reader = read_result (*)(record_buffer& buffer, std::int32_t& count);

// Allocates the buffer's storage with RECORD_BUFFER_SIZE bytes.  Returns
// false when memory cannot be had.
bool allocate_record_buffer(record_buffer& buffer);

// Gives the buffer's storage back, at the end of a run.
void release_record_buffer(record_buffer& buffer);

// Text lines: one record per line; an empty line is a blank record.
read_result read_text_record(record_buffer& buffer, std::int32_t& count);

// Fixed-length records of count bytes, back to back.
read_result read_fixed_record(record_buffer& buffer, std::int32_t& count);

// Length-framed records: a little-endian signed 32-bit length, the record's
// bytes, and the same length again.
read_result read_variable_record(record_buffer& buffer, std::int32_t& count);

// Records behind record descriptor words, as mainframe datasets of
// variable records are written: four bytes before each record, a
// big-endian length that counts them (4 to 32760) and a segment code (0: a
// whole record; 1, 3 and 2: the first, a middle and the last segment of a
// spanned one, joined here) and a zero byte; the records in blocks behind
// block descriptor words where the input has them (found at its start, or
// asked for).
read_result read_descriptor_record(record_buffer& buffer, std::int32_t& count);

// The forms of input.
enum class input_form { text_lines, fixed_length, length_framed, record_descriptors };

// The reader of a form.
record_reader reader_for(input_form form);

// How an input is read besides its form: at most limit bytes, each block
// also handed to copy (stream/input.h).
struct reading_extras {
    unsigned long long limit;
    input_copy copy;
    bool blocks = false;  // records behind descriptor words stand in blocks
};

// Starts reading descriptor into in, in form, from its current position,
// for buffer, whose records it will show; output is flushed before a read
// that may wait.  Returns the reader.
record_reader start_reading(record_buffer& buffer, input_stream& in, input_form form, int descriptor,
                            output_stream* output,
                            reading_extras extras = reading_extras{NO_INPUT_LIMIT, input_copy{nullptr, nullptr}});

// Whether the input is read in binary mode in form, however the system's
// text streams map line ends.
bool read_in_binary(input_form form);

}  // namespace kaz

#endif
