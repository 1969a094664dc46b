// The fonts room of the PDF writer: the fonts that a document's text is
// drawn in, each registered once under a resource name, and written once,
// at the document's end, if anything was drawn in it (a font that embeds
// its glyphs must know which ones the document used).  A font is a table of functions: another font
// is another file that fills one in, and the painter and the document do
// not change.
#ifndef KAZ_PDF_FONTS_H
#define KAZ_PDF_FONTS_H

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/objects.h"

namespace kaz {

// The glyph that draws a character: its code in the font's encoding, and
// whether the font lacks the character (then the code is the font's
// replacement glyph, and the character itself goes into the text layer).
struct glyph_code {
    std::uint32_t code;
    bool missing;
};

// A font.  Its functions take its own state.
struct font_face {
    const char* name;                    // for messages and tests
    unsigned code_bytes;                 // bytes of each code: 1 or 2
    bool frames_replacements;            // a missing character is drawn
                                         // framed, so that it shows
    bool ascii_as_is;                    // printable ASCII is its own
                                         // one-byte code (no need to ask)
    glyph_code (*encode)(void* state, char32_t character);
    // Writes the font's objects, the font dictionary as object number.
    void (*write)(void* state, pdf_file& file, std::uint64_t number);
    void* state;
};

// A registered font: the font, its resource name and its object number.
struct registered_font {
    font_face face;
    std::string resource;                // "F1", "F2", ...
    bool used = false;                   // something was drawn in it
    std::uint64_t object = 0;            // given when it is written
};

// The fonts of a document, in the order registered.
struct font_registry {
    std::vector<registered_font> fonts;
};

// Registers a font; returns its index.
std::size_t register_font(font_registry& registry, const font_face& face);

// Notes that something is drawn in a font.
inline void use_font(font_registry& registry, std::size_t index) { registry.fonts[index].used = true; }

// Writes every font that something was drawn in.
void write_fonts(font_registry& registry, pdf_file& file);

// The resources' font dictionary, of the fonts written: "/Font << /F1 4 0
// R ... >>", or nothing when none was.
std::string font_resources(const font_registry& registry);

// The weights the text is drawn in: regular, and bold for a character
// struck twice.
enum font_weight { REGULAR, BOLD, WEIGHTS };

// The standard Courier and Courier-Bold fonts, which every PDF reader has
// and no file needs to carry, in WinAnsiEncoding (code page 1252): a
// character outside it is missing, drawn as a framed question mark.
font_face standard_courier(font_weight weight);

}  // namespace kaz

#endif
