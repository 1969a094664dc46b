// The text-line form: every line of the input is one record, its first byte
// the carriage-control character.
#include <cstdint>
#include <cstring>

#include "input/gather.h"
#include "input/record_reader.h"
#include "stream/input.h"

namespace kaz {

namespace {

// A carriage return right before a line's newline belongs to the line end,
// as the text streams of Windows read it, so that a file written there
// gives the same page here.  On Windows the stream has taken it already, and
// a carriage return that is left is the line's own.
#ifdef _WIN32
constexpr bool RETURN_ENDS_LINE = false;
#else
constexpr bool RETURN_ENDS_LINE = true;
#endif

// The length of a line of length bytes before its newline, without a
// carriage return at its end that belongs to the line end.
std::size_t without_line_end(const unsigned char* line, std::size_t length) {
    return RETURN_ENDS_LINE && length > 0 && line[length - 1] == '\r' ? length - 1 : length;
}

// Gathers a line that runs past the end of the current block into storage,
// over as many blocks as it takes, and consumes its newline; its length
// goes to length.  A line cut short by a failing input or output is no
// record.
read_result gather_line(record_buffer& buffer, std::size_t& length) {
    input_stream& in = *buffer.input;
    std::size_t stored = 0;
    while (input_available(in) != 0) {
        const unsigned char* newline = next_newline(in, in.next);
        if (!gather_bytes(buffer, stored, in.next, newline)) return read_result::out_of_memory;
        stored += static_cast<std::size_t>(newline - in.next);
        in.next = newline;
        if (newline != in.end) {
            ++in.next;
            length = without_line_end(buffer.storage.bytes, stored);
            return read_result::record;
        }
    }
    if (input_failed(in)) return read_result::read_error;
    // The last line of the input, without a newline, keeps all its bytes.
    length = stored;
    return read_result::record;
}

}  // namespace

read_result read_text_record(record_buffer& buffer, std::int32_t& count) {
    input_stream& in = *buffer.input;
    if (input_available(in) == 0) return ended_at_boundary(in);
    const unsigned char* line = in.next;
    const unsigned char* newline = next_newline(in, line);
    std::size_t length = 0;
    if (newline != in.end) {
        // The common case: the whole line lies in the block.
        in.next = newline + 1;
        length = without_line_end(line, static_cast<std::size_t>(newline - line));
        if (length != 0) show_record_in_block(buffer, line, length);
    } else {
        read_result gathered = gather_line(buffer, length);
        if (gathered != read_result::record) return gathered;
        if (length != 0 && !show_gathered_record(buffer, length)) return read_result::out_of_memory;
    }
    // An empty line is a record with blank carriage control.
    if (length == 0) show_blank_record(buffer);
    // The count is the record's string length: a NUL anywhere in the line
    // ends the string there.  (The readers' count is kept as it has always
    // been given; nothing reads it.)
    std::size_t string_length = buffer.record[0] == '\0' ? 0 : 1 + buffer.text_length;
    count = string_length > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(string_length);
    return read_result::record;
}

}  // namespace kaz
