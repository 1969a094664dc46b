// kazpdf's rooms one by one: the line printer model, the measures of the
// first pass, the sheets of the second, the page geometry, the encoders of
// the PDF writer, the papersize file and the first-block hints.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/hints.h"
#include "engine/reading.h"
#include "kazpdf/options.h"
#include "messages/messages.h"
#include "type/embedded_font.h"
#include "pdf/encoding.h"
#include "pdf/fonts.h"
#include "printer/geometry.h"
#include "pdf/information.h"
#include "pdf/md5.h"
#include "pdf/objects.h"
#include "layers/tractor_holes.h"
#include "printer/measure.h"
#include "printer/printer.h"
#include "printer/sheet.h"
#include "type/truetype.h"

using namespace std::string_literals;

namespace {

// ---------------------------------------------------------------------------
// The printer, through a receiver that records every strike.

// (form, line, column) to the characters struck there, in order.
using cells = std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, std::u32string>;

struct recorder {
    cells struck;
    std::uint32_t form = 0;
};
void strike(recorder& r, std::uint32_t line, std::uint32_t column, char32_t c) { r.struck[{r.form, line, column}] += c; }
void strike_run(recorder& r, std::uint32_t line, std::uint32_t column, const unsigned char* c, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) strike(r, line, column + i, c[i]);
}
void start_form(recorder& r) { ++r.form; }

// Prints bytes in pieces of piece bytes (so that a character may be split
// between them), as files of their own where files is more than one.
recorder print(const std::vector<std::string>& files, std::size_t piece = 1 << 20) {
    kaz::printer device;
    recorder r;
    for (const std::string& bytes : files) {
        kaz::start_printed_file(device, r);
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            std::size_t size = bytes.size() - at < piece ? bytes.size() - at : piece;
            kaz::print_bytes(device, r, reinterpret_cast<const unsigned char*>(bytes.data()) + at, size);
        }
        kaz::end_printed_file(device, r);
    }
    return r;
}

TEST(Printer, MovesAsALinePrinter) {
    struct row {
        const char* name;
        std::string bytes;
        cells expected;
        std::uint32_t forms;  // forms begun after the first
    };
    const row rows[] = {
        {"newline_goes_to_column_0_of_the_next_line", "AB\nC", {{{0, 0, 0}, U"A"}, {{0, 0, 1}, U"B"}, {{0, 1, 0}, U"C"}}, 0},
        {"carriage_return_strikes_over", "AB\r_X", {{{0, 0, 0}, U"A_"}, {{0, 0, 1}, U"BX"}}, 0},
        {"backspace_one_column_back", "A\b_", {{{0, 0, 0}, U"A_"}}, 0},
        {"backspace_stops_at_column_0", "\b\bA", {{{0, 0, 0}, U"A"}}, 0},
        {"vertical_tab_keeps_the_column", "AB\vC", {{{0, 0, 0}, U"A"}, {{0, 0, 1}, U"B"}, {{0, 1, 2}, U"C"}}, 0},
        {"space_moves_without_ink", "A B", {{{0, 0, 0}, U"A"}, {{0, 0, 2}, U"B"}}, 0},
        {"space_over_a_character_leaves_it", "AB\r  ", {{{0, 0, 0}, U"A"}, {{0, 0, 1}, U"B"}}, 0},
        {"other_controls_print_nothing", "A\x01\x07\x1b\x7f" "B", {{{0, 0, 0}, U"A"}, {{0, 0, 1}, U"B"}}, 0},
        {"form_feed_starts_a_form", "A\n\fB", {{{0, 0, 0}, U"A"}, {{1, 0, 0}, U"B"}}, 1},
        {"form_feed_before_anything_makes_no_form", "\fA", {{{0, 0, 0}, U"A"}}, 0},
        {"newlines_then_form_feed_make_no_form", "\n\n\fA", {{{0, 0, 0}, U"A"}}, 0},
        // Spaces are no ink: a page that begins with a blank record keeps
        // its first sheet for the text after its form feed.
        {"spaces_then_form_feed_make_no_form", "  \n\fPAGE", {{{0, 0, 0}, U"P"}, {{0, 0, 1}, U"A"}, {{0, 0, 2}, U"G"}, {{0, 0, 3}, U"E"}}, 0},
        {"blank_form_between_two_form_feeds_stays", "A\f\fB", {{{0, 0, 0}, U"A"}, {{2, 0, 0}, U"B"}}, 2},
        {"second_form_feed_at_the_start_ejects", "\f\fA", {{{1, 0, 0}, U"A"}}, 1},
        {"wide_gap_in_a_line", "A" + std::string(30, ' ') + "B", {{{0, 0, 0}, U"A"}, {{0, 0, 31}, U"B"}}, 0},
    };
    for (const row& r : rows) {
        recorder got = print({r.bytes});
        EXPECT_EQ(got.struck, r.expected) << r.name;
        EXPECT_EQ(got.form, r.forms) << r.name;
    }
}

TEST(Printer, EachFileStartsOnANewForm) {
    // A file that begins with a new page, one that ends with a new page,
    // and one whose new page is the first.
    recorder got = print({"\fONE\n", "TWO\n\f\n", "\fTHREE\n"});
    EXPECT_EQ(got.struck, (cells{{{0, 0, 0}, U"O"}, {{0, 0, 1}, U"N"}, {{0, 0, 2}, U"E"},
                                 {{1, 0, 0}, U"T"}, {{1, 0, 1}, U"W"}, {{1, 0, 2}, U"O"},
                                 {{2, 0, 0}, U"T"}, {{2, 0, 1}, U"H"}, {{2, 0, 2}, U"R"}, {{2, 0, 3}, U"E"},
                                 {{2, 0, 4}, U"E"}}));
}

