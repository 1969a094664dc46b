/*
 * Paints each sheet's background as the chosen stationery: a rule under every print line for lined
 * paper, otherwise coloured bands alternating with white. The name table gives each stationery's
 * kind and colour, which find_stationery and stationery_colour look up; band_lines_at sizes the
 * bands from the line spacing; and stationery_layer hands paint_stationery its state as a
 * background layer.
 */
#include "pdf/stationery.h"

#include <cstring>
#include <string>

#include "pdf/encoding.h"

namespace kaz {

namespace {

struct named_stationery {
    const char* name;
    stationery_kind kind;
    colour paint;
};

// Components are thousandths of full intensity, so 1000 in all three is white.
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

void paint_stationery(void* state, const sheet& page, page_content& content) {
    const auto& paper = *static_cast<const stationery_state*>(state);
    const page_layout& layout = *page.layout;
    colour paint = stationery_colour(paper.kind);
    millipoints left = layout.margin_x;
    millipoints width = layout.width - 2 * layout.margin_x;
    std::uint32_t lines = layout.lines;
    // The q and Q pair keeps this colour and line width from reaching later layers.
    std::string drawing = "q\n";
    if (paper.kind == stationery_kind::lined) {
        // A rule under every print line.
        drawing += components(paint) + " RG 0.25 w\n";
        for (std::uint32_t line = 1; line <= lines; ++line) {
            millipoints y = line_top(layout, line);
            drawing += points(left) + ' ' + points(y) + " m " + points(left + width) + ' ' + points(y) + " l\n";
        }
        drawing += "S\n";
    } else {
        // Coloured bands, the first at the top of the sheet, then white.
        drawing += components(paint) + " rg\n";
        // A band of 0 would never advance the loop, so it counts as 1.
        std::uint32_t band = paper.band_lines == 0 ? 1 : paper.band_lines;
        for (std::uint32_t first = 0; first < lines; first += 2 * band) {
            // Clips a final band to the sheet's last line.
            std::uint32_t last = first + band < lines ? first + band : lines;
            millipoints top = line_top(layout, first);
            millipoints bottom = line_top(layout, last);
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

colour stationery_colour(stationery_kind kind) {
    for (const named_stationery& known : STATIONERY) {
        if (known.kind == kind) return known.paint;
    }
    // A kind missing from the table paints white.
    return colour{1000, 1000, 1000};
}

std::uint32_t band_lines_at(std::uint32_t lpi) {
    if (lpi == 0) return 3;
    // Half an inch, to the nearest line.
    std::uint32_t lines = (lpi + 1000) / 2000;
    return lines < 1 ? 1 : lines;
}

page_layer stationery_layer(stationery_state& state) {
    return page_layer{"stationery", BACKGROUND, paint_stationery, &state};
}

}  // namespace kaz
