// Writing a record's line: the bytes that place it, then its text, as one
// piece behind the buffered output.
#ifndef KAZ_TRANSLATE_LINE_OUTPUT_H
#define KAZ_TRANSLATE_LINE_OUTPUT_H

#include <cstddef>
#include <cstring>

#include "stream/copy.h"
#include "stream/output.h"
#include "stream/sizes.h"

namespace kaz {

// The bytes that place a record's line before its text: up to
// ADVANCE_BYTES, stored whole and counted by size.
struct line_advance {
    unsigned char bytes[ADVANCE_BYTES];
    unsigned char size;
};

// Appends the advance before a record's line.
inline void write_advance(output_stream& out, const line_advance& advance) {
    std::memcpy(output_room(out), advance.bytes, sizeof advance.bytes);
    commit_output(out, advance.size);
}

// Puts a record's line at out, which has OUTPUT_SLACK bytes of room: its
// advance, then its text of at most LONGEST_DIRECT_LINE bytes, which may be
// read READ_PAST bytes far.  Returns the number of bytes the line takes.
inline std::size_t put_line(unsigned char* out, const line_advance& advance, const unsigned char* text,
                            std::size_t size) {
    std::memcpy(out, advance.bytes, sizeof advance.bytes);
    copy_at_least<SHORT_LINE>(out + advance.size, text, size);
    return advance.size + size;
}

// Appends a record's line: its advance, then its text, which lies in the
// input block or in record storage, or is the text of a constant record, and
// so may be read READ_PAST bytes far (sizes.h).  Called for every record, so
// the common case is one store, one straight copy and one count.
inline void write_line(output_stream& out, const line_advance& advance, const unsigned char* text, std::size_t size) {
    if (size > LONGEST_DIRECT_LINE) {
        write_advance(out, advance);
        write_long_output(out, text, size);
        return;
    }
    commit_output(out, put_line(output_room(out), advance, text, size));
}

}  // namespace kaz

#endif
