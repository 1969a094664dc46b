#include "printer/sheet.h"

namespace kaz {

namespace {

// Hands on the current sheet and clears it for the next, keeping the room
// its lines took.
void hand_on(sheet_printer& p) {
    p.current.form_sheet = p.form_sheet;
    if (!p.failed && p.out.take != nullptr && !p.out.take(p.out.state, p.current)) p.failed = true;
    ++p.sheets;
    for (sheet_line& line : p.current.lines) {
        line.chunks.clear();
        line.continued = false;
    }
    p.current.pool.clear();
    p.current.more.clear();
    p.current.inked = false;
}

// The rows a line of width columns takes: one, and one more for each time
// it folds.
std::uint64_t rows_of(std::uint32_t width, std::uint32_t columns) {
    return width <= columns ? 1 : (std::uint64_t{width} - 1) / columns + 1;
}

// Makes the sheet that holds the form's row the current one, handing on
// the sheets before it (blank ones too, for a long form with a gap).
// Returns false when that sheet was handed on already.
bool reach_row(sheet_printer& p, std::uint64_t row, std::uint32_t& on_sheet) {
    std::uint64_t lines = p.current.layout->lines;
    std::uint64_t sheet = row / lines;
    if (sheet < p.form_sheet) return false;
    while (p.form_sheet < sheet) {
        hand_on(p);
        ++p.form_sheet;
    }
    on_sheet = static_cast<std::uint32_t>(row - sheet * lines);
    return true;
}

}  // namespace

sheet_place& place_for(sheet& page, sheet_line& line, std::uint32_t column) {
    std::uint32_t chunk = column / CHUNK_COLUMNS;
    if (chunk >= line.chunks.size()) line.chunks.resize(std::size_t{chunk} + 1, 0);
    if (line.chunks[chunk] == 0) {
        page.pool.resize(page.pool.size() + CHUNK_COLUMNS);
        line.chunks[chunk] = static_cast<std::uint32_t>(page.pool.size() / CHUNK_COLUMNS);
    }
    return page.pool[std::size_t{line.chunks[chunk] - 1} * CHUNK_COLUMNS + column % CHUNK_COLUMNS];
}

void start_sheets(sheet_printer& p, const page_layout& layout, sheet_consumer consumer) {
    p = sheet_printer{};
    p.current.layout = &layout;
    p.current.lines.resize(layout.lines);
    p.out = consumer;
}

void close_line(sheet_printer& p) {
    if (p.line_width > p.current.layout->columns) ++p.folded_lines;
    if (p.line_width > p.widest) p.widest = p.line_width;
}

void move_to_line(sheet_printer& p, std::uint32_t line) {
    close_line(p);
    // The rows of the line left, and of the blank lines between.
    p.line_start += rows_of(p.line_width, p.current.layout->columns) + (line - p.line - 1);
    p.line = line;
    p.line_width = 0;
    std::uint32_t row = 0;
    p.line_on_sheet = reach_row(p, p.line_start, row);
    p.line_row = row;
}

void strike_far(sheet_printer& p, std::uint32_t column, char32_t character) {
    std::uint32_t columns = p.current.layout->columns;
    std::uint64_t fold = column / columns;
    std::uint32_t row = 0;
    if (!reach_row(p, p.line_start + fold, row)) {
        ++p.lost;
        return;
    }
    // Striking on a later sheet may have left the line's first row behind.
    if (p.line_on_sheet && p.line_start < p.form_sheet * p.current.layout->lines) p.line_on_sheet = false;
    sheet_line& line = p.current.lines[row];
    if (fold > 0) line.continued = true;
    strike_place(p, line, column % columns, character);
}

void strike_over(sheet_printer& p, sheet_place& place, char32_t character) {
    std::vector<more_character>& more = p.current.more;
    // The last character of the place's list, as an index plus 1 (0: the
    // place itself).
    std::uint32_t last = 0;
    unsigned kept = 1;
    for (std::uint32_t link = place.more; link != 0; link = more[link - 1].next) {
        if (more[link - 1].character == character) {
            more[link - 1].times = 2;
            return;
        }
        last = link;
        ++kept;
    }
    if (kept >= MOST_CHARACTERS_IN_A_PLACE) {
        ++p.crowded;
        return;
    }
    more.push_back(more_character{character, 1, 0});
    auto added = static_cast<std::uint32_t>(more.size());
    if (last == 0) {
        place.more = added;
    } else {
        more[last - 1].next = added;
    }
}

void start_form(sheet_printer& p) {
    close_line(p);
    p.inked = p.inked || p.form_inked;
    // The form left ends on the sheet of its last ink; a blank form is one
    // blank sheet.
    hand_on(p);
    p.form_sheet = 0;
    p.current.file = p.file > 0 ? p.file - 1 : 0;
    p.line = 0;
    p.line_start = 0;
    p.line_width = 0;
    p.line_on_sheet = true;
    p.line_row = 0;
    p.form_inked = false;
}

void begin_sheets_file(sheet_printer& p) {
    ++p.file;
    if (!p.form_inked) p.current.file = p.file - 1;
}

void finish_sheets(sheet_printer& p) {
    close_line(p);
    p.inked = p.inked || p.form_inked;
    p.line_width = 0;
    // A last form with nothing on it (after a final form feed) is not
    // printed, but one sheet always is.
    if (p.form_inked || p.sheets == 0) hand_on(p);
}

}  // namespace kaz
