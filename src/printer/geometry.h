// The geometry of the printed pages: the paper, its orientation, the type
// size, the lines on each sheet, and the columns a line has before it
// folds.  Lengths are whole thousandths of a point, so that every platform
// lays out the same page.
#ifndef KAZ_PRINTER_GEOMETRY_H
#define KAZ_PRINTER_GEOMETRY_H

#include <cstdint>

namespace kaz {

// Lengths are whole thousandths of a point, so that every platform lays
// out the same page.
using millipoints = std::int64_t;

// A paper size, as its name gives it (A4 upright, fanfold sideways).
struct paper_size {
    const char* name;
    millipoints width;
    millipoints height;
};

// The sizes a PDF page may have, each way: 3 to 14400 points.
constexpr millipoints SMALLEST_PAGE = 3000;
constexpr millipoints LARGEST_PAGE = 14400000;

// What a paper's name gave.
enum class paper_answer {
    found,
    unknown,       // no paper of that name, and no size WxH with a unit
    out_of_range,  // a size WxH, but smaller or larger than a page may be
};

// Finds a paper by its short name, its PWG media name or its PPD name
// (A4, Letter, FanFoldUS, ISOB5, ...), in any case:
// fanfold (US standard fanfold, 14 7/8 by 11 inches, sideways as it ran
// through the printer), fanfold-eur, a3, a4, a5, b4, b5, letter, legal,
// tabloid (or ledger) and executive; or a size WxH with a unit, in, mm or
// pt ("14.875x11in"), from SMALLEST_PAGE to LARGEST_PAGE each way.
paper_answer look_up_paper(const char* name, paper_size& paper);
inline bool find_paper(const char* name, paper_size& paper) {
    return look_up_paper(name, paper) == paper_answer::found;
}

// The papers by name, for help texts and messages: calls take(name, PWG
// name) for each known paper, in the order of the table.
void for_each_paper(void (*take)(void* state, const char* name, const char* media), void* state);

// The short names of the papers, for messages: "fanfold, fanfold-eur, a3,
// ... or executive", made from the table.
const char* paper_names();

enum class orientation { best, portrait, landscape };

// The margin on every side of a page.
constexpr millipoints PAGE_MARGIN = 24000;
// The largest type: a line printer's 10 characters to the inch.
constexpr millipoints LARGEST_TYPE = 12000;
// The smallest legible type: kazpdf never sets smaller type unless asked.
constexpr millipoints SMALLEST_LEGIBLE_TYPE = 6000;
// The line printer's form: 11 inches at 6 lines to the inch.
constexpr std::uint32_t PRINTER_FORM_LINES = 66;
// A Courier character's width, in thousandths of the type size.
constexpr millipoints CHARACTER_WIDTH = 600;
// A line is as high as the type, unless the printer's pitch says otherwise.

// The two ways to lay the paper: upright and sideways.
constexpr int ORIENTATIONS = 2;
constexpr int PORTRAIT = 0;
constexpr int LANDSCAPE = 1;

// A page of paper, laid one way: upright (PORTRAIT) is taller than wide,
// sideways (LANDSCAPE) wider than tall, whichever way the paper's name
// gives it.
struct page_frame {
    millipoints width;
    millipoints height;
};
page_frame frame_of(const paper_size& paper, int laid);

// The way a paper's name lays it: sideways when it is wider than tall.
inline int laid_as_named(const paper_size& paper) { return paper.width > paper.height ? LANDSCAPE : PORTRAIT; }

// The columns a line has at the smallest legible type on a page laid one
// way (at least 1), and the lines a sheet holds there (at least 1).
std::uint32_t columns_at_floor(const page_frame& frame);
std::uint32_t lines_at_floor(const page_frame& frame);

// What the first pass learns of the listing, for one way of laying the
// paper: the lines that fold there count as the lines they take.
struct form_lengths {
    std::uint32_t fold_columns = 1;     // columns_at_floor: a line wider folds
    std::uint64_t lines_at_floor = 1;   // lines_at_floor
    std::uint64_t longest = 0;          // the longest form, folded lines counted
    std::uint64_t longest_fitting = 0;  // the longest of no more than
                                        // lines_at_floor lines
};

// What the first pass learns of the whole listing.
struct listing_measures {
    std::uint32_t widest = 0;  // columns up to the last one with ink
    bool inked = false;        // whether anything printed at all
    form_lengths laid[ORIENTATIONS];
};

// What the user asked for.
struct layout_request {
    paper_size paper;
    orientation turn = orientation::best;
    std::uint32_t lines = 0;  // lines on a sheet; 0: as the listing needs
    std::uint32_t cpi = 0;    // the printer's characters to the inch, in
                              // thousandths; 0: fitted to the listing
    std::uint32_t lpi = 0;    // its lines to the inch, in thousandths
};

// The printer's pitch, as --cpi and --lpi take it: characters from 4 to 20
// to the inch, lines from 2 to 12; when only one is given, the other is a
// line printer's: 10 characters, 6 lines.
constexpr std::uint32_t SMALLEST_CPI = 4000;
constexpr std::uint32_t LARGEST_CPI = 20000;
constexpr std::uint32_t SMALLEST_LPI = 2000;
constexpr std::uint32_t LARGEST_LPI = 12000;
constexpr std::uint32_t PRINTER_CPI = 10000;
constexpr std::uint32_t PRINTER_LPI = 6000;

// The side margins at the printer's pitch: the half inch of the tractor
// strips.  There is no margin above and below: the form runs from edge to
// edge, 66 lines on 11 inches at 6 lines to the inch.
constexpr millipoints TRACTOR_MARGIN = 36000;

// Whether the request fixes the geometry in advance (a pitch): then the
// listing is read once, and needs no measures.
inline bool fixed_geometry(const layout_request& request) { return request.cpi != 0 || request.lpi != 0; }

// The pages as they will be drawn.
struct page_layout {
    millipoints width;        // of the page as drawn
    millipoints height;
    millipoints margin_x;     // left and right
    millipoints margin_y;     // top and bottom
    millipoints type_size;
    millipoints line_height;  // the distance of two lines
    millipoints pitch;        // the distance of two columns
    std::uint32_t lines;      // lines on a sheet
    std::uint32_t columns;    // a line wider folds onto the next lines
    bool landscape;           // laid sideways
};

// Whether a sheet of lines lines fits a page laid one way at the smallest
// legible type.
bool lines_fit(const paper_size& paper, int laid, std::uint32_t lines);

// Whether the paper holds a character within its margins: a line and a
// column of the smallest legible type inside the page margins when the
// type is fitted, or of the printer's pitch inside the tractor strips.
bool paper_holds_type(const layout_request& request);

// Chooses one type size for the whole document, in the orientation asked
// for or the one that gives the larger type (portrait when both give the
// same):
//  - the columns are the widest line's, unless that is wider than fits at
//    the smallest legible type: then wider lines fold;
//  - the sheet holds the lines asked for; or the longest form, when it fits
//    at the smallest legible type; or else the longest form that does, and
//    at least the printer's 66 lines where they fit, and longer forms go on
//    over several sheets.
page_layout lay_out(const layout_request& request, const listing_measures& measures);

// The geometry at the printer's pitch: the type as high as a line, scaled
// across to the characters' pitch; the sheet as many lines as the paper
// holds (or as asked for), the columns as many as fit between the tractor
// strips; the paper laid as asked, or as its name gives it.
page_layout lay_out_at_pitch(const layout_request& request);

}  // namespace kaz

#endif
