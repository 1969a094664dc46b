// The line printer model and the page geometry of kazpdf.
#include "pdf/geometry.h"
#include "pdf/glyphs.h"
#include "pdf/printer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

using kaz::printer;

// What the printer struck, cell by cell: (form, line, column) to the glyphs
// struck there, in order.
using cells = std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, std::string>;

cells struck(const printer& device) {
    cells result;
    for (const kaz::strike_run& run : device.runs) {
        for (std::uint32_t i = 0; i < run.length; ++i) {
            unsigned char glyph = kaz::glyph_at(device, run.glyphs + i);
            if (glyph != ' ') result[{run.form, run.line, run.column + i}] += static_cast<char>(glyph);
        }
    }
    return result;
}

// Prints bytes (in pieces of piece bytes, so that a character may be split
// between them) and returns the printer.
printer print(const std::string& bytes, std::size_t piece = 1 << 20) {
    printer device;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        std::size_t size = bytes.size() - at < piece ? bytes.size() - at : piece;
        kaz::print_bytes(device, reinterpret_cast<const unsigned char*>(bytes.data()) + at, size);
    }
    kaz::end_printed_file(device);
    return device;
}

TEST(Printer, MovesAsALinePrinter) {
    struct row {
        const char* name;
        std::string bytes;
        cells expected;
        std::vector<std::uint32_t> form_lines;
    };
    const row rows[] = {
        {"newline_goes_to_column_0_of_the_next_line", "AB\nC", {{{0, 0, 0}, "A"}, {{0, 0, 1}, "B"}, {{0, 1, 0}, "C"}}, {2}},
        {"carriage_return_strikes_over", "AB\r_X", {{{0, 0, 0}, "A_"}, {{0, 0, 1}, "BX"}}, {1}},
        {"backspace_one_column_back", "A\b_", {{{0, 0, 0}, "A_"}}, {1}},
        {"backspace_stops_at_column_0", "\b\bA", {{{0, 0, 0}, "A"}}, {1}},
        {"vertical_tab_keeps_the_column", "AB\vC", {{{0, 0, 0}, "A"}, {{0, 0, 1}, "B"}, {{0, 1, 2}, "C"}}, {2}},
        {"space_moves_without_ink", "A B", {{{0, 0, 0}, "A"}, {{0, 0, 2}, "B"}}, {1}},
        {"space_over_a_character_leaves_it", "AB\r  ", {{{0, 0, 0}, "A"}, {{0, 0, 1}, "B"}}, {1}},
        {"other_controls_print_nothing", "A\x01\x07\x1b\x7f" "B", {{{0, 0, 0}, "A"}, {{0, 0, 1}, "B"}}, {1}},
        {"form_feed_starts_a_form", "A\n\fB", {{{0, 0, 0}, "A"}, {{1, 0, 0}, "B"}}, {1, 1}},
        {"form_feed_before_anything_makes_no_sheet", "\fA", {{{0, 0, 0}, "A"}}, {1}},
        {"newlines_then_form_feed_make_no_sheet", "\n\n\fA", {{{0, 0, 0}, "A"}}, {1}},
        {"blank_form_between_two_form_feeds_stays", "A\f\fB", {{{0, 0, 0}, "A"}, {{2, 0, 0}, "B"}}, {1, 0, 1}},
        {"second_form_feed_at_the_start_ejects", "\f\fA", {{{1, 0, 0}, "A"}}, {0, 1}},
        {"lines_after_the_last_ink_do_not_count", "A\n\n\n", {{{0, 0, 0}, "A"}}, {1}},
        {"wide_gap_in_a_line", "A" + std::string(30, ' ') + "B", {{{0, 0, 0}, "A"}, {{0, 0, 31}, "B"}}, {1}},
    };
    for (const row& r : rows) {
        printer device = print(r.bytes);
        EXPECT_EQ(struck(device), r.expected) << r.name;
        EXPECT_EQ(device.form_lines, r.form_lines) << r.name;
    }
}

