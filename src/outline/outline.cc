#include "outline/outline.h"

#include "layout/characters.h"
#include "outline/page_numbers.h"
#include "pdf/encoding.h"

namespace kaz {

namespace {

// The page in hand is complete: its number, from its first lines, else
// from its last.
void end_page(outline_state& outline) {
    if (outline.pages.empty()) return;
    outline_page& page = outline.pages.back();
    for (unsigned i = 0; i < outline.first_count && page.number == 0; ++i) {
        page.number = page_number_in(outline.first_lines[i]);
    }
    for (unsigned i = 0; i < outline.last_count && page.number == 0; ++i) {
        page.number = page_number_in(outline.last_lines[i]);
    }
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
            outline_page& page = outline.pages.back();
            std::string title = page_title(outline.first_lines[0]);
            page.title_at = outline.titles.size();
            page.title_size = static_cast<std::uint32_t>(title.size());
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

void watch_page(void* state, const sheet& shown, std::uint64_t object) {
    auto& outline = *static_cast<outline_state*>(state);
    bool new_page = outline.pages.empty() || shown.form_sheet == 0 || shown.file != outline.pages.back().file;
    if (new_page) {
        end_page(outline);
        outline_page page;
        page.object = object;
        page.first_sheet = outline.sheets;
        page.file = shown.file;
        outline.pages.push_back(page);
    }
    ++outline.pages.back().sheets;
    ++outline.sheets;
    if (shown.inked) take_rows(outline, shown);
}

// ---- The page labels ----

// Each page's number as its label gives it: the number it prints, or the
// one after the page before it in its file, or 1.
std::vector<std::uint64_t> page_labels(const outline_state& outline) {
    const std::vector<outline_page>& pages = outline.pages;
    std::vector<std::uint64_t> labels(pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        bool follows = i > 0 && pages[i - 1].file == pages[i].file;
        labels[i] = pages[i].number != 0 ? pages[i].number : follows ? labels[i - 1] + 1 : 1;
    }
    return labels;
}

// The labels as a number tree of one node: a range of decimal numbers for
// each run of pages of one sheet numbered one after another, and a label
// of its own for each further sheet of a longer page.
void write_labels(const outline_state& outline, pdf_document& document, std::string& catalog,
                  const std::vector<std::uint64_t>& labels) {
    pdf_file& file = document.file;
    std::uint64_t number = begin_new_object(file);
    put(file, "<< /Nums [");
    std::string entries;
    std::uint64_t label = 0;
    bool counting = false;  // the last range numbers on: a page whose
                            // label follows needs no range of its own
    for (std::size_t i = 0; i < outline.pages.size(); ++i) {
        const outline_page& page = outline.pages[i];
        if (!counting || labels[i] != label + 1) {
            entries += '\n' + std::to_string(page.first_sheet) + " << /S /D /St " + std::to_string(labels[i]) + " >>";
        }
        label = labels[i];
        for (std::uint64_t sheet = 1; sheet < page.sheets; ++sheet) {
            std::string text = continued_label(label, sheet);
            entries += '\n' + std::to_string(page.first_sheet + sheet) + " << /P ";
            append_literal(entries, reinterpret_cast<const unsigned char*>(text.data()), text.size());
            entries += " >>";
        }
        counting = page.sheets == 1;
        if (entries.size() >= 64 * 1024) {
            put(file, entries);
            entries.clear();
        }
    }
    put(file, entries + "\n] >>\n");
    end_object(file);
    catalog += " /PageLabels " + reference(number);
}

// ---- The outline ----

// An entry of the outline, as written: its number and its neighbours'.
struct entry_links {
    std::uint64_t parent, previous, next;
};

std::string links_of(const entry_links& links) {
    std::string text = " /Parent " + reference(links.parent);
    if (links.previous != 0) text += " /Prev " + reference(links.previous);
    if (links.next != 0) text += " /Next " + reference(links.next);
    return text;
}

// A page without a printed line is named by its label's number.
std::string title_of(const outline_state& outline, const outline_page& page, std::uint64_t label) {
    if (page.title_size == 0) return "page " + std::to_string(label);
    return outline.titles.substr(page.title_at, page.title_size);
}

// Writes the entries of pages [first, end), numbered from number, under
// parent.
void write_page_entries(const outline_state& outline, pdf_document& document, std::size_t first, std::size_t end,
                        std::uint64_t number, std::uint64_t parent, const std::vector<std::uint64_t>& labels) {
    pdf_file& file = document.file;
    for (std::size_t i = first; i < end; ++i) {
        const outline_page& page = outline.pages[i];
        std::uint64_t own = number + (i - first);
        entry_links links{parent, i > first ? own - 1 : 0, i + 1 < end ? own + 1 : 0};
        begin_object(file, own);
        put(file, "<< /Title " + text_string(title_of(outline, page, labels[i])) + links_of(links) + " /Dest [" +
                      reference(page.object) + " /Fit] >>\n");
        end_object(file);
    }
}

void write_outline(const outline_state& outline, pdf_document& document, std::string& catalog,
                   const std::vector<std::uint64_t>& labels) {
    pdf_file& file = document.file;
    const std::vector<outline_page>& pages = outline.pages;
    // The files that have pages, each as a run [first, end) of them.
    struct run {
        std::size_t first, end;
    };
    std::vector<run> runs;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i == 0 || pages[i].file != pages[i - 1].file) runs.push_back(run{i, i});
        runs.back().end = i + 1;
    }
    bool entries_above = outline.entry_above || runs.size() > 1;
    std::uint64_t root = reserve_object(file);
    std::uint64_t first = file.objects + 1;
    std::uint64_t count = pages.size() + (entries_above ? runs.size() : 0);
    for (std::uint64_t i = 0; i < count; ++i) reserve_object(file);
    if (!entries_above) {
        write_page_entries(outline, document, 0, pages.size(), first, root, labels);
        write_object(file, root,
                     "<< /Type /Outlines /First " + reference(first) + " /Last " + reference(first + count - 1) +
                         " /Count " + std::to_string(count) + " >>");
    } else {
        // Each file's entry, then its pages'.
        std::uint64_t number = first;
        std::vector<std::uint64_t> above(runs.size());
        for (std::size_t r = 0; r < runs.size(); ++r) {
            above[r] = number;
            number += 1 + (runs[r].end - runs[r].first);
        }
        for (std::size_t r = 0; r < runs.size(); ++r) {
            const run& pages_of = runs[r];
            std::uint32_t file_index = pages[pages_of.first].file;
            std::string title = file_index < outline.files.size() ? outline.files[file_index] : "";
            entry_links links{root, r > 0 ? above[r - 1] : 0, r + 1 < runs.size() ? above[r + 1] : 0};
            std::uint64_t under = pages_of.end - pages_of.first;
            begin_object(file, above[r]);
            put(file, "<< /Title " + text_string(title) + links_of(links) + " /First " + reference(above[r] + 1) +
                          " /Last " + reference(above[r] + under) + " /Count " + std::to_string(under) + " /Dest [" +
                          reference(pages[pages_of.first].object) + " /Fit] >>\n");
            end_object(file);
            write_page_entries(outline, document, pages_of.first, pages_of.end, above[r] + 1, above[r], labels);
        }
        write_object(file, root,
                     "<< /Type /Outlines /First " + reference(above.front()) + " /Last " + reference(above.back()) +
                         " /Count " + std::to_string(count) + " >>");
    }
    catalog += " /Outlines " + reference(root) + " /PageMode /UseOutlines";
}

void write_way_in(void* state, pdf_document& document, std::string& catalog, std::string&) {
    auto& outline = *static_cast<outline_state*>(state);
    end_page(outline);
    if (outline.pages.empty()) return;
    std::vector<std::uint64_t> labels = page_labels(outline);
    write_labels(outline, document, catalog, labels);
    write_outline(outline, document, catalog, labels);
}

}  // namespace

void begin_outline_file(outline_state& outline, const std::string& title) { outline.files.push_back(title); }

page_watcher outline_watcher(outline_state& outline) { return page_watcher{"outline", watch_page, &outline}; }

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
