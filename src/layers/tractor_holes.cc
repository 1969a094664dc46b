#include "layers/tractor_holes.h"

#include <string>

namespace kaz {

namespace {

// The distance from a circle's middle to the control points of the four
// Bezier curves that draw it, in thousandths of its radius.
constexpr millipoints CIRCLE_CONTROL = 552;

std::string circle(millipoints x, millipoints y, millipoints r) {
    millipoints c = r * CIRCLE_CONTROL / 1000;
    auto p = [](millipoints a, millipoints b) { return points(a) + ' ' + points(b) + ' '; };
    return p(x + r, y) + "m\n" + p(x + r, y + c) + p(x + c, y + r) + p(x, y + r) + "c\n" + p(x - c, y + r) +
           p(x - r, y + c) + p(x - r, y) + "c\n" + p(x - r, y - c) + p(x - c, y - r) + p(x, y - r) + "c\n" +
           p(x + c, y - r) + p(x + r, y - c) + p(x + r, y) + "c\n";
}

void paint_holes(void*, const sheet& page, page_content& content) {
    const page_layout& layout = *page.layout;
    hole_places holes = holes_of(layout);
    // Light grey holes with a darker rim, and dashed perforations just
    // inside the margins.
    std::string drawing = "q\n0.8 0.8 0.8 rg 0.55 0.55 0.55 RG 0.5 w\n";
    for (millipoints y = layout.height - HOLE_SPACING / 2; y > 0; y -= HOLE_SPACING) {
        drawing += circle(holes.left_x, y, holes.radius) + circle(holes.right_x, y, holes.radius);
    }
    drawing += "B\n0.6 0.6 0.6 RG 0.4 w [2 2] 0 d\n";
    millipoints inset = layout.margin_x / 8;
    for (millipoints x : {layout.margin_x - inset, layout.width - layout.margin_x + inset}) {
        drawing += points(x) + " 0 m " + points(x) + ' ' + points(layout.height) + " l\n";
    }
    drawing += "S\nQ\n";
    draw(content, drawing);
}

}  // namespace

hole_places holes_of(const page_layout& layout) {
    // A real hole is 5/32 inch across; in a narrow margin, smaller.
    millipoints radius = layout.margin_x * 3 / 10;
    if (radius > 5625) radius = 5625;
    return hole_places{layout.margin_x / 2, layout.width - layout.margin_x / 2, radius};
}

page_layer tractor_holes_layer() { return page_layer{"tractor holes", BACKGROUND, true, paint_holes, nullptr}; }

}  // namespace kaz