TEST(Printer, WidestCountsColumnsUpToTheLastInk) {
    printer device = print("ABC   \nABCDE" + std::string(40, ' ') + "\n");
    EXPECT_EQ(device.widest, 5u);
}

TEST(Printer, LastBlankFormIsNotPrinted) {
    EXPECT_EQ(kaz::forms_to_print(print("A\f")), 1u);
    EXPECT_EQ(kaz::forms_to_print(print("A\f\fB\f\n")), 3u);
    EXPECT_EQ(kaz::forms_to_print(print("")), 1u);
}

TEST(Printer, EachFileStartsOnANewSheet) {
    printer device;
    auto feed = [&device](const std::string& bytes) {
        kaz::start_printed_file(device);
        kaz::print_bytes(device, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        kaz::end_printed_file(device);
    };
    feed("\fONE\n");      // a file that begins with a new page
    feed("TWO\n\f\n");    // one that ends with a new page
    feed("\fTHREE\n");    // the new page of the one before is its first
    EXPECT_EQ(struck(device), (cells{{{0, 0, 0}, "O"}, {{0, 0, 1}, "N"}, {{0, 0, 2}, "E"},
                                     {{1, 0, 0}, "T"}, {{1, 0, 1}, "W"}, {{1, 0, 2}, "O"},
                                     {{2, 0, 0}, "T"}, {{2, 0, 1}, "H"}, {{2, 0, 2}, "R"}, {{2, 0, 3}, "E"},
                                     {{2, 0, 4}, "E"}}));
}

TEST(Printer, ReadsUtf8AndElseCodePage1252WhereverPiecesEnd) {
    // é in UTF-8, then a lone 0xe9 (code page 1252's é), the euro sign in
    // both, a three-byte sequence cut short, and after a space a Greek
    // alpha, which the fonts lack.
    const std::string bytes = "\xc3\xa9\xe9\xe2\x82\xac\x80\xe2\x82Z \xce\xb1";
    for (std::size_t piece : {1, 2, 3, 100}) {
        printer device = print(bytes, piece);
        cells expected = {{{0, 0, 0}, "\xe9"}, {{0, 0, 1}, "\xe9"}, {{0, 0, 2}, "\x80"}, {{0, 0, 3}, "\x80"},
                          {{0, 0, 4}, "\xe2"}, {{0, 0, 5}, "\x82"}, {{0, 0, 6}, "Z"},
                          {{0, 0, 8}, std::string(1, static_cast<char>(kaz::MISSING_GLYPH))}};
        EXPECT_EQ(struck(device), expected) << "pieces of " << piece;
        // The alpha is kept beside its own glyph.
        ASSERT_EQ(device.foreign.size(), 1u);
        EXPECT_EQ(device.foreign[0].code_point, U'\u03b1');
        EXPECT_EQ(kaz::glyph_at(device, device.foreign[0].glyph), kaz::MISSING_GLYPH);
    }
}

TEST(Printer, BytesThatAreNoCharacter) {
    // Code page 1252 leaves 0x81 undefined: a replacement.  A C1 control
    // in UTF-8 prints nothing.  A sequence cut by a plain byte is read as
    // code page 1252.
    printer device = print("\x81" "\xc2\x85" "\xc3" "A");
    cells expected = {{{0, 0, 0}, std::string(1, static_cast<char>(kaz::MISSING_GLYPH))},
                      {{0, 0, 1}, "\xc3"}, {{0, 0, 2}, "A"}};
    EXPECT_EQ(struck(device), expected);
    ASSERT_EQ(device.foreign.size(), 1u);
    EXPECT_EQ(device.foreign[0].code_point, kaz::REPLACEMENT_CHARACTER);
}

// ---------------------------------------------------------------------------
// Geometry.

kaz::paper_size paper(const char* name) {
    kaz::paper_size found{};
    EXPECT_TRUE(kaz::find_paper(name, found)) << name;
    return found;
}

TEST(Geometry, FindsPapersByName) {
    kaz::paper_size found{};
    EXPECT_TRUE(kaz::find_paper("A4", found));
    EXPECT_EQ(found.width, 595276);
    EXPECT_TRUE(kaz::find_paper("Letter", found));
    EXPECT_EQ(found.height, 792000);
    EXPECT_TRUE(kaz::find_paper("legal", found));
    EXPECT_EQ(found.height, 1008000);
    EXPECT_FALSE(kaz::find_paper("a3", found));
    EXPECT_FALSE(kaz::find_paper("", found));
}

TEST(Geometry, ChoosesTheOrientationOfTheLargerType) {
    using kaz::orientation;
    struct row {
        const char* name;
        const char* paper;
        orientation turn;
        std::uint32_t lines_asked, columns, longest;
        bool landscape;
        kaz::millipoints type_size;
        std::uint32_t lines;
    };
    // Type sizes by hand: a character is 0.6 of the type wide and a line
    // as high as it, within 24-point margins.  A4 landscape: 793.89 by
    // 547.276 points; portrait: 547.276 by 793.89; Letter landscape: 744 by
    // 564.
    const row rows[] = {
        // 132 columns, 66 lines: 547.276 / 66 = 8.292 points across the short side.
        {"printer_form_a4", "a4", orientation::best, 0, 132, 66, true, 8292, 66},
        // 90 lines still fit A4 landscape at 6 points (547.276 / 90 = 6.080),
        // but upright the type is larger: 547.276 / 79.2 = 6.910 across.
        {"ninety_lines_a4_landscape", "a4", orientation::landscape, 0, 132, 90, true, 6080, 90},
        {"ninety_lines_a4", "a4", orientation::best, 0, 132, 90, false, 6910, 90},
        // 69 lines: one sheet for the page.
        {"sixty_nine_lines", "letter", orientation::best, 0, 132, 69, true, 8173, 69},
        // 200 lines would need type of 2.7 points: sheets of 66 lines.
        {"two_hundred_lines", "a4", orientation::best, 0, 132, 200, true, 8292, 66},
        // 80 columns, 60 lines: portrait, 547.276 / 48 = 11.40 across.
        {"eighty_columns", "a4", orientation::best, 0, 80, 60, false, 11401, 60},
        // A short listing keeps the printer's 12-point type, upright.
        {"short_listing", "a4", orientation::best, 0, 20, 5, false, 12000, 5},
        // Asked for: portrait; and sheets of 100 lines, which fit larger
        // upright (6.910 points across) than sideways (5.472 down).
        {"portrait_asked", "a4", orientation::portrait, 0, 132, 66, false, 6910, 66},
        {"lines_asked", "a4", orientation::best, 100, 132, 66, false, 6910, 100},
        // So wide that the width alone makes the type small: the sheet still
        // holds the longest form, which is shorter than the printer's.
        {"very_wide", "a4", orientation::best, 0, 400, 40, true, 3307, 40},
    };
    for (const row& r : rows) {
        kaz::layout_request request{paper(r.paper), r.turn, r.lines_asked};
        kaz::page_layout layout = kaz::lay_out(request, r.columns, r.longest);
        EXPECT_EQ(layout.width > layout.height, r.landscape) << r.name;
        EXPECT_EQ(layout.type_size, r.type_size) << r.name;
        EXPECT_EQ(layout.lines, r.lines) << r.name;
        // Whatever was chosen fits: the widest line and the sheet's lines.
        EXPECT_LE(kaz::PAGE_MARGIN * 2 + r.columns * layout.type_size * 6 / 10, layout.width) << r.name;
        EXPECT_LE(kaz::PAGE_MARGIN * 2 + layout.lines * layout.type_size, layout.height) << r.name;
    }
}

}  // namespace