TEST(Printer, ReadsUtf8AndElseCodePage1252WhereverPiecesEnd) {
    // é in UTF-8, then a lone 0xe9 (code page 1252's é), the euro sign in
    // both, a three-byte sequence cut short, a Greek alpha, and a four-byte
    // sequence: one character, U+1F600, in one column.
    const std::string bytes = "\xc3\xa9\xe9\xe2\x82\xac\x80\xe2\x82Z \xce\xb1\xf0\x9f\x98\x80X";
    for (std::size_t piece : {1, 2, 3, 100}) {
        recorder got = print({bytes}, piece);
        cells expected = {{{0, 0, 0}, U"\u00e9"}, {{0, 0, 1}, U"\u00e9"}, {{0, 0, 2}, U"\u20ac"},
                          {{0, 0, 3}, U"\u20ac"}, {{0, 0, 4}, U"\u00e2"}, {{0, 0, 5}, U"\u201a"},
                          {{0, 0, 6}, U"Z"},      {{0, 0, 8}, U"\u03b1"}, {{0, 0, 9}, U"\U0001F600"},
                          {{0, 0, 10}, U"X"}};
        EXPECT_EQ(got.struck, expected) << "pieces of " << piece;
    }
}

TEST(Printer, BytesThatAreNoCharacter) {
    // Code page 1252 leaves 0x81 undefined: a replacement.  A C1 control
    // in UTF-8 prints nothing.  A sequence cut by a plain byte is read as
    // code page 1252.
    recorder got = print({"\x81" "\xc2\x85" "\xc3" "A"});
    cells expected = {{{0, 0, 0}, U"\ufffd"}, {{0, 0, 1}, U"\u00c3"}, {{0, 0, 2}, U"A"}};
    EXPECT_EQ(got.struck, expected);
}

// ---------------------------------------------------------------------------
// The first pass's measures.

kaz::paper_size paper(const char* name) {
    kaz::paper_size found{};
    EXPECT_TRUE(kaz::find_paper(name, found)) << name;
    return found;
}

