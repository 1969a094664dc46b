#include "pdf/geometry.h"

#include <cctype>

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

millipoints smaller(millipoints a, millipoints b) { return a < b ? a : b; }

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

page_frame frame_of(const paper_size& paper, int laid) {
    return laid == LANDSCAPE ? page_frame{paper.height, paper.width} : page_frame{paper.width, paper.height};
}

std::uint32_t columns_at_floor(const page_frame& frame) {
    millipoints columns = (frame.width - 2 * PAGE_MARGIN) * 1000 / (SMALLEST_LEGIBLE_TYPE * CHARACTER_WIDTH);
    return columns < 1 ? 1 : static_cast<std::uint32_t>(columns);
}

std::uint32_t lines_at_floor(const page_frame& frame) {
    millipoints lines = (frame.height - 2 * PAGE_MARGIN) / SMALLEST_LEGIBLE_TYPE;
    return lines < 1 ? 1 : static_cast<std::uint32_t>(lines);
}

bool lines_fit(const paper_size& paper, int laid, std::uint32_t lines) {
    return lines <= lines_at_floor(frame_of(paper, laid));
}

namespace {

// The layout on a page laid one way.
page_layout fit(const layout_request& request, const listing_measures& measures, int laid) {
    page_frame frame = frame_of(request.paper, laid);
    const form_lengths& lengths = measures.laid[laid];
    std::uint32_t fold = columns_at_floor(frame);
    std::uint32_t widest = measures.widest == 0 ? 1 : measures.widest;
    std::uint32_t columns = widest < fold ? widest : fold;
    std::uint64_t floor_lines = lines_at_floor(frame);
    std::uint64_t lines;
    if (request.lines != 0) {
        lines = request.lines;
    } else if (lengths.longest <= floor_lines) {
        lines = lengths.longest == 0 ? 1 : lengths.longest;
    } else {
        // Some form is too long for one sheet at legible type: the sheet
        // keeps every form that fits whole, and holds at least the
        // printer's form, so that the long ones go over few sheets.
        std::uint64_t printer_form = PRINTER_FORM_LINES < floor_lines ? PRINTER_FORM_LINES : floor_lines;
        lines = lengths.longest_fitting > printer_form ? lengths.longest_fitting : printer_form;
    }
    millipoints across = (frame.width - 2 * PAGE_MARGIN) * 1000 / (millipoints{columns} * CHARACTER_WIDTH);
    millipoints down = (frame.height - 2 * PAGE_MARGIN) / static_cast<millipoints>(lines);
    millipoints type = smaller(LARGEST_TYPE, smaller(across, down));
    page_layout layout{};
    layout.width = frame.width;
    layout.height = frame.height;
    layout.margin_x = PAGE_MARGIN;
    layout.margin_y = PAGE_MARGIN;
    layout.type_size = type;
    layout.line_height = type;
    layout.pitch = type * CHARACTER_WIDTH / 1000;
    layout.lines = static_cast<std::uint32_t>(lines);
    // The columns that fit at that type; a line wider than fits at the
    // smallest legible type folds (and then the type is at about that size).
    millipoints fitting = (frame.width - 2 * PAGE_MARGIN) / (layout.pitch > 0 ? layout.pitch : 1);
    layout.columns = fitting < fold ? static_cast<std::uint32_t>(fitting) : fold;
    if (layout.columns < 1) layout.columns = 1;
    layout.landscape = laid == LANDSCAPE;
    layout.folding_lines = measures.widest > fold ? lengths.folding_lines : 0;
    return layout;
}

}  // namespace

page_layout lay_out(const layout_request& request, const listing_measures& measures) {
    switch (request.turn) {
        case orientation::portrait: return fit(request, measures, PORTRAIT);
        case orientation::landscape: return fit(request, measures, LANDSCAPE);
        case orientation::best: break;
    }
    // With a number of lines asked for, only a way that holds them at
    // legible type will do (the command line made sure one does).
    bool portrait_fits = request.lines == 0 || lines_fit(request.paper, PORTRAIT, request.lines);
    bool landscape_fits = request.lines == 0 || lines_fit(request.paper, LANDSCAPE, request.lines);
    if (!landscape_fits) return fit(request, measures, PORTRAIT);
    if (!portrait_fits) return fit(request, measures, LANDSCAPE);
    page_layout portrait = fit(request, measures, PORTRAIT);
    page_layout landscape = fit(request, measures, LANDSCAPE);
    return landscape.type_size > portrait.type_size ? landscape : portrait;
}

}  // namespace kaz
