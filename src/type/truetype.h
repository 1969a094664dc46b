// TrueType fonts: the tables a PDF needs read from a font file, its
// characters mapped to glyphs, and a subset written that keeps only the
// glyphs a document used (at their own glyph ids, so that the text keeps
// its codes and no table of codes is needed).
#ifndef KAZ_TYPE_TRUETYPE_H
#define KAZ_TYPE_TRUETYPE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kaz {

// A table of the font file.
struct truetype_table {
    char tag[5];
    std::uint32_t offset;
    std::uint32_t length;
};

// What the writer needs of a font, read from its file (which it does not
// copy: the bytes must outlive it).
struct truetype_font {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    std::vector<truetype_table> tables;
    std::uint16_t units_per_em = 0;
    std::uint16_t glyphs = 0;
    bool long_offsets = false;         // loca's format
    std::int16_t box[4] = {0, 0, 0, 0};  // xMin, yMin, xMax, yMax
    std::int16_t ascent = 0;           // of hhea
    std::int16_t descent = 0;
    std::int16_t cap_height = 0;       // of OS/2, or the ascent
    std::uint16_t advance = 0;         // of glyph 0, in font units
    std::uint16_t horizontal_metrics = 0;  // hhea's count of hmtx's
                                       // advances; the glyphs after the
                                       // last have its advance
    std::string postscript_name;       // of the name table
    std::uint32_t cmap = 0;            // offset of the cmap subtable used
    std::uint16_t cmap_format = 0;     // 4 or 12
};

// Reads a font from size bytes.  Returns false, with a reason in error,
// for a file that is no TrueType font, or lacks a table or a Unicode cmap.
bool read_truetype(const unsigned char* data, std::size_t size, truetype_font& font, std::string& error);

// The glyph of a character, or 0 (the missing glyph) when the font has
// none.
std::uint16_t glyph_of(const truetype_font& font, char32_t character);

// The advance of a glyph, in font units, from hmtx.
std::uint16_t advance_of(const truetype_font& font, std::uint16_t glyph);

// Writes a font file that holds the glyphs marked in used (and the glyphs
// their composite glyphs are made of, and glyph 0), at their own ids, with
// the tables a PDF's embedded TrueType needs: cvt, fpgm, glyf, head, hhea,
// hmtx, loca, maxp, prep.  used comes back with every glyph the file holds
// marked, font.glyphs of them.
std::string subset_truetype(const truetype_font& font, std::vector<bool>& used);

}  // namespace kaz

#endif