kaz::listing_measures measure(const std::string& bytes, const char* paper_name = "a4") {
    kaz::measurer m;
    kaz::start_measuring(m, paper(paper_name));
    kaz::printer device;
    kaz::start_printed_file(device, m);
    kaz::print_bytes(device, m, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    kaz::end_printed_file(device, m);
    kaz::finish_measuring(m);
    return m.measures;
}

// Lines of text: count lines of width columns each, behind a form feed
// unless first.
std::string form(std::uint32_t lines, std::uint32_t width = 3, bool first = false) {
    std::string text = first ? "" : "\f";
    for (std::uint32_t i = 0; i < lines; ++i) text += std::string(width, 'X') + "\n";
    return text;
}

TEST(Measures, WidestLongestAndWhatFits) {
    // A4 at 6 points: 547.276 / 3.6 = 152 columns upright, 793.89 / 3.6 =
    // 220 sideways; 793.89 / 6 = 132 lines upright, 547.276 / 6 = 91
    // sideways.
    kaz::listing_measures m = measure(form(60, 80, true) + form(90) + form(200) + form(5));
    EXPECT_EQ(m.widest, 80u);
    EXPECT_TRUE(m.inked);
    EXPECT_EQ(m.laid[kaz::PORTRAIT].fold_columns, 152u);
    EXPECT_EQ(m.laid[kaz::LANDSCAPE].fold_columns, 220u);
    EXPECT_EQ(m.laid[kaz::PORTRAIT].lines_at_floor, 132u);
    EXPECT_EQ(m.laid[kaz::LANDSCAPE].lines_at_floor, 91u);
    EXPECT_EQ(m.laid[kaz::PORTRAIT].longest, 200u);
    EXPECT_EQ(m.laid[kaz::PORTRAIT].longest_fitting, 90u);
    EXPECT_EQ(m.laid[kaz::LANDSCAPE].longest_fitting, 90u);

    // A line of 300 columns takes 2 lines upright (152 + 148) and 2
    // sideways (220 + 80); one of 500, 4 upright and 3 sideways.
    m = measure("A\n" + std::string(300, 'W') + "\n" + std::string(500, 'W') + "\nB\n");
    EXPECT_EQ(m.widest, 500u);
    EXPECT_EQ(m.laid[kaz::PORTRAIT].longest, 4u + 1 + 3);
    EXPECT_EQ(m.laid[kaz::LANDSCAPE].longest, 4u + 1 + 2);

    // Blank lines after the last ink count for nothing; overprint does not
    // make a line longer.
    m = measure("AB\rCD\n\n\n\n");
    EXPECT_EQ(m.widest, 2u);
    EXPECT_EQ(m.laid[kaz::PORTRAIT].longest, 1u);
    EXPECT_FALSE(measure("   \n\n").inked);
}

// ---------------------------------------------------------------------------
// Geometry.

TEST(Geometry, FindsPapersByName) {
    kaz::paper_size found{};
    EXPECT_TRUE(kaz::find_paper("A4", found));
    EXPECT_EQ(found.width, 595276);
    EXPECT_TRUE(kaz::find_paper("Letter", found));
    EXPECT_EQ(found.height, 792000);
    EXPECT_TRUE(kaz::find_paper("legal", found));
    EXPECT_EQ(found.height, 1008000);
    EXPECT_FALSE(kaz::find_paper("a3x", found));
    EXPECT_FALSE(kaz::find_paper("", found));
}

TEST(Geometry, ChoosesTheOrientationOfTheLargerTypeNeverBelowTheFloor) {
    using kaz::orientation;
    struct row {
        const char* name;
        const char* paper;
        orientation turn;
        std::uint32_t lines_asked;
        std::string listing;
        bool landscape;
        kaz::millipoints type_size;
        std::uint32_t lines, columns;
    };
    // Type sizes by hand: a character is 0.6 of the type wide and a line as
    // high as it, within 24-point margins.  A4 landscape: 793.89 by 547.276
    // points within the margins; portrait: 547.276 by 793.89; Letter
    // landscape: 744 by 564.  At 6 points A4 holds 152 columns by 132
    // lines upright and 220 by 91 sideways.  The columns are those that fit
    // at the type's pitch (0.6 of its size, in whole thousandths of a
    // point), and never more than fit at 6 points, where wider lines fold.
    const row rows[] = {
        // 132 columns, 66 lines: 547.276 / 66 = 8.292 points across the
        // short side.
        {"printer_form_a4", "a4", orientation::best, 0, form(66, 132, true), true, 8292, 66, 159},
        // 90 lines still fit A4 landscape at 6 points (547.276 / 90 =
        // 6.080), but upright the type is larger: 547.276 / 79.2 = 6.910.
        {"ninety_lines_a4_landscape", "a4", orientation::landscape, 0, form(90, 132, true), true, 6080, 90, 217},
        {"ninety_lines_a4", "a4", orientation::best, 0, form(90, 132, true), false, 6910, 90, 132},
        // 69 lines: one sheet for the page; 564 / 69 = 8.173.
        {"sixty_nine_lines", "letter", orientation::best, 0, form(69, 132, true), true, 8173, 69, 151},
        // 200 lines do not fit at 6 points either way: sheets of the
        // printer's 66 lines, and sideways 547.276 / 66 = 8.292.
        {"two_hundred_lines", "a4", orientation::best, 0, form(200, 132, true), true, 8292, 66, 159},
        // One 200-line page among 90-line pages: the sheet holds 90 lines,
        // so each of those stays whole; upright 547.276 / 79.2 = 6.910 is
        // larger than sideways 547.276 / 90 = 6.080.
        {"long_page_among_ninety", "a4", orientation::best, 0,
         form(90, 132, true) + form(200, 132) + form(90, 132), false, 6910, 90, 132},
        // 80 columns, 60 lines: portrait, 547.276 / 48 = 11.401 across.
        {"eighty_columns", "a4", orientation::best, 0, form(60, 80, true), false, 11401, 60, 80},
        // A short listing keeps the printer's 12-point type, upright.
        {"short_listing", "a4", orientation::best, 0, form(5, 20, true), false, 12000, 5, 76},
        // Asked for: portrait; and sheets of 100 lines, which fit at 6
        // points only upright: 547.276 / 79.2 = 6.910.
        {"portrait_asked", "a4", orientation::portrait, 0, form(66, 132, true), false, 6910, 66, 132},
        {"lines_asked", "a4", orientation::best, 100, form(66, 132, true), false, 6910, 100, 132},
        // 400 columns: wider than 220 at 6 points, so lines fold at 220
        // columns (each line takes two) and the type stays at 793.89 / 132
        // = 6.014 points; upright they would take three lines each at
        // 547.276 / 91.2 = 6.000.
        {"very_wide", "a4", orientation::best, 0, form(40, 400, true), true, 6014, 80, 220},
        // 359 columns fold once sideways (two rows a line, 80 in all, which
        // fit one sheet at 6 points), three times upright.
        {"folds_once", "a4", orientation::best, 0, form(40, 359, true), true, 6014, 80, 220},
        // Asked for upright or sideways, the paper is laid so whatever the
        // order of its sides: fanfold upright is 792 by 1071 points, so 744
        // across within the margins: 744 / 79.2 = 9.393; sideways the 66
        // lines decide, 744 / 66 = 11.272, and 1023 / 6.763 holds 151
        // columns.
        {"fanfold_upright", "fanfold", orientation::portrait, 0, form(66, 132, true), false, 9393, 66, 132},
        {"fanfold_sideways", "fanfold", orientation::landscape, 0, form(66, 132, true), true, 11272, 66, 151},
    };
    for (const row& r : rows) {
        kaz::layout_request request{paper(r.paper), r.turn, r.lines_asked};
        kaz::page_layout layout = kaz::lay_out(request, measure(r.listing, r.paper));
        EXPECT_EQ(layout.landscape, r.landscape) << r.name;
        EXPECT_EQ(layout.width > layout.height, r.landscape) << r.name;
        EXPECT_EQ(layout.type_size, r.type_size) << r.name;
        EXPECT_EQ(layout.lines, r.lines) << r.name;
        EXPECT_EQ(layout.columns, r.columns) << r.name;
        EXPECT_GE(layout.type_size, kaz::SMALLEST_LEGIBLE_TYPE) << r.name;
        // Whatever was chosen fits: a full line of columns and the sheet's
        // lines.
        EXPECT_LE(kaz::PAGE_MARGIN * 2 + layout.columns * layout.pitch, layout.width) << r.name;
        EXPECT_LE(kaz::PAGE_MARGIN * 2 + layout.lines * layout.line_height, layout.height) << r.name;
    }
}

// ---------------------------------------------------------------------------
// The sheets of the second pass.

struct sheet_copy {
    std::vector<std::u32string> lines;  // each line's characters, first struck,
                                        // '.' where nothing was
    std::vector<bool> continued;
};

bool keep_sheet(void* state, const kaz::sheet& page) {
    auto& sheets = *static_cast<std::vector<sheet_copy>*>(state);
    sheet_copy copy;
    for (const kaz::sheet_line& line : page.lines) {
        std::u32string text;
        kaz::for_each_struck(page, line, [&text](std::uint32_t column, const kaz::sheet_place& place) {
            text.resize(column, U'.');
            text += place.character;
        });
        copy.lines.push_back(text);
        copy.continued.push_back(line.continued);
    }
    sheets.push_back(copy);
    return true;
}

std::vector<sheet_copy> sheets_of(const std::string& bytes, std::uint32_t lines, std::uint32_t columns,
                                  kaz::sheet_printer* result = nullptr) {
    kaz::page_layout layout{};
    layout.lines = lines;
    layout.columns = columns;
    std::vector<sheet_copy> sheets;
    static kaz::sheet_printer p;
    kaz::start_sheets(p, layout, kaz::sheet_consumer{keep_sheet, &sheets});
    kaz::printer device;
    kaz::start_printed_file(device, p);
    kaz::print_bytes(device, p, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    kaz::end_printed_file(device, p);
    kaz::finish_sheets(p);
    if (result != nullptr) *result = p;
    return sheets;
}

TEST(Sheets, FoldLongLinesAndGoOnOverSheets) {
    // Sheets of 3 lines and 4 columns.  "ABCDEFGHIJ" folds onto two more
    // lines; the form then goes on over a second sheet.
    kaz::sheet_printer counted;
    std::vector<sheet_copy> sheets = sheets_of("ABCDEFGHIJ\nK\nL\n", 3, 4, &counted);
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(counted.folded_lines, 1u);
    EXPECT_EQ(counted.widest, 10u);
    EXPECT_TRUE(counted.inked);
    EXPECT_EQ(sheets[0].lines, (std::vector<std::u32string>{U"ABCD", U"EFGH", U"IJ"}));
    EXPECT_EQ(sheets[0].continued, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(sheets[1].lines, (std::vector<std::u32string>{U"K", U"L", U""}));

    // A blank sheet in the middle of a long form stays; a form feed at the
    // end makes no last sheet; a blank form between two form feeds stays.
    sheets = sheets_of("A\n\n\n\n\n\n\nB\fC\f\fD\f", 3, 4);
    ASSERT_EQ(sheets.size(), 6u);
    EXPECT_EQ(sheets[0].lines[0], U"A");
    EXPECT_EQ(sheets[1].lines, (std::vector<std::u32string>{U"", U"", U""}));
    EXPECT_EQ(sheets[2].lines[1], U"B");
    EXPECT_EQ(sheets[3].lines[0], U"C");
    EXPECT_EQ(sheets[4].lines[0], U"");
    EXPECT_EQ(sheets[5].lines[0], U"D");

    // Overprint on a folded line: its first part is on an earlier sheet
    // already handed on, so the strike there is counted, not lost in
    // silence; one on the current sheet is kept.
    kaz::sheet_printer p;
    sheets = sheets_of("\n\nABCDEFGH\r__   *", 3, 4, &p);
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].lines[2], U"ABCD");
    EXPECT_EQ(sheets[1].lines[0], U"EFGH");
    EXPECT_EQ(p.lost, 2u);
    EXPECT_EQ(p.current.more.size(), 0u);
    EXPECT_EQ(p.crowded, 0u);
}

TEST(Sheets, KeepEachCharacterStruckInAPlaceOnce) {
    kaz::page_layout layout{};
    layout.lines = 1;
    layout.columns = 10;
    kaz::sheet_printer p;
    kaz::start_sheets(p, layout, kaz::sheet_consumer{nullptr, nullptr});
    kaz::printer device;
    std::string bytes = "A\rA\r_";
    for (char c = 'a'; c < 'a' + 10; ++c) bytes += std::string("\r") + c;
    kaz::print_bytes(device, p, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    const kaz::sheet_place& place = *kaz::place_at(p.current, p.current.lines[0], 0);
    EXPECT_EQ(place.character, U'A');
    EXPECT_EQ(place.times, 2);
    // A, _ and six letters make the eight a place keeps; four more are
    // counted.
    EXPECT_EQ(p.current.more.size(), kaz::MOST_CHARACTERS_IN_A_PLACE - 1);
    EXPECT_EQ(p.crowded, 4u);
}

// ---------------------------------------------------------------------------
// The encoders of the PDF writer.

TEST(Encoding, StringsTextAndDates) {
    auto literal = [](const std::string& bytes) {
        std::string out;
        kaz::append_literal(out, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        return out;
    };
    EXPECT_EQ(literal("F(X) = A\\B ))(("), "(F\\(X\\) = A\\\\B \\)\\)\\(\\()");
    EXPECT_EQ(literal("\x80\xff\x7f\x1f"), "(\\200\\377\\177\\037)");
    EXPECT_EQ(literal(""), "()");

    struct text_row {
        std::string bytes;
        std::string written;
    };
    const text_row texts[] = {
        {"Ledger, Q4 (final)", "(Ledger, Q4 \\(final\\))"},
        // Byte 0x80 alone is code page 1252's euro sign, U+20AC.
        {"\x80", "<FEFF20AC>"},
        // UTF-8: é, and an emoji beyond the BMP as a surrogate pair.
        {"caf\xc3\xa9 \xf0\x9f\x98\x80", "<FEFF00630061006600E90020D83DDE00>"},
    };
    for (const text_row& row : texts) EXPECT_EQ(kaz::text_string(row.bytes), row.written) << row.bytes;

    struct date_row {
        std::int64_t seconds;
        const char* written;
    };
    const date_row dates[] = {
        {0, "(D:19700101000000Z)"},
        {86399, "(D:19700101235959Z)"},
        {951782400, "(D:20000229000000Z)"},       // a leap day of a year divisible by 400
        {951868800, "(D:20000301000000Z)"},
        {4107542400, "(D:21000301000000Z)"},      // 2100 has no leap day
        {kaz::LAST_DATE, "(D:99991231235959Z)"},
    };
    for (const date_row& row : dates) EXPECT_EQ(kaz::pdf_date(row.seconds), row.written) << row.seconds;

    EXPECT_EQ(kaz::points(8292), "8.292");
    EXPECT_EQ(kaz::points(12000), "12");
    EXPECT_EQ(kaz::points(-6080), "-6.08");
    EXPECT_EQ(kaz::points(5), "0.005");
}

TEST(Fonts, StandardCourierDrawsCodePage1252) {
    kaz::font_face regular = kaz::standard_courier(kaz::REGULAR);
    auto encode = [&regular](char32_t c) { return regular.encode(regular.state, c); };
    EXPECT_EQ(encode(U'A').code, 'A');
    EXPECT_FALSE(encode(U'A').missing);
    EXPECT_EQ(encode(U'\u20ac').code, 0x80u);
    EXPECT_EQ(encode(U'\u00e9').code, 0xe9u);
    EXPECT_TRUE(encode(U'\u03b1').missing);
    EXPECT_TRUE(encode(U'\U0001F600').missing);
    EXPECT_TRUE(encode(U'\ufffd').missing);
    EXPECT_EQ(encode(U'\u03b1').code, static_cast<std::uint32_t>('?'));
}

TEST(Fonts, EmbeddedTypeIsSubsetAtItsOwnGlyphIds) {
    kaz::embedded_font_state type;
    std::string error;
    ASSERT_TRUE(kaz::load_embedded_font(type, kaz::REGULAR, error)) << error;
    kaz::font_face face = kaz::embedded_font(type);
    kaz::glyph_code a = face.encode(face.state, U'A');
    kaz::glyph_code alpha = face.encode(face.state, U'\u03b1');
    kaz::glyph_code cjk = face.encode(face.state, U'\u4e2d');
    EXPECT_FALSE(a.missing);
    EXPECT_FALSE(alpha.missing);
    EXPECT_TRUE(cjk.missing);
    EXPECT_NE(cjk.code, 0u);  // never the .notdef glyph
    // Courier's advance: 0.6 em, within a thousandth.
    EXPECT_NEAR(1000.0 * type.font.advance / type.font.units_per_em, 600.0, 1.0);

    std::string subset = kaz::subset_truetype(type.font, type.used);
    // The subset has no cmap of its own: read its tables directly.
    auto u32 = [&subset](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(subset[at])) << 24 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(subset[at + 1])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(subset[at + 2])) << 8 |
               static_cast<unsigned char>(subset[at + 3]);
    };
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 4 <= subset.size(); i += 4) sum += u32(i);
    EXPECT_EQ(sum, 0xB1B0AFBAu) << "the whole file sums to the magic number";
    // The glyphs drawn keep their outlines, at their ids; another is empty.
    std::size_t tables = static_cast<unsigned char>(subset[5]);
    std::size_t loca = 0;
    for (std::size_t i = 0; i < tables; ++i) {
        if (subset.compare(12 + 16 * i, 4, "loca") == 0) loca = u32(12 + 16 * i + 8);
    }
    ASSERT_NE(loca, 0u);
    auto glyph_size = [&](std::uint32_t glyph) { return u32(loca + 4 * (glyph + 1)) - u32(loca + 4 * glyph); };
    EXPECT_GT(glyph_size(a.code), 0u);
    EXPECT_GT(glyph_size(alpha.code), 0u);
    EXPECT_EQ(glyph_size(kaz::glyph_of(type.font, U'B')), 0u);
}

