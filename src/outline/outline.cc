#include "outline/outline.h"

#include "layout/characters.h"
#include "outline/page_numbers.h"
#include "pdf/encoding.h"

namespace kaz {

namespace {

std::uint32_t number_of(const outline_page& page) {
    return page.number_and_title & ((std::uint32_t{1} << PAGE_NUMBER_BITS) - 1);
}
std::uint32_t title_bytes_of(const outline_page& page) { return page.number_and_title >> PAGE_NUMBER_BITS; }

// The page in hand is complete: its number, from its first lines, else
// from its last.
void end_page(outline_state& outline) {
    if (outline.pages.empty()) return;
    outline_page& page = outline.pages.back();
    std::uint32_t number = 0;
    for (unsigned i = 0; i < outline.first_count && number == 0; ++i) number = page_number_in(outline.first_lines[i]);
    for (unsigned i = 0; i < outline.last_count && number == 0; ++i) number = page_number_in(outline.last_lines[i]);
    page.number_and_title |= number;
    outline.first_count = 0;
    outline.last_count = 0;
}

// Takes the printed rows of a sheet: the first ones while the page has
// fewer than it looks at, and the last ones.
void take_rows(outline_state& outline, const sheet& shown) {
    const std::vector<sheet_line>& lines = shown.lines;
    for (std::size_t row = 0; row < lines.size() && outline.first_count < NUMBERED_LINES; ++row) {
        if (!line_struck(lines[row])) continue;
        outline.first_lines[outline.first_count] = row_text(shown, lines[row]);
        if (outline.first_count == 0) {
            std::string title = page_title(outline.first_lines[0]);
            outline.pages.back().number_and_title = static_cast<std::uint32_t>(title.size()) << PAGE_NUMBER_BITS;
            outline.titles += title;
        }
        ++outline.first_count;
    }
    std::string found[NUMBERED_LINES];
    unsigned count = 0;
    for (std::size_t row = lines.size(); row > 0 && count < NUMBERED_LINES; --row) {
        if (line_struck(lines[row - 1])) found[count++] = row_text(shown, lines[row - 1]);
    }
    // The rows of this sheet come before those of the sheets above it.
    for (unsigned keep = NUMBERED_LINES; keep-- > count;) {
        if (keep - count < outline.last_count) outline.last_lines[keep] = outline.last_lines[keep - count];
    }
    for (unsigned i = 0; i < count; ++i) outline.last_lines[i] = found[i];
    outline.last_count = count + outline.last_count < NUMBERED_LINES ? count + outline.last_count : NUMBERED_LINES;
}

void watch_page(void* state, const sheet& shown, std::uint64_t index) {
    auto& outline = *static_cast<outline_state*>(state);
    bool new_file = outline.runs.empty() || shown.file != outline.runs.back().file;
    bool new_page = outline.pages.empty() || shown.form_sheet == 0 || new_file ||
                    outline.pages.back().sheets == UINT32_MAX;
    if (new_page) {
        end_page(outline);
        outline.pages.emplace_back();
        outline.unplaced.emplace_back(index, outline.pages.size() - 1);
        if (new_file) outline.runs.push_back(outline_run{shown.file, 0});
        ++outline.runs.back().pages;
    }
    ++outline.pages.back().sheets;
    ++outline.sheets;
    if (shown.inked) take_rows(outline, shown);
}

// A page of the document is written: the listing's page that begins on it
// has its object.  Pages are placed in the order they were drawn.
void place_page(void* state, std::uint64_t index, std::uint64_t object) {
    auto& outline = *static_cast<outline_state*>(state);
    if (!outline.unplaced.empty() && outline.unplaced.front().first == index) {
        outline.pages[outline.unplaced.front().second].object = object;
        outline.unplaced.pop_front();
    }
}

// Walks the pages in order, run by run: take(page, its first sheet, its
// label, its run's index, its place in the run).  A page's label is the
// number it prints, or the one after the page before it in its file, or 1.
template <typename TAKE>
void walk_pages(const outline_state& outline, TAKE take) {
    std::size_t at = 0;
    std::uint64_t sheet = 0;
    for (std::size_t run = 0; run < outline.runs.size(); ++run) {
        std::uint64_t label = 0;
        for (std::uint64_t k = 0; k < outline.runs[run].pages; ++k, ++at) {
            const outline_page& page = outline.pages[at];
            label = number_of(page) != 0 ? number_of(page) : label + 1;
            take(page, sheet, label, run, k);
            sheet += page.sheets;
        }
    }
}

// ---- The page labels ----

// The labels as a number tree of one node: a range of decimal numbers for
// each run of pages of one sheet numbered one after another, and a label
// of its own for each further sheet of a longer page.
void write_labels(const outline_state& outline, pdf_document& document, std::string& catalog) {
    pdf_file& file = document.file;
    std::uint64_t number = begin_new_object(file);
    put(file, "<< /Nums [");
    std::string entries;
    std::uint64_t last = 0;
    bool counting = false;  // the last range numbers on: a page whose
                            // label follows needs no range of its own
    walk_pages(outline, [&](const outline_page& page, std::uint64_t first_sheet, std::uint64_t label, std::size_t,
                            std::uint64_t) {
        if (!counting || label != last + 1) {
            entries += '\n' + std::to_string(first_sheet) + " << /S /D /St " + std::to_string(label) + " >>";
        }
        last = label;
        for (std::uint64_t sheet = 1; sheet < page.sheets; ++sheet) {
            std::string text = continued_label(label, sheet);
            entries += '\n' + std::to_string(first_sheet + sheet) + " << /P ";
            append_literal(entries, reinterpret_cast<const unsigned char*>(text.data()), text.size());
            entries += " >>";
        }
        counting = page.sheets == 1;
        if (entries.size() >= 64 * 1024) {
            put(file, entries);
            entries.clear();
        }
    });
    put(file, entries + "\n] >>\n");
    end_object(file);
    catalog += " /PageLabels " + reference(number);
}

// ---- The outline ----

std::string links_of(std::uint64_t parent, std::uint64_t previous, std::uint64_t next) {
    std::string text = " /Parent " + reference(parent);
    if (previous != 0) text += " /Prev " + reference(previous);
    if (next != 0) text += " /Next " + reference(next);
    return text;
}

// The outline: the entries are numbered in the order they are written,
// each file's entry (when there are such) before its pages'.
void write_outline(const outline_state& outline, pdf_document& document, std::string& catalog) {
    pdf_file& file = document.file;
    bool entries_above = outline.entry_above || outline.runs.size() > 1;
    std::uint64_t count = outline.pages.size() + (entries_above ? outline.runs.size() : 0);
    std::uint64_t root = reserve_object(file);
    std::uint64_t first = file.objects + 1;
    for (std::uint64_t i = 0; i < count; ++i) reserve_object(file);
    // Each run's entry, and where its pages' entries begin.
    std::vector<std::uint64_t> above;
    std::uint64_t number = first;
    for (const outline_run& run : outline.runs) {
        above.push_back(number);
        number += run.pages + (entries_above ? 1 : 0);
    }
    std::uint64_t title_at = 0;
    std::uint64_t own = first;
    walk_pages(outline, [&](const outline_page& page, std::uint64_t, std::uint64_t label, std::size_t run,
                            std::uint64_t in_run) {
        const outline_run& pages_of = outline.runs[run];
        if (in_run == 0 && entries_above) {
            std::uint64_t entry = own++;
            std::uint32_t file_index = pages_of.file;
            std::string title = file_index < outline.files.size() ? outline.files[file_index] : "";
            begin_object(file, entry);
            put(file, "<< /Title " + text_string(title) +
                          links_of(root, run > 0 ? above[run - 1] : 0, run + 1 < above.size() ? above[run + 1] : 0) +
                          " /First " + reference(entry + 1) + " /Last " + reference(entry + pages_of.pages) +
                          " /Count " + std::to_string(pages_of.pages) + " /Dest [" + reference(page.object) +
                          " /Fit] >>\n");
            end_object(file);
        }
        std::uint64_t parent = entries_above ? above[run] : root;
        std::uint64_t last_in_level = entries_above ? above[run] + pages_of.pages : first + count - 1;
        bool first_in_level = entries_above ? in_run == 0 : own == first;
        std::uint32_t bytes = title_bytes_of(page);
        std::string title = bytes != 0 ? outline.titles.substr(title_at, bytes) : "page " + std::to_string(label);
        title_at += bytes;
        begin_object(file, own);
        put(file, "<< /Title " + text_string(title) +
                      links_of(parent, first_in_level ? 0 : own - 1, own < last_in_level ? own + 1 : 0) + " /Dest [" +
                      reference(page.object) + " /Fit] >>\n");
        end_object(file);
        ++own;
    });
    std::uint64_t first_entry = first;
    std::uint64_t last_entry = entries_above ? above.back() : first + count - 1;
    write_object(file, root,
                 "<< /Type /Outlines /First " + reference(first_entry) + " /Last " + reference(last_entry) +
                     " /Count " + std::to_string(count) + " >>");
    catalog += " /Outlines " + reference(root) + " /PageMode /UseOutlines";
}

void write_way_in(void* state, pdf_document& document, std::string& catalog, std::string&) {
    auto& outline = *static_cast<outline_state*>(state);
    end_page(outline);
    if (outline.pages.empty()) return;
    write_labels(outline, document, catalog);
    write_outline(outline, document, catalog);
}

}  // namespace

void begin_outline_file(outline_state& outline, const std::string& title) { outline.files.push_back(title); }

page_watcher outline_watcher(outline_state& outline) {
    return page_watcher{"outline", watch_page, place_page, &outline};
}

document_part outline_part(outline_state& outline) { return document_part{"outline", write_way_in, &outline}; }

std::string row_text(const sheet& page, const sheet_line& line) {
    std::string text;
    std::uint32_t next = 0;
    for_each_struck(page, line, [&](std::uint32_t column, const sheet_place& place) {
        text.append(column - next, ' ');
        append_utf8(text, place.character);
        next = column + 1;
    });
    return text;
}

std::string page_title(const std::string& line) {
    std::string title;
    std::size_t characters = 0;
    bool space = false;
    read_characters(reinterpret_cast<const unsigned char*>(line.data()), line.size(), [&](char32_t c) {
        if (characters >= OUTLINE_TITLE_CHARACTERS) return;
        if (c == ' ') {
            space = !title.empty();
            return;
        }
        if (space) {
            if (++characters >= OUTLINE_TITLE_CHARACTERS) return;
            title += ' ';
            space = false;
        }
        append_utf8(title, c);
        ++characters;
    });
    return title;
}

}  // namespace kaz
