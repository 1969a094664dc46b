#include "type/embedded_font.h"

#include <cstdio>

#include "pdf/deflate_stream.h"
#include "pdf/encoding.h"
#include "type/font_data.h"
#include "pdf/md5.h"

namespace kaz {

namespace {

glyph_code encode(void* state, char32_t character) {
    auto& type = *static_cast<embedded_font_state*>(state);
    std::uint16_t glyph = character < 128 ? type.ascii[character] : glyph_of(type.font, character);
    // A glyph without an advance would draw the next character over it.
    if (glyph != 0 && character >= 128 && advance_of(type.font, glyph) == 0) glyph = 0;
    if (glyph == 0) {
        type.used[type.replacement] = true;
        return glyph_code{type.replacement, true};
    }
    if (!type.used[glyph]) {
        type.used[glyph] = true;
        type.characters[glyph] = character;
    }
    return glyph_code{glyph, false};
}

// A length in font units as thousandths of an em, the unit of a PDF font.
long scaled(const truetype_font& font, long units) { return units * 1000 / font.units_per_em; }

// The map from glyphs to characters: every glyph drawn, the replacement as
// the character its glyph is.
std::string to_unicode(const embedded_font_state& type) {
    std::vector<std::pair<std::uint16_t, char32_t>> entries;
    for (std::size_t glyph = 1; glyph < type.used.size(); ++glyph) {
        if (!type.used[glyph]) continue;
        char32_t character = type.characters[glyph];
        if (character != 0) entries.emplace_back(static_cast<std::uint16_t>(glyph), character);
    }
    std::string cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // At most 100 entries to a block.
    for (std::size_t first = 0; first < entries.size(); first += 100) {
        std::size_t last = first + 100 < entries.size() ? first + 100 : entries.size();
        cmap += std::to_string(last - first) + " beginbfchar\n";
        for (std::size_t i = first; i < last; ++i) {
            char code[8];
            std::snprintf(code, sizeof code, "<%04X> ", entries[i].first);
            cmap += code;
            std::string unicode;
            append_utf16(unicode, {entries[i].second});
            // A text string's byte-order mark has no place in a CMap.
            cmap += "<" + unicode.substr(5) + "\n";
        }
        cmap += "endbfchar\n";
    }
    return cmap + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

// The widths of the glyphs held, from the font's metrics, in thousandths
// of an em: runs of glyphs of one width as "first last width".
std::string widths(const truetype_font& font, const std::vector<bool>& held) {
    std::string entries = "[";
    for (std::size_t glyph = 0; glyph < held.size();) {
        if (!held[glyph]) {
            ++glyph;
            continue;
        }
        long width = scaled(font, advance_of(font, static_cast<std::uint16_t>(glyph)));
        std::size_t last = glyph;
        while (last + 1 < held.size() && held[last + 1] &&
               scaled(font, advance_of(font, static_cast<std::uint16_t>(last + 1))) == width) {
            ++last;
        }
        entries += (entries.size() > 1 ? " " : "") + std::to_string(glyph) + ' ' + std::to_string(last) + ' ' +
                   std::to_string(width);
        glyph = last + 1;
    }
    return entries + "]";
}

// The CIDSet: a bit for each glyph, from the highest bit of the first
// byte, set for the glyphs the font program holds.
std::string cid_set(const std::vector<bool>& held) {
    std::string bits((held.size() + 7) / 8, '\0');
    for (std::size_t glyph = 0; glyph < held.size(); ++glyph) {
        if (held[glyph]) bits[glyph / 8] = static_cast<char>(bits[glyph / 8] | (0x80 >> (glyph % 8)));
    }
    return bits;
}

void write(void* state, pdf_file& file, std::uint64_t number) {
    auto& type = *static_cast<embedded_font_state*>(state);
    const truetype_font& font = type.font;
    std::vector<bool> held = type.used;
    std::string program = subset_truetype(font, held);
    // The subset's tag: six capital letters from the glyphs it holds, so
    // that the same glyphs give the same name.
    md5_state digest;
    md5_update(digest, program.data(), program.size());
    unsigned char sum[16];
    md5_finish(digest, sum);
    std::string base;
    for (int i = 0; i < 6; ++i) base += static_cast<char>('A' + sum[i] % 26);
    base += "+" + type.name;

    deflater stream;
    std::uint64_t program_object = reserve_object(file);
    begin_deflate_stream(stream, file, program_object, "/Length1 " + std::to_string(program.size()), 1);
    deflate_bytes(stream, program.data(), program.size());
    end_deflate_stream(stream);
    std::uint64_t map_object = reserve_object(file);
    std::string map = to_unicode(type);
    begin_deflate_stream(stream, file, map_object, "");
    deflate_bytes(stream, map.data(), map.size());
    end_deflate_stream(stream);
    std::uint64_t set_object = reserve_object(file);
    std::string set = cid_set(held);
    begin_deflate_stream(stream, file, set_object, "");
    deflate_bytes(stream, set.data(), set.size());
    end_deflate_stream(stream);
    release_deflater(stream);

    std::uint64_t descriptor = begin_new_object(file);
    put(file, "<< /Type /FontDescriptor /FontName /" + base + " /Flags 5 /FontBBox [" +
                  std::to_string(scaled(font, font.box[0])) + ' ' + std::to_string(scaled(font, font.box[1])) + ' ' +
                  std::to_string(scaled(font, font.box[2])) + ' ' + std::to_string(scaled(font, font.box[3])) +
                  "] /ItalicAngle 0 /Ascent " + std::to_string(scaled(font, font.ascent)) + " /Descent " +
                  std::to_string(scaled(font, font.descent)) + " /CapHeight " +
                  std::to_string(scaled(font, font.cap_height)) + " /StemV 80 /CIDSet " + reference(set_object) +
                  " /FontFile2 " + reference(program_object) + " >>\n");
    end_object(file);
    std::uint64_t descendant = begin_new_object(file);
    put(file, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + base +
                  " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
                  reference(descriptor) + " /DW " + std::to_string(scaled(font, font.advance)) + " /W " + widths(font, held) +
                  " /CIDToGIDMap /Identity >>\n");
    end_object(file);
    write_object(file, number,
                 "<< /Type /Font /Subtype /Type0 /BaseFont /" + base + " /Encoding /Identity-H /DescendantFonts [" +
                     reference(descendant) + "] /ToUnicode " + reference(map_object) + " >>");
}

}  // namespace

bool load_embedded_font(embedded_font_state& state, font_weight weight, std::string& error) {
    const unsigned char* data = weight == BOLD ? LIBERATION_MONO_BOLD : LIBERATION_MONO_REGULAR;
    std::size_t size = weight == BOLD ? LIBERATION_MONO_BOLD_SIZE : LIBERATION_MONO_REGULAR_SIZE;
    if (!read_truetype(data, size, state.font, error)) return false;
    state.name = state.font.postscript_name.empty() ? "LiberationMono" : state.font.postscript_name;
    state.used.assign(state.font.glyphs, false);
    state.characters.assign(state.font.glyphs, 0);
    for (char32_t c = 0; c < 128; ++c) state.ascii[c] = glyph_of(state.font, c);
    // The replacement is a question mark, framed so that it is not taken
    // for one; its map entry is the question mark it is.
    state.replacement = state.ascii[static_cast<unsigned char>('?')];
    state.replacement_framed = true;
    if (state.replacement == 0) {
        error = "the type has no question mark";
        return false;
    }
    state.characters[state.replacement] = '?';
    return true;
}

font_face embedded_font(embedded_font_state& state) {
    return font_face{state.name.c_str(), 2, state.replacement_framed, false, encode, write, &state};
}

}  // namespace kaz