TEST(Fonts, ReplacementMapsToTheQuestionMarkItIsAndZeroAdvanceIsReplaced) {
    kaz::embedded_font_state type;
    std::string error;
    ASSERT_TRUE(kaz::load_embedded_font(type, kaz::REGULAR, error)) << error;
    kaz::font_face face = kaz::embedded_font(type);
    // A character the type lacks comes first; the question mark after it
    // is the same glyph, and maps to U+003F all the same.
    kaz::glyph_code cjk = face.encode(face.state, U'\u4e2d');
    kaz::glyph_code question = face.encode(face.state, U'?');
    EXPECT_TRUE(cjk.missing);
    EXPECT_FALSE(question.missing);
    EXPECT_EQ(cjk.code, question.code);
    EXPECT_EQ(type.characters[question.code], U'?');
    // A combining accent has a glyph of no advance: replaced.
    std::uint16_t acute = kaz::glyph_of(type.font, U'\u0301');
    ASSERT_NE(acute, 0u);
    EXPECT_EQ(kaz::advance_of(type.font, acute), 0u);
    EXPECT_TRUE(face.encode(face.state, U'\u0301').missing);
    EXPECT_GT(kaz::advance_of(type.font, kaz::glyph_of(type.font, U'A')), 0u);
}

// ---------------------------------------------------------------------------
// MD5, against the test suite of RFC 1321, whole and in pieces of every
// size that splits a block differently.

