// A model of the line printer: the translated bytes drive it as they would
// drive the printer, and it keeps every character struck on every sheet,
// so that the whole listing is known before the first page is drawn.
//
//   newline          the next line, column 0
//   carriage return  column 0 of the same line; what follows is struck
//                    over what is there
//   backspace        one column back, never below 0
//   form feed        a new sheet; one before anything was printed makes
//                    none, and a sheet left blank between two form feeds
//                    stays blank
//   vertical tab     the next line, same column
//   other controls   nothing
//   other bytes      one character each, of one column: ASCII, UTF-8 where
//                    the bytes form it, code page 1252 otherwise
//
// A sheet here is a form, the page between two form feeds, however long;
// the PDF lays a long form over as many sheets of paper as it needs.
#ifndef KAZ_PDF_PRINTER_H
#define KAZ_PDF_PRINTER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "pdf/glyphs.h"

namespace kaz {

// A run of characters struck at consecutive columns of one line.  Its
// glyphs lie in the printer's glyph store; a space among them is a column
// without ink.
struct strike_run {
    std::uint32_t form;    // the form (sheet between form feeds)
    std::uint32_t line;    // the line of the form, from 0
    std::uint32_t column;  // the column of the first glyph, from 0
    std::uint32_t length;  // glyphs
    std::uint64_t glyphs;  // where they start in the glyph store
};

// A character that the fonts lack, struck as MISSING_GLYPH: kept for the
// text layer.
struct foreign_character {
    std::uint64_t glyph;  // its place in the glyph store
    char32_t code_point;
};

// Glyphs are stored in chunks that never move, so that a long listing does
// not need one huge block, nor a copy of it when the store grows.
constexpr std::size_t GLYPH_CHUNK_BITS = 22;
constexpr std::size_t GLYPH_CHUNK = std::size_t{1} << GLYPH_CHUNK_BITS;

// Spaces between two characters of a line up to this many are kept in the
// run as space glyphs; more start a new run at the column after them, so
// that wide gaps cost nothing.
constexpr std::uint32_t SPACES_KEPT_IN_A_RUN = 8;

struct printer {
    // ---- What was struck ----
    std::vector<std::unique_ptr<unsigned char[]>> glyph_chunks;
    std::uint64_t glyph_count = 0;
    std::vector<strike_run> runs;       // in the order struck; forms and
                                        // lines never go back
    std::vector<foreign_character> foreign;
    std::vector<std::uint32_t> form_lines;  // for each form: its last
                                            // line with ink, plus 1; 0 for
                                            // a blank form
    std::uint32_t widest = 0;  // columns up to the last one with ink

    // ---- Where the printer stands ----
    std::uint32_t form = 0;
    std::uint32_t line = 0;
    std::uint32_t column = 0;
    bool run_open = false;            // the last run continues at column
    std::uint32_t spaces_pending = 0;  // spaces since the last character
    bool fresh_sheet = true;          // a form feed now makes no new sheet:
                                      // nothing has been printed since the
                                      // start of the input or of a file
    utf8_reader utf8 = {};
};

// Drives the printer with size translated bytes.
void print_bytes(printer& device, const unsigned char* bytes, std::size_t size);

// The end of one input file: its unfinished characters are printed.
void end_printed_file(printer& device);

// The start of the next input file, on a new sheet unless the printer
// stands at the top of an empty one.
void start_printed_file(printer& device);

// The glyph at a place of the glyph store.
inline unsigned char glyph_at(const printer& device, std::uint64_t place) {
    return device.glyph_chunks[place >> GLYPH_CHUNK_BITS][place & (GLYPH_CHUNK - 1)];
}

// The forms to print: a last form that nothing was printed on (after a
// final form feed) is left out, but one form always stays.
std::size_t forms_to_print(const printer& device);

// The lines of the longest form to print, up to its last line with ink.
std::uint32_t longest_form(const printer& device);

}  // namespace kaz

#endif
