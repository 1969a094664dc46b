// The geometry of the printed pages: the paper, its orientation, the type
// size and the lines on each sheet.  Lengths are whole thousandths of a
// point, so that every platform lays out the same page.
#ifndef KAZ_PDF_GEOMETRY_H
#define KAZ_PDF_GEOMETRY_H

#include <cstdint>

namespace kaz {

using millipoints = std::int64_t;

// A paper size, upright.
struct paper_size {
    const char* name;
    millipoints width;
    millipoints height;
};

// Finds a paper by name ("a4", "letter", "legal", in any case).  Returns
// false for any other name.
bool find_paper(const char* name, paper_size& paper);

enum class orientation { best, portrait, landscape };

// What the user asked for.
struct layout_request {
    paper_size paper;
    orientation turn = orientation::best;
    std::uint32_t lines = 0;  // lines on a sheet; 0: as the listing needs
};

// The pages as they will be drawn.
struct page_layout {
    millipoints width;        // of the page as drawn
    millipoints height;
    millipoints margin;       // on every side
    millipoints type_size;    // Courier; a character is 0.6 of it wide, a
                              // line as high as it
    std::uint32_t lines;      // lines on a sheet
};

// The margin on every side of a page.
constexpr millipoints PAGE_MARGIN = 24000;
// The largest type: a line printer's 10 characters to the inch.
constexpr millipoints LARGEST_TYPE = 12000;
// The smallest type that a sheet as long as the longest form may have.
constexpr millipoints SMALLEST_LEGIBLE_TYPE = 6000;
// The line printer's form: 11 inches at 6 lines to the inch.
constexpr std::uint32_t PRINTER_FORM_LINES = 66;
// A Courier character's width, in thousandths of the type size.
constexpr millipoints CHARACTER_WIDTH = 600;

// Chooses one type size for the whole document so that columns columns and
// a sheet of lines fit the paper with its margins, in the orientation that
// gives the larger type (portrait when both give the same).  The sheet
// holds the longest form whole when the type then stays at least
// SMALLEST_LEGIBLE_TYPE (or when that form is no longer than the printer's);
// otherwise it holds PRINTER_FORM_LINES lines, and a longer form goes on
// over the next sheets.
page_layout lay_out(const layout_request& request, std::uint32_t columns, std::uint32_t longest_form);

}  // namespace kaz

#endif