std::string md5_hex(const std::string& text, std::size_t piece) {
    kaz::md5_state state;
    for (std::size_t at = 0; at < text.size(); at += piece) {
        kaz::md5_update(state, text.data() + at, text.size() - at < piece ? text.size() - at : piece);
    }
    unsigned char digest[16];
    kaz::md5_finish(state, digest);
    char hex[33];
    for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return hex;
}

TEST(Md5, TheVectorsOfRfc1321) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& vector : vectors) {
        for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{63}, std::size_t{64}, std::size_t{65},
                                  std::size_t{1000}}) {
            EXPECT_EQ(md5_hex(vector.first, piece), vector.second) << "'" << vector.first << "' in pieces of " << piece;
        }
    }
}

// ---------------------------------------------------------------------------
// The objects room: offsets set aside in a scratch file, and failures that
// must not give a damaged file in silence.

// A scratch file for the offsets: a deleted temporary file, or (fails) one
// that cannot be read back.
int readable_scratch(void*) {
    char name[] = "/tmp/kaz-offsets-XXXXXX";
    int descriptor = mkstemp(name);
    unlink(name);
    return descriptor;
}
int unreadable_scratch(void*) {
    char name[] = "/tmp/kaz-offsets-XXXXXX";
    int descriptor = mkstemp(name);
    int write_only = open(name, O_WRONLY);
    unlink(name);
    close(descriptor);
    return write_only;
}

