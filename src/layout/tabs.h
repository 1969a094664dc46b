// Tab expansion: a record's tabs become spaces up to the next tab stop,
// counting columns from the record's first text byte.  Stops stand every
// TAB_WIDTH columns (sizes.h).  kaz counts a column for every byte, as a
// line printer does; kazpdf's page counts characters (characters.h), so
// that a table with Greek or accented text stays aligned on it.
#ifndef KAZ_LAYOUT_TABS_H
#define KAZ_LAYOUT_TABS_H

#include <cstddef>
#include <cstdint>

#include "input/record_reader.h"
#include "stream/byte_marks.h"
#include "stream/output.h"
#include "stream/sizes.h"

namespace kaz {

// The column after a byte other than a tab that stands at column:
// backspace goes back one (never below 0), carriage return goes to 0,
// vertical tab and form feed stay put, every other byte moves one column,
// newline included.
inline std::int64_t next_column(std::int64_t column, unsigned char byte) {
    switch (byte) {
        case '\b': return column > 0 ? column - 1 : 0;
        case '\v':
        case '\f': return column;
        case '\r': return 0;
        default: return column + 1;
    }
}

// Writes the spaces that replace a tab met at column, starting at at, where
// there must be room for TAB_WIDTH bytes.  Returns how many bytes the text
// grows by: the spaces less the tab, 0 to TAB_WIDTH - 1.
int expand_tab_at(unsigned char* at, std::int64_t column);

// Writes length bytes of text to out with every tab replaced by spaces up to
// the next stop, and returns the number of bytes written.  marks are the
// text marks of the bytes (byte_marks.h): the expansion goes from one marked
// byte to the next and copies the plain stretches between them whole.
// column is the column of the first byte, and comes back as the column
// after the last, so that a long text can go in pieces.  out must have room
// for TAB_WIDTH bytes for each byte of text and SHORT_STRETCH more, and the
// text must be readable SHORT_STRETCH bytes past its end (sizes.h).
std::size_t expand_tabs_into(const unsigned char* text, std::size_t length, marks_view marks, std::int64_t& column,
                             unsigned char* out);

// Writes the record's text to the output with its tabs expanded, straight
// into the output buffer, TEXT_PIECE bytes of text at a time.  Every other
// byte stays as it is; the carriage-control character is not written.  Time
// is linear in the text's length, however many tabs it holds.
void expand_tabs(output_stream& out, const record_buffer& buffer);

// How the columns of a record's text are counted.
enum class column_rule {
    bytes,       // every byte but a control one moves one column (kaz)
    characters,  // every character of the page moves one column, and
                 // control characters none (kazpdf's printer)
};

// expand_tabs, with columns counted as characters.  Time is linear in the
// text's length.
void expand_tabs_by_characters(output_stream& out, const record_buffer& buffer);

}  // namespace kaz

#endif
