/*
 * Expands a record's tabs to spaces while copying its text into an output stream, TEXT_PIECE bytes
 * of text at a time, with the column carried from one piece to the next. expand_tabs counts one
 * column per byte, and copies the plain stretches between marked bytes whole, handling only the
 * marked bytes one by one. expand_tabs_by_characters walks every byte and feeds bytes of 0x80 and
 * up to a UTF-8 reader, so that a multi-byte character counts one column. Both write a tab as one
 * full TAB_WIDTH store of spaces through expand_tab_at, then step past only the bytes the tab
 * needs.
 */
#include "layout/tabs.h"

#include <cstring>

#include "layout/characters.h"
#include "stream/copy.h"
#include "stream/output.h"

namespace kaz {

namespace {

constexpr auto TAB_COLUMNS = static_cast<std::int64_t>(TAB_WIDTH);

// The spaces that a tab becomes, as many as a tab can give.
struct space_run {
    unsigned char bytes[TAB_WIDTH];
};
constexpr space_run make_space_run() {
    space_run run{};
    for (unsigned char& byte : run.bytes) byte = ' ';
    return run;
}
constexpr space_run TAB_SPACES = make_space_run();
static_assert(sizeof TAB_SPACES.bytes == TAB_WIDTH, "the space run that replaces a tab is as long as TAB_WIDTH");

}  // namespace

int expand_tab_at(unsigned char* at, std::int64_t column) {
    // A whole tab width of spaces is one store; the bytes past the tab stop
    // are overwritten by whatever follows.  Columns are never negative.
    std::memcpy(at, TAB_SPACES.bytes, TAB_WIDTH);
    // With a width of 8, a tab at column 10 gives 8 - 1 - 2 = 5: the text grows by 5 bytes, the
    // tab fills columns 10 to 15, and the next byte lands on the stop at 16.
    return static_cast<int>(TAB_COLUMNS - 1 - column % TAB_COLUMNS);
}

std::size_t expand_tabs_into(const unsigned char* text, std::size_t length, marks_view marks, std::int64_t& column,
                             unsigned char* out) {
    const unsigned char* end = text + length;
    std::size_t written = 0;
    marks_walk walk = walk_marks(marks, text, end);
    for (;;) {
        // Every byte up to the next marked one moves the column on by one.
        const unsigned char* marked = next_mark(walk);
        const unsigned char* plain_end = marked != nullptr ? marked : end;
        auto plain = static_cast<std::size_t>(plain_end - text);
        // The copy may run past the stretch, which is why the text must be readable and out must
        // have spare room SHORT_STRETCH bytes beyond; later writes overwrite those bytes.
        copy_at_least<SHORT_STRETCH>(out + written, text, plain);
        written += plain;
        column += static_cast<std::int64_t>(plain);
        // With no mark left, the rest of the piece was plain, and column already stands after its
        // last byte.
        if (marked == nullptr) return written;
        unsigned char byte = *marked;
        if (byte == '\t') {
            // The tab's own column and the ones it grows by.
            int width = expand_tab_at(out + written, column) + 1;
            written += static_cast<std::size_t>(width);
            column += width;
        } else {
            // A marked byte other than a tab is copied as it stands; only its column rule differs
            // from a plain byte's.
            out[written++] = byte;
            column = next_column(column, byte);
        }
        text = marked + 1;
    }
}

void expand_tabs(output_stream& out, const record_buffer& buffer) {
    // The + 1 skips the carriage-control byte, so it is never written.
    const unsigned char* text = buffer.record + 1;
    std::size_t length = buffer.text_length;
    std::int64_t column = 0;
    for (std::size_t done = 0; done < length;) {
        std::size_t piece = length - done < TEXT_PIECE ? length - done : TEXT_PIECE;
        // Each piece is committed before the next is asked for, so one call needs room only for
        // one piece's expansion.
        commit_output(out, expand_tabs_into(text + done, piece, buffer.text_marks, column, output_room(out)));
        done += piece;
    }
}

void expand_tabs_by_characters(output_stream& stream, const record_buffer& buffer) {
    const unsigned char* text = buffer.record + 1;
    std::size_t length = buffer.text_length;
    std::int64_t column = 0;
    utf8_reader reader{};
    // This is the TAKE handed to the UTF-8 reader: a completed character moves the column only
    // when it takes one.
    auto count = [&column](char32_t c) {
        if (takes_column(c)) ++column;
    };
    for (std::size_t done = 0; done < length;) {
        std::size_t piece = length - done < TEXT_PIECE ? length - done : TEXT_PIECE;
        unsigned char* out = output_room(stream);
        std::size_t written = 0;
        for (std::size_t i = done; i < done + piece; ++i) {
            unsigned char byte = text[i];
            if (byte >= 0x80) {
                read_high_byte(reader, byte, count);
                // A high byte is copied at once, but it counts toward the column only when the
                // reader completes its character. The reader lives across pieces, so a sequence
                // split between two pieces still counts once.
                out[written++] = byte;
                continue;
            }
            // Pending bytes must be counted before a low byte, or a tab right after a character
            // would be measured from the wrong column.
            finish_utf8(reader, count);
            switch (byte) {
                case '\t': {
                    int width = expand_tab_at(out + written, column) + 1;
                    written += static_cast<std::size_t>(width);
                    column += width;
                    continue;
                }
                case '\b':
                case '\r':
                case '\v':
                case '\f':
                    // These bytes follow next_column: backspace goes one back and carriage return
                    // goes to 0.
                    column = next_column(column, byte);
                    break;
                default:
                    // Unlike next_column's rule, a newline or other control byte moves no column
                    // here, because takes_column refuses it.
                    count(byte);
                    break;
            }
            out[written++] = byte;
        }
        commit_output(stream, written);
        done += piece;
    }
}

}  // namespace kaz
