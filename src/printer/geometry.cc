#include "printer/geometry.h"

#include <string>

#include "stream/choice_names.h"

namespace kaz {

namespace {

// The papers, by short name, PWG media name and PostScript printer
// description (PPD) name.
struct known_paper {
    const char* name;
    const char* media;
    const char* page_size;
    millipoints width;
    millipoints height;
};

// Lengths: an inch is 72 points, a millimetre 72 / 25.4 points.
constexpr millipoints inches(double value) { return static_cast<millipoints>(value * 72000 + 0.5); }
constexpr millipoints mm(double value) { return static_cast<millipoints>(value * 72000 / 25.4 + 0.5); }

const known_paper PAPERS[] = {
    {"fanfold", "na_fanfold-us_11x14.875in", "FanFoldUS", inches(14.875), inches(11)},
    {"fanfold-eur", "na_fanfold-eur_8.5x12in", "FanFoldGerman", inches(8.5), inches(12)},
    {"a3", "iso_a3_297x420mm", "A3", mm(297), mm(420)},
    {"a4", "iso_a4_210x297mm", "A4", mm(210), mm(297)},
    {"a5", "iso_a5_148x210mm", "A5", mm(148), mm(210)},
    {"b4", "iso_b4_250x353mm", "ISOB4", mm(250), mm(353)},
    {"b5", "iso_b5_176x250mm", "ISOB5", mm(176), mm(250)},
    {"letter", "na_letter_8.5x11in", "Letter", inches(8.5), inches(11)},
    {"legal", "na_legal_8.5x14in", "Legal", inches(8.5), inches(14)},
    {"tabloid", "na_ledger_11x17in", "Tabloid", inches(11), inches(17)},
    {"ledger", "na_ledger_11x17in", "Ledger", inches(11), inches(17)},
    {"executive", "na_executive_7.25x10.5in", "Executive", inches(7.25), inches(10.5)},
};

// Reads a decimal number, digits with at most one point among them, into
// thousandths; text moves past it.  Returns false for anything else, or a
// number of more than a million.
bool read_thousandths(const char*& text, std::int64_t& value) {
    value = 0;
    int decimals = -1;
    bool digits = false;
    for (;; ++text) {
        if (*text == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (*text < '0' || *text > '9') break;
        digits = true;
        if (decimals >= 3) continue;  // past the thousandths: dropped
        value = value * 10 + (*text - '0');
        if (decimals >= 0) ++decimals;
        if (value > 1000000000) return false;
    }
    for (int k = decimals < 0 ? 0 : decimals; k < 3; ++k) value *= 10;
    return digits;
}

// A custom size, "WxH" and a unit.
paper_answer read_custom_paper(const char* name, paper_size& paper) {
    std::int64_t width = 0;
    std::int64_t height = 0;
    const char* text = name;
    if (!read_thousandths(text, width) || (*text != 'x' && *text != 'X')) return paper_answer::unknown;
    ++text;
    if (!read_thousandths(text, height)) return paper_answer::unknown;
    millipoints per_thousandth_numerator;
    millipoints per_thousandth_denominator;
    if (same_name(text, "in")) {
        per_thousandth_numerator = 72;
        per_thousandth_denominator = 1;
    } else if (same_name(text, "mm")) {
        per_thousandth_numerator = 720;
        per_thousandth_denominator = 254;
    } else if (same_name(text, "pt")) {
        per_thousandth_numerator = 1;
        per_thousandth_denominator = 1;
    } else {
        return paper_answer::unknown;
    }
    millipoints w = (width * per_thousandth_numerator * 2 + per_thousandth_denominator) / (2 * per_thousandth_denominator);
    millipoints h = (height * per_thousandth_numerator * 2 + per_thousandth_denominator) / (2 * per_thousandth_denominator);
    if (w < SMALLEST_PAGE || h < SMALLEST_PAGE || w > LARGEST_PAGE || h > LARGEST_PAGE) return paper_answer::out_of_range;
    paper = paper_size{"custom", w, h};
    return paper_answer::found;
}

millipoints smaller(millipoints a, millipoints b) { return a < b ? a : b; }

}  // namespace

paper_answer look_up_paper(const char* name, paper_size& paper) {
    for (const known_paper& known : PAPERS) {
        if (same_name(name, known.name) || same_name(name, known.media) || same_name(name, known.page_size)) {
            paper = paper_size{known.name, known.width, known.height};
            return paper_answer::found;
        }
    }
    return read_custom_paper(name, paper);
}

void for_each_paper(void (*take)(void* state, const char* name, const char* media), void* state) {
    for (const known_paper& known : PAPERS) take(state, known.name, known.media);
}

const char* paper_names() {
    static const std::string names = names_in_words(PAPERS);
    return names.c_str();
}

page_frame frame_of(const paper_size& paper, int laid) {
    millipoints shorter = paper.width < paper.height ? paper.width : paper.height;
    millipoints longer = paper.width < paper.height ? paper.height : paper.width;
    return laid == LANDSCAPE ? page_frame{longer, shorter} : page_frame{shorter, longer};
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

bool paper_holds_type(const layout_request& request) {
    if (fixed_geometry(request)) {
        page_layout layout = lay_out_at_pitch(request);
        return layout.width - 2 * layout.margin_x >= layout.pitch && layout.height - 2 * layout.margin_y >= layout.line_height;
    }
    // Fitted either way: the shorter side must hold a line, and a column.
    page_frame upright = frame_of(request.paper, PORTRAIT);
    return upright.width - 2 * PAGE_MARGIN >= SMALLEST_LEGIBLE_TYPE;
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

page_layout lay_out_at_pitch(const layout_request& request) {
    std::uint32_t cpi = request.cpi != 0 ? request.cpi : PRINTER_CPI;
    std::uint32_t lpi = request.lpi != 0 ? request.lpi : PRINTER_LPI;
    int laid = request.turn == orientation::landscape ? LANDSCAPE
               : request.turn == orientation::portrait ? PORTRAIT
                                                       : laid_as_named(request.paper);
    page_frame frame = frame_of(request.paper, laid);
    page_layout layout{};
    layout.width = frame.width;
    layout.height = frame.height;
    layout.landscape = laid == LANDSCAPE;
    layout.margin_x = TRACTOR_MARGIN * 2 < frame.width ? TRACTOR_MARGIN : frame.width / 4;
    layout.margin_y = 0;
    // An inch is 72 points: a pitch of 72 / cpi points, a line of 72 / lpi.
    layout.pitch = static_cast<millipoints>(72000ull * 1000 / cpi);
    layout.line_height = static_cast<millipoints>(72000ull * 1000 / lpi);
    layout.type_size = layout.line_height;
    std::uint64_t lines = request.lines != 0 ? request.lines
                                             : static_cast<std::uint64_t>((frame.height - 2 * layout.margin_y) / layout.line_height);
    layout.lines = static_cast<std::uint32_t>(lines < 1 ? 1 : lines);
    millipoints columns = (frame.width - 2 * layout.margin_x) / layout.pitch;
    layout.columns = static_cast<std::uint32_t>(columns < 1 ? 1 : columns);
    return layout;
}

}  // namespace kaz
