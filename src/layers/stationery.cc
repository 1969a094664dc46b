#include "layers/stationery.h"

#include <cstring>
#include <string>

#include "pdf/encoding.h"
#include "stream/choice_names.h"

namespace kaz {

namespace {

struct named_stationery {
    const char* name;
    stationery_kind kind;
    colour paint;
};

const named_stationery STATIONERY[] = {
    {"plain", stationery_kind::plain, {1000, 1000, 1000}},
    {"green-bar", stationery_kind::green_bar, {847, 937, 847}},
    {"blue-bar", stationery_kind::blue_bar, {843, 902, 976}},
    {"gray-bar", stationery_kind::gray_bar, {898, 898, 898}},
    {"lined", stationery_kind::lined, {690, 690, 690}},
};

// A colour as three numbers for rg or RG.
std::string components(const colour& c) {
    return points(c.red) + ' ' + points(c.green) + ' ' + points(c.blue);
}

// The top of line k of a sheet, k counted from the sheet's first print
// line and negative above it, in the margin.
millipoints top_of(const page_layout& layout, std::int64_t k) {
    return layout.height - layout.margin_y - static_cast<millipoints>(k) * layout.line_height;
}

// Floor division, for lines above the first.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

void paint_stationery(void* state, const sheet& page, page_content& content) {
    const auto& paper = *static_cast<const stationery_state*>(state);
    const page_layout& layout = *page.layout;
    colour paint = stationery_colour(paper.kind);
    millipoints left = layout.margin_x;
    millipoints width = layout.width - 2 * layout.margin_x;
    millipoints pitch = layout.line_height > 0 ? layout.line_height : 1;
    // The paper is ruled from its top edge to its bottom edge, in step with
    // the print lines: the lines above the first (in the margin) have
    // negative numbers.
    std::int64_t first = -((layout.margin_y + pitch - 1) / pitch);
    std::int64_t last = (layout.height - layout.margin_y) / pitch + 1;
    std::string drawing = "q\n";
    if (paper.kind == stationery_kind::lined) {
        // A rule under every print line.
        drawing += components(paint) + " RG 0.25 w\n";
        for (std::int64_t k = first + 1; k <= last; ++k) {
            millipoints y = top_of(layout, k);
            if (y <= 0 || y >= layout.height) continue;
            drawing += points(left) + ' ' + points(y) + " m " + points(left + width) + ' ' + points(y) + " l\n";
        }
        drawing += "S\n";
    } else {
        // Coloured bands and white ones in turn, a coloured one beginning
        // at the first print line.
        drawing += components(paint) + " rg\n";
        std::int64_t band = paper.band_lines == 0 ? 1 : paper.band_lines;
        for (std::int64_t k = floor_div(first, 2 * band) * 2 * band; k < last; k += 2 * band) {
            millipoints top = top_of(layout, k);
            millipoints bottom = top_of(layout, k + band);
            if (top > layout.height) top = layout.height;
            if (bottom < 0) bottom = 0;
            if (top <= bottom) continue;
            drawing += points(left) + ' ' + points(bottom) + ' ' + points(width) + ' ' + points(top - bottom) + " re\n";
        }
        drawing += "f\n";
    }
    drawing += "Q\n";
    draw(content, drawing);
}

}  // namespace

bool find_stationery(const char* name, stationery_kind& kind) {
    for (const named_stationery& known : STATIONERY) {
        if (std::strcmp(name, known.name) == 0) {
            kind = known.kind;
            return true;
        }
    }
    return false;
}

const char* stationery_names() {
    static const std::string names = names_in_words(STATIONERY);
    return names.c_str();
}

colour stationery_colour(stationery_kind kind) {
    for (const named_stationery& known : STATIONERY) {
        if (known.kind == kind) return known.paint;
    }
    return colour{1000, 1000, 1000};
}

std::uint32_t band_lines_at(std::uint32_t lpi) {
    if (lpi == 0) return 3;
    // Half an inch, to the nearest line.
    std::uint32_t lines = (lpi + 1000) / 2000;
    return lines < 1 ? 1 : lines;
}

page_layer stationery_layer(stationery_state& state) {
    return page_layer{"stationery", BACKGROUND, true, paint_stationery, &state};
}

}  // namespace kaz
