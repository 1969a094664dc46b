#include "layers/fold_marks.h"

#include <string>

#include "pdf/encoding.h"

namespace kaz {

namespace {

void paint_fold_marks(void*, const sheet& page, page_content& content) {
    const page_layout& layout = *page.layout;
    std::string marks;
    // An arrowhead half a line high, its point a third of the margin to
    // the left of the text.
    millipoints height = layout.line_height / 2;
    millipoints tip = layout.margin_x - layout.margin_x / 3;
    millipoints back = tip - height;
    for (std::uint32_t line = 0; line < page.lines.size(); ++line) {
        if (!page.lines[line].continued) continue;
        millipoints middle = line_top(layout, line) - layout.line_height / 2;
        marks += points(back) + ' ' + points(middle + height / 2) + " m " + points(tip) + ' ' + points(middle) +
                 " l " + points(back) + ' ' + points(middle - height / 2) + " l f\n";
    }
    if (!marks.empty()) draw(content, "0 0 0 rg\n" + marks);
}

}  // namespace

page_layer fold_marks_layer() { return page_layer{"fold marks", RULES, false, paint_fold_marks, nullptr}; }

}  // namespace kaz