// Writes objects objects with a few offsets kept in memory, into a file;
// returns whether it finished, and the file's bytes.
bool write_many(std::size_t objects, int (*scratch)(void*), std::string& bytes) {
    char name[] = "/tmp/kaz-pdf-XXXXXX";
    int descriptor = mkstemp(name);
    kaz::pdf_file file;
    kaz::start_pdf_file(file, descriptor, kaz::scratch_maker{scratch, nullptr});
    file.offsets.in_memory = 8;
    file.offsets.set_aside = 3;
    kaz::put(file, "%PDF-1.7\n");
    for (std::size_t i = 0; i < objects; ++i) {
        std::uint64_t number = kaz::reserve_object(file);
        kaz::write_object(file, number, "<< /N " + std::to_string(number) + " >>");
    }
    bool finished = kaz::finish_pdf_file(file, "/Root 1 0 R");
    if (file.offsets.scratch >= 0) close(file.offsets.scratch);
    close(descriptor);
    FILE* in = std::fopen(name, "rb");
    bytes.clear();
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) bytes.append(chunk, got);
    std::fclose(in);
    unlink(name);
    return finished;
}

TEST(Objects, OffsetsSetAsideComeBackWhereTheyBelong) {
    std::string bytes;
    ASSERT_TRUE(write_many(50, readable_scratch, bytes));
    std::size_t xref = std::stoul(bytes.substr(bytes.rfind("startxref\n") + 10));
    ASSERT_EQ(bytes.compare(xref, 9, "xref\n0 51"), 0);
    std::size_t entry = bytes.find('\n', bytes.find('\n', xref + 5) + 1) + 1;  // behind the free entry
    for (std::uint64_t number = 1; number <= 50; ++number, entry += 20) {
        std::size_t offset = std::stoul(bytes.substr(entry, 10));
        std::string head = std::to_string(number) + " 0 obj";
        EXPECT_EQ(bytes.compare(offset, head.size(), head), 0) << "object " << number;
    }
}

TEST(Objects, FailuresAreKeptNotWrittenOver) {
    // The offsets set aside cannot be read back: the file fails.
    std::string bytes;
    EXPECT_FALSE(write_many(50, unreadable_scratch, bytes));
    // A direct write of a large piece that fails.
    kaz::pdf_file file;
    int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    kaz::start_pdf_file(file, full, kaz::scratch_maker{nullptr, nullptr});
    std::string large(300 * 1024, 'x');
    kaz::put(file, large);
    EXPECT_EQ(file.error, ENOSPC);
    EXPECT_FALSE(kaz::finish_pdf_file(file, "/Root 1 0 R"));
    close(full);
}

// ---------------------------------------------------------------------------
// Layers and texts.

TEST(Layers, TractorHolesHalfAnInchApartDownALongSheet) {
    kaz::page_layout layout{};
    layout.width = 1071000;
    layout.height = 3600000;  // 50 inches, whose content stays pending
    layout.margin_x = kaz::TRACTOR_MARGIN;
    layout.lines = 1;
    kaz::sheet page;
    page.layout = &layout;
    page.lines.resize(1);
    kaz::page_content content;
    kaz::page_layer holes = kaz::tractor_holes_layer();
    holes.paint(holes.state, page, content);
    // Each hole begins at its rightmost point, "x y m".
    kaz::hole_places places = kaz::holes_of(layout);
    std::string start = kaz::points(places.left_x + places.radius) + ' ';
    std::vector<std::string> ys;
    for (std::size_t at = content.pending.find(start); at != std::string::npos;
         at = content.pending.find(start, at + 1)) {
        std::size_t end = content.pending.find(" m\n", at);
        if (end != std::string::npos && end < content.pending.find('\n', at)) {
            ys.push_back(content.pending.substr(at + start.size(), end - at - start.size()));
        }
    }
    ASSERT_EQ(ys.size(), 100u);
    for (std::size_t k = 0; k < ys.size(); ++k) EXPECT_EQ(ys[k], kaz::points(3600000 - 18000 - 36000 * k)) << k;
}

