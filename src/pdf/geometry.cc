#include "pdf/geometry.h"

#include <cctype>
#include <cstring>

namespace kaz {

namespace {

const paper_size PAPERS[] = {
    {"a4", 595276, 841890},      // 210 mm by 297 mm
    {"letter", 612000, 792000},  // 8.5 by 11 inches
    {"legal", 612000, 1008000},  // 8.5 by 14 inches
};

bool same_name(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    }
    return *a == *b;
}

// The type size at which columns columns and lines lines fit a page of
// width by height within its margins, at most LARGEST_TYPE.
millipoints type_size(millipoints width, millipoints height, std::uint32_t columns, std::uint32_t lines) {
    millipoints across = (width - 2 * PAGE_MARGIN) * 1000 / (millipoints{columns} * CHARACTER_WIDTH);
    millipoints down = (height - 2 * PAGE_MARGIN) / millipoints{lines};
    millipoints size = across < down ? across : down;
    // However wide or long, the text stays on the page: at worst too small
    // to read, never of no size at all.
    if (size < 1) return 1;
    return size < LARGEST_TYPE ? size : LARGEST_TYPE;
}

// The layout of one sheet of lines lines, in the orientation asked for or
// the one with the larger type.
page_layout fit(const layout_request& request, std::uint32_t columns, std::uint32_t lines) {
    const paper_size& paper = request.paper;
    page_layout portrait{paper.width, paper.height, PAGE_MARGIN,
                         type_size(paper.width, paper.height, columns, lines), lines};
    page_layout landscape{paper.height, paper.width, PAGE_MARGIN,
                          type_size(paper.height, paper.width, columns, lines), lines};
    switch (request.turn) {
        case orientation::portrait: return portrait;
        case orientation::landscape: return landscape;
        case orientation::best: break;
    }
    return landscape.type_size > portrait.type_size ? landscape : portrait;
}

}  // namespace

bool find_paper(const char* name, paper_size& paper) {
    for (const paper_size& known : PAPERS) {
        if (same_name(name, known.name)) {
            paper = known;
            return true;
        }
    }
    return false;
}

page_layout lay_out(const layout_request& request, std::uint32_t columns, std::uint32_t longest_form) {
    if (columns == 0) columns = 1;
    if (request.lines != 0) return fit(request, columns, request.lines);
    page_layout whole = fit(request, columns, longest_form == 0 ? 1 : longest_form);
    // A sheet of the printer's form helps only a form longer than it; when
    // the width alone makes the type small, shorter sheets would not help.
    if (whole.type_size >= SMALLEST_LEGIBLE_TYPE || longest_form <= PRINTER_FORM_LINES) return whole;
    return fit(request, columns, PRINTER_FORM_LINES);
}

}  // namespace kaz
