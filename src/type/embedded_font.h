// The type embedded in archival PDFs: Liberation Mono, regular and bold,
// with Courier's advance of 0.6 em, compiled into kazpdf.  It is written as
// a CID-keyed font (Type0, CIDFontType2, Identity-H) whose codes are the
// glyph ids of the font, with only the glyphs the document used embedded,
// their widths from the font's own metrics, a CIDSet that lists them, and a
// ToUnicode map that gives every glyph drawn its character back.
//
// Every character takes one column of the page, so a character that the
// type lacks, or draws with no advance of its own (a combining accent, a
// zero-width mark), is drawn as the type's replacement: a question mark,
// framed, whose text is the character itself (the text layer's actual
// text).  The question mark's own map entry stays U+003F, so that a real
// question mark is found as one.
#ifndef KAZ_TYPE_EMBEDDED_FONT_H
#define KAZ_TYPE_EMBEDDED_FONT_H

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/fonts.h"
#include "type/truetype.h"

namespace kaz {

struct embedded_font_state {
    truetype_font font;
    std::vector<bool> used;                // glyphs drawn
    std::vector<char32_t> characters;      // the character each glyph drawn
                                           // stands for (0: none yet)
    std::uint16_t ascii[128] = {};         // the glyphs of ASCII, looked up
                                           // once
    std::uint16_t replacement = 0;         // drawn for a character the
                                           // type lacks, or draws with no
                                           // advance
    bool replacement_framed = false;       // the replacement is a question
                                           // mark, framed so that it shows
    std::string name;                      // "LiberationMono-Bold", ...
};

// Reads the compiled-in type of a weight into state.  Returns false, with
// a reason in error, when the type is not usable.
bool load_embedded_font(embedded_font_state& state, font_weight weight, std::string& error);

// The font face of a loaded type; state must outlive it.
font_face embedded_font(embedded_font_state& state);

}  // namespace kaz

#endif