TEST(Texts, Utf8AndTitles) {
    std::string out;
    for (char32_t c : {U'A', U'\u00e9', U'\u20ac', U'\U0001F600'}) kaz::append_utf8(out, c);
    EXPECT_EQ(out, "A\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
    // Control characters become spaces; U+FFFF, which XML forbids, the
    // replacement character; a byte of code page 1252 its character.
    EXPECT_EQ(kaz::title_text("Cost \x80\tnow \xef\xbf\xbf"), "Cost \xe2\x82\xac now \xef\xbf\xbd");
}

// ---------------------------------------------------------------------------
// kazpdf's command line, one row a case.

struct command_row {
    std::vector<const char*> arguments;
    kaz::option_request request;
    const char* said;  // the first line said on standard error ("" none)
    const char* check; // what the options must hold, as "field=value"
};

// Reads the command line with standard error in a file; returns what was
// said first.
std::string read_command_line(const std::vector<const char*>& arguments, kaz::kazpdf_command& options,
                              kaz::option_request& request) {
    std::vector<const char*> argv{"kazpdf"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    argv.push_back(nullptr);
    std::fflush(stderr);
    char name[] = "/tmp/kaz-said-XXXXXX";
    int file = mkstemp(name);
    int saved = dup(2);
    dup2(file, 2);
    request = kaz::read_kazpdf_options(static_cast<int>(argv.size() - 1), argv.data(), options,
                                       kaz::message_context{"kazpdf"});
    dup2(saved, 2);
    close(saved);
    std::string said;
    char chunk[512];
    ssize_t got;
    lseek(file, 0, SEEK_SET);
    while ((got = read(file, chunk, sizeof chunk)) > 0) said.append(chunk, static_cast<std::size_t>(got));
    close(file);
    unlink(name);
    return said.substr(0, said.find('\n'));
}

std::string field(const kaz::kazpdf_command& command, const std::string& name) {
    const kaz::job_settings& settings = command.job.settings;
    if (name == "output") return command.job.output;
    if (name == "directory") return command.directory;
    if (name == "jobs") return std::to_string(command.jobs);
    if (name == "files") {
        std::string files;
        for (const std::string& file : command.job.inputs) files += (files.empty() ? "" : ",") + file;
        return files;
    }
    if (name == "form") return std::to_string(static_cast<int>(settings.forms.form));
    if (name == "size") return std::to_string(settings.forms.record_size);
    if (name == "cpi") return std::to_string(settings.cpi);
    if (name == "lpi") return std::to_string(settings.lpi);
    if (name == "paper") return std::to_string(settings.paper.width) + "x" + std::to_string(settings.paper.height);
    if (name == "title") return settings.title;
    return "?";
}

TEST(KazpdfCommandLine, EachCase) {
    using request = kaz::option_request;
    const command_row rows[] = {
        {{"--frobnicate=1"}, request::fault, "kazpdf: unknown option --frobnicate=1", ""},
        {{"--foo"}, request::fault, "kazpdf: unknown option --foo", ""},
        {{"-x"}, request::fault, "kazpdf: unknown option -x", ""},
        {{"--p"}, request::fault, "kazpdf: option --p is ambiguous: it begins more than one option's name", ""},
        {{"--holes=yes"}, request::fault, "kazpdf: option --holes=yes takes no value", ""},
        {{"--paper"}, request::fault, "kazpdf: option --paper needs a value", ""},
        {{"--output="}, request::fault, "kazpdf: the output file's name is empty", ""},
        {{"--out", "x.pdf", "a.lis"}, request::run, "", "output=x.pdf"},
        {{"-oout.pdf"}, request::run, "", "output=out.pdf"},
        {{"-f80", "r.lis"}, request::run, "", "size=80"},
        {{"-f80", "r.lis"}, request::run, "", "files=r.lis"},
        {{"-vf", "80"}, request::run, "", "form=1"},
        {{"-f", "abc"}, request::fault, "kazpdf: the record size must be a number: abc", ""},
        {{"-f0"}, request::fault, "kazpdf: the record size must be at least 1", ""},
        {{"--", "-v"}, request::run, "", "files=-v"},
        {{"-"}, request::run, "", "files=-"},
        {{"--title=", "a.lis"}, request::run, "", "title="},
        {{"--lpi=2"}, request::run, "", "lpi=2000"},
        {{"--lpi=12"}, request::run, "", "lpi=12000"},
        {{"--lpi=1.999"}, request::fault, "kazpdf: invalid lines to the inch '1.999' (a number from 2 to 12)", ""},
        {{"--lpi=12.001"}, request::fault, "kazpdf: invalid lines to the inch '12.001' (a number from 2 to 12)", ""},
        {{"--cpi=4"}, request::run, "", "cpi=4000"},
        {{"--cpi=20"}, request::run, "", "cpi=20000"},
        {{"--cpi=3.999"}, request::fault, "kazpdf: invalid characters to the inch '3.999' (a number from 4 to 20)", ""},
        {{"--paper=3x3pt"}, request::run, "", "paper=3000x3000"},
        {{"--paper=2.999x100pt"}, request::fault,
         "kazpdf: paper '2.999x100pt' is smaller or larger than a PDF page may be: 3 to 14400 points each way", ""},
        {{"--paper=a6"}, request::fault,
         "kazpdf: unknown paper 'a6' (fanfold, fanfold-eur, a3, a4, a5, b4, b5, letter, legal, tabloid, ledger or "
         "executive, or WxH in in, mm or pt)",
         ""},
        {{"--stationery=pink"}, request::fault,
         "kazpdf: unknown stationery 'pink' (plain, green-bar, blue-bar, gray-bar or lined)", ""},
        {{"-d", "out", "a.lis", "b.lis"}, request::run, "", "directory=out"},
        {{"-d", "out", "-j2", "a.lis"}, request::run, "", "jobs=2"},
        {{"--jobs=0", "-d", "out"}, request::fault, "kazpdf: invalid number of jobs '0' (a number from 1 to 1024)", ""},
        {{"-j", "2", "a.lis"}, request::fault,
         "kazpdf: -j goes with -d: it converts several files into a directory at a time", ""},
        {{"-d", "out", "-o", "x.pdf", "a.lis"}, request::fault,
         "kazpdf: -o and -d do not go together: -d names each PDF after its input", ""},
        {{"--help"}, request::help, "", ""},
        {{"-V"}, request::version, "", ""},
    };
    for (const command_row& row : rows) {
        kaz::kazpdf_command options;
        kaz::option_request got;
        std::string said = read_command_line(row.arguments, options, got);
        std::string name = row.arguments.empty() ? "" : row.arguments[0];
        EXPECT_EQ(got, row.request) << name;
        EXPECT_EQ(said, row.said) << name;
        std::string check = row.check;
        if (!check.empty()) {
            std::size_t equals = check.find('=');
            EXPECT_EQ(field(options, check.substr(0, equals)), check.substr(equals + 1)) << name;
        }
    }
}

// ---------------------------------------------------------------------------
// The papersize file and the hints.

TEST(Papersize, FirstWordThatIsNoComment) {
    struct row {
        const char* contents;
        const char* name;
    };
    const row rows[] = {
        {"a4\n", "a4"},
        {"# the paper\n\n  letter  \nlegal\n", "letter"},
        {"letter # US\n", "letter"},
        {"#only a comment\n", ""},
        {"", ""},
    };
    for (const row& r : rows) {
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        std::fputs(r.contents, file);
        std::rewind(file);
        EXPECT_EQ(kaz::read_papersize_file(file), r.name) << r.contents;
        std::fclose(file);
    }
}

TEST(Hints, SignsOfAnotherForm) {
    auto hint = [](const std::string& bytes, unsigned long long total = 0) {
        kaz::first_block block =
            kaz::look_at_first_block(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        char text[200];
        const char* said = kaz::text_lines_hint(block, total != 0 ? total : bytes.size(), text, sizeof text);
        return said == nullptr ? std::string() : std::string(said);
    };
    std::string frame = std::string("\x05\0\0\0", 4) + "1PAGE" + std::string("\x05\0\0\0", 4);
    EXPECT_EQ(hint(frame + frame), "looks like length-framed records: try -v");
    std::string record = "1TITLE" + std::string(127, '\0');
    std::string records = record + " LINE" + std::string(128, ' ');
    EXPECT_EQ(hint(records), "has no line ends, and looks like fixed-length records of 133 bytes: try -f 133");
    EXPECT_EQ(hint(records + "x"), "holds NUL bytes inside its lines, which end their text there: if it is length-framed, try -v");
    // A listing: nothing, NUL carriage control included.
    EXPECT_EQ(hint("1REPORT\n LINE\n+____\n\0OVER\n"s), "");
    EXPECT_EQ(hint(""), "");
    EXPECT_TRUE(kaz::look_at_first_block(reinterpret_cast<const unsigned char*>("%PDF-1.5\n"), 9).is_pdf);
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// The checksum that tells a file changed between the two readings.

std::uint64_t sum_in_pieces(const std::string& bytes, std::size_t piece) {
    kaz::content_sum sum;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        std::size_t size = std::min(piece, bytes.size() - at);
        kaz::add_to_content_sum(sum, reinterpret_cast<const unsigned char*>(bytes.data()) + at, size);
    }
    return kaz::content_sum_value(sum);
}

TEST(ContentSum, SameWhateverThePiecesAndNotForOneByteOther) {
    std::string bytes;
    for (int i = 0; i < 1000; ++i) bytes += static_cast<char>((i * 7919) % 251);
    std::uint64_t whole = sum_in_pieces(bytes, bytes.size());
    for (std::size_t piece : {1, 3, 7, 8, 9, 64, 999}) EXPECT_EQ(sum_in_pieces(bytes, piece), whole) << piece;
    for (std::size_t at : {0, 1, 7, 8, 500, 998, 999}) {
        std::string other = bytes;
        other[at] = static_cast<char>(other[at] ^ 1);
        EXPECT_NE(sum_in_pieces(other, 5), whole) << at;
    }
    // A byte more or less at the end, even a zero one, is another sum.
    EXPECT_NE(sum_in_pieces(bytes + '\0', 5), whole);
    EXPECT_NE(sum_in_pieces(bytes.substr(0, 999), 5), whole);
}

}  // namespace
