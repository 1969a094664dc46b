// The second pass over a listing: the printer's strikes put together a
// sheet of paper at a time, in the geometry chosen, and each sheet handed
// on as soon as the printer has left it.  Only the current sheet is held,
// so memory does not grow with the listing; and a sheet holds its places
// in chunks of columns where something was struck, so that it grows with
// what is printed on it, not with the size of the paper.
//
// A line wider than the sheet's columns folds: its columns go on on the
// lines below, which are marked as its continuation.  A form longer than
// the sheet goes on over the next sheets.
#ifndef KAZ_PRINTER_SHEET_H
#define KAZ_PRINTER_SHEET_H

#include <cstdint>
#include <vector>

#include "printer/geometry.h"

namespace kaz {

// The most different characters that one place of a sheet keeps: more,
// struck over one another, are a blot either way, and are counted.
constexpr unsigned MOST_CHARACTERS_IN_A_PLACE = 8;

// One place (a column of a line) of a sheet: the characters struck there,
// in the order first struck, each with whether it was struck more than
// once.  The first is kept in the place itself, the others in a list.
struct sheet_place {
    char32_t character = 0;     // 0: nothing struck here
    std::uint8_t times = 0;     // 1, or 2 for twice or more
    std::uint32_t more = 0;     // the next character's index in the sheet's
                                // list, plus 1; 0 for none
};

// A character struck in a place over another.
struct more_character {
    char32_t character;
    std::uint8_t times;
    std::uint32_t next;         // as sheet_place::more
};

// A line's places come in chunks of this many columns, each taken from the
// sheet's pool when something is first struck in it.
constexpr std::uint32_t CHUNK_COLUMNS = 64;

struct sheet_line {
    std::vector<std::uint32_t> chunks;  // chunk k (columns from k *
                                        // CHUNK_COLUMNS): its index in the
                                        // pool plus 1, 0 for none; up to
                                        // the last chunk struck
    bool continued = false;             // the continuation of a folded line
};

// A sheet as it is handed on.
struct sheet {
    const page_layout* layout = nullptr;
    std::vector<sheet_line> lines;      // layout->lines of them
    std::vector<sheet_place> pool;      // the chunks, CHUNK_COLUMNS places each
    std::vector<more_character> more;   // characters struck over others
    bool inked = false;
    std::uint64_t form_sheet = 0;       // its place in its form: 0 for the
                                        // first sheet of a page of the
                                        // listing, 1 for the next, ...
    std::uint32_t file = 0;             // the file its form began in, from 0
};

// The place at a column of a line, or nullptr when nothing was struck in
// its chunk.
inline const sheet_place* place_at(const sheet& page, const sheet_line& line, std::uint32_t column) {
    std::uint32_t chunk = column / CHUNK_COLUMNS;
    if (chunk >= line.chunks.size() || line.chunks[chunk] == 0) return nullptr;
    return &page.pool[std::size_t{line.chunks[chunk] - 1} * CHUNK_COLUMNS + column % CHUNK_COLUMNS];
}

// The places of a line that hold something, in the order of their columns:
// take(column, place) for each.
template <typename TAKE>
void for_each_struck(const sheet& page, const sheet_line& line, TAKE take) {
    for (std::uint32_t chunk = 0; chunk < line.chunks.size(); ++chunk) {
        if (line.chunks[chunk] == 0) continue;
        const sheet_place* places = &page.pool[std::size_t{line.chunks[chunk] - 1} * CHUNK_COLUMNS];
        for (std::uint32_t i = 0; i < CHUNK_COLUMNS; ++i) {
            if (places[i].character != 0) take(chunk * CHUNK_COLUMNS + i, places[i]);
        }
    }
}

// Whether anything was struck on a line.
inline bool line_struck(const sheet_line& line) { return !line.chunks.empty(); }

// Where finished sheets go.  take returns false when the sheet could not
// be written; later sheets are then not handed on.
struct sheet_consumer {
    bool (*take)(void* state, const sheet& finished);
    void* state;
};

// A printer receiver (printer.h) that puts sheets together.
struct sheet_printer {
    sheet current;
    sheet_consumer out = {nullptr, nullptr};
    bool failed = false;               // out refused a sheet
    std::uint64_t sheets = 0;          // sheets handed on
    std::uint64_t form_sheet = 0;      // the current sheet's place in its form
    std::uint64_t first_line = 0;      // the form's line where it begins
    std::uint32_t line = 0;            // the form's line being struck, as
                                       // the printer counts lines
    std::uint64_t line_start = 0;      // where it begins, folded lines
                                       // before it counted
    std::uint32_t line_width = 0;      // its columns up to its last ink
    bool line_on_sheet = true;         // its first row is on the sheet
    std::uint32_t line_row = 0;        // which row of the sheet, then
    bool form_inked = false;           // the current form has ink
    std::uint64_t lost = 0;            // characters struck over a folded
                                       // line's part on a sheet already
                                       // handed on
    std::uint64_t crowded = 0;         // characters past the most a place keeps
    std::uint64_t folded_lines = 0;    // lines wider than the sheet's columns
    std::uint32_t widest = 0;          // columns of the widest line
    bool inked = false;                // anything was struck on a form
                                       // left (set as each form ends)
    std::uint32_t file = 0;            // files begun (begin_sheets_file)
};

// Starts putting sheets of layout together for consumer.
void start_sheets(sheet_printer& p, const page_layout& layout, sheet_consumer consumer);

// A file of the listing begins: the sheets of its forms say so.  The
// form in hand, when nothing is struck on it yet, is the new file's.
void begin_sheets_file(sheet_printer& p);

// The end of the listing: hands on the last sheet, unless the last form
// is blank and not the only one (a listing that ends with a form feed).
void finish_sheets(sheet_printer& p);

// printer.h's receiver operations, and what they call.
void close_line(sheet_printer& p);
void move_to_line(sheet_printer& p, std::uint32_t line);
void strike_far(sheet_printer& p, std::uint32_t column, char32_t character);
void strike_over(sheet_printer& p, sheet_place& place, char32_t character);
void start_form(sheet_printer& p);

// The place at a column of a line of the current sheet, its chunk taken
// from the pool when it has none.
sheet_place& place_for(sheet& page, sheet_line& line, std::uint32_t column);

// Strikes character at a column of a line of the current sheet.
inline void strike_place(sheet_printer& p, sheet_line& line, std::uint32_t column, char32_t character) {
    sheet_place& place = place_for(p.current, line, column);
    if (place.character == character) {
        place.times = 2;
        return;
    }
    if (place.character != 0) {
        strike_over(p, place, character);
        return;
    }
    place.character = character;
    place.times = 1;
    p.current.inked = true;
}

inline void strike(sheet_printer& p, std::uint32_t line, std::uint32_t column, char32_t character) {
    if (line != p.line) move_to_line(p, line);
    p.form_inked = true;
    if (column >= p.line_width) p.line_width = column + 1;
    // The common case: the line's first row, on the current sheet.
    if (column < p.current.layout->columns && p.line_on_sheet) {
        strike_place(p, p.current.lines[p.line_row], column, character);
        return;
    }
    strike_far(p, column, character);
}

inline void strike_run(sheet_printer& p, std::uint32_t line, std::uint32_t column, const unsigned char* characters,
                       std::uint32_t count) {
    if (line != p.line) move_to_line(p, line);
    p.form_inked = true;
    std::uint32_t end = column + count;
    if (end > p.line_width) p.line_width = end;
    if (end > p.current.layout->columns || !p.line_on_sheet) {
        for (std::uint32_t i = 0; i < count; ++i) strike_far(p, column + i, characters[i]);
        return;
    }
    // The common case: a word on the line's first row, on the current
    // sheet, a chunk at a time, where nothing was struck before.
    sheet_line& row = p.current.lines[p.line_row];
    p.current.inked = true;
    for (std::uint32_t i = 0; i < count;) {
        sheet_place* places = &place_for(p.current, row, column + i);
        std::uint32_t in_chunk = CHUNK_COLUMNS - (column + i) % CHUNK_COLUMNS;
        std::uint32_t stop = count - i < in_chunk ? count : i + in_chunk;
        for (; i < stop; ++i, ++places) {
            if (places->character == 0) {
                places->character = characters[i];
                places->times = 1;
            } else {
                strike_place(p, row, column + i, characters[i]);
            }
        }
    }
}

}  // namespace kaz

#endif
