/*
 * Reads a TrueType font held in memory, answers which glyph draws a character and how far it
 * advances, and builds a subset that keeps only the glyphs asked for. read_truetype must run
 * first: it stores the data pointer, not a copy, and records the table places and header values
 * that glyph_of, advance_of and subset_truetype then only read, so the data must outlive the font.
 * Every read goes through u16, so bytes past the end read as zero rather than stopping.
 * subset_truetype keeps each glyph at its own id and empties the rest, so glyph ids used as codes
 * stay valid in the subset.
 */
#include "type/truetype.h"

#include <algorithm>
#include <cstring>

#include "pdf/big_endian.h"

namespace kaz {

namespace {

// Big-endian numbers, as TrueType stores them; 0 past the end of the data.
std::uint16_t u16(const truetype_font& font, std::size_t at) {
    // Testing at + 2 against size also covers a size of 0 or 1; a u32 read half past the end keeps
    // its high half and reads 0 in the low.
    if (at + 2 > font.size) return 0;
    return static_cast<std::uint16_t>(font.data[at] << 8 | font.data[at + 1]);
}
std::int16_t s16(const truetype_font& font, std::size_t at) {
    std::uint16_t value = u16(font, at);
    std::int16_t result;
    // memcpy carries the bits over unchanged, so 0xFFFF reads as -1 and 0x8000 as -32768, the
    // two's-complement values of TrueType's signed fields.
    std::memcpy(&result, &value, sizeof result);
    return result;
}
std::uint32_t u32(const truetype_font& font, std::size_t at) {
    return static_cast<std::uint32_t>(u16(font, at)) << 16 | u16(font, at + 2);
}

void put16(std::string& out, std::uint32_t value) { put_big_endian16(out, value); }
void put32(std::string& out, std::uint32_t value) { put_big_endian32(out, value); }
void set32(std::string& out, std::size_t at, std::uint32_t value) {
    // Overwrites four bytes already in out, high byte first, so out must already hold at + 4
    // bytes.
    for (int k = 0; k < 4; ++k) out[at + k] = static_cast<char>((value >> (24 - 8 * k)) & 0xff);
}

const truetype_table* find_table(const truetype_font& font, const char* tag) {
    for (const truetype_table& table : font.tables) {
        // Tags compare as four bytes, so "cvt " must be passed with its trailing space; the first
        // table with the tag wins.
        if (std::memcmp(table.tag, tag, 4) == 0) return &table;
    }
    return nullptr;
}

// The sum of the big-endian 32-bit words of bytes, padded with zeros.
std::uint32_t table_checksum(const std::string& bytes, std::size_t from, std::size_t size) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < size; i += 4) {
        std::uint32_t word = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            // Bytes past size count as zero, so a five-byte table sums as its first word plus its
            // fifth byte shifted into the high byte; the sum wraps modulo 2^32.
            word = word << 8 | (i + k < size ? static_cast<unsigned char>(bytes[from + i + k]) : 0u);
        }
        sum += word;
    }
    return sum;
}

// The PostScript name: name id 6, in the Windows Unicode or the Macintosh
// Roman record.
std::string read_postscript_name(const truetype_font& font) {
    const truetype_table* name = find_table(font, "name");
    if (name == nullptr) return "";
    // The name table holds a count at 2 and the start of its strings at 4, then 12-byte records
    // from 6: platform, encoding, language, name id, length and offset.
    std::size_t count = u16(font, name->offset + 2);
    std::size_t strings = name->offset + u16(font, name->offset + 4);
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t record = name->offset + 6 + 12 * i;
        std::uint16_t platform = u16(font, record);
        std::uint16_t id = u16(font, record + 6);
        std::uint16_t length = u16(font, record + 8);
        std::size_t at = strings + u16(font, record + 10);
        if (id != 6 || at + length > font.size) continue;
        std::string text;
        if (platform == 3) {
            // Windows strings are UTF-16BE; each code unit is cut to its low seven bits, which
            // leaves an ASCII name as it is.
            for (std::size_t k = 0; k + 1 < length; k += 2) text += static_cast<char>(u16(font, at + k) & 0x7f);
        } else if (platform == 1) {
            text.assign(reinterpret_cast<const char*>(font.data + at), length);
        } else {
            continue;
        }
        // The first id-6 record on platform 3 or 1 wins; records on other platforms, or with
        // strings past the data, are passed over.
        return text;
    }
    return "";
}

// The cmap subtable that maps Unicode: format 12 (every plane) where there
// is one, else format 4 (the basic plane).
void choose_cmap(truetype_font& font) {
    const truetype_table* cmap = find_table(font, "cmap");
    if (cmap == nullptr) return;
    std::size_t count = u16(font, cmap->offset + 2);
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t record = cmap->offset + 4 + 8 * i;
        std::uint16_t platform = u16(font, record);
        std::uint16_t encoding = u16(font, record + 2);
        // Encoding records are 8 bytes from 4, and the subtable offset counts from the cmap
        // table's start; the subtable's first field is its format.
        std::uint32_t at = cmap->offset + u32(font, record + 4);
        std::uint16_t format = u16(font, at);
        // Platform 0 counts under any encoding; Windows counts only under encodings 1 and 10.
        bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        if (!unicode || (format != 4 && format != 12)) continue;
        // Once a format 12 subtable is chosen it stays; until then each usable record replaces the
        // last, so of several format 4 subtables the last is kept.
        if (font.cmap_format == 12) continue;
        font.cmap = at;
        font.cmap_format = format;
    }
}

// The glyph's bytes in glyf: where they start, and how many.
void glyph_extent(const truetype_font& font, std::uint16_t glyph, std::uint32_t& start, std::uint32_t& size) {
    const truetype_table* loca = find_table(font, "loca");
    std::uint32_t from;
    std::uint32_t to;
    if (font.long_offsets) {
        from = u32(font, loca->offset + 4u * glyph);
        to = u32(font, loca->offset + 4u * glyph + 4);
    } else {
        // Short loca entries hold half the offset, so an entry of 0x0010 means byte 32 of glyf.
        from = 2u * u16(font, loca->offset + 2u * glyph);
        to = 2u * u16(font, loca->offset + 2u * glyph + 2);
    }
    start = from;
    // A glyph whose next offset is not larger has no outline and gets size 0.
    size = to > from ? to - from : 0;
}

// Marks the glyphs that the composite glyphs among used are made of.
void mark_components(const truetype_font& font, std::vector<bool>& used) {
    const truetype_table* glyf = find_table(font, "glyf");
    bool added = true;
    // Passes repeat until one adds nothing, because a component whose id is below its composite's
    // is only seen on the next pass, and it may be composite itself.
    while (added) {
        added = false;
        for (std::uint16_t glyph = 0; glyph < font.glyphs; ++glyph) {
            if (!used[glyph]) continue;
            std::uint32_t start;
            std::uint32_t size;
            glyph_extent(font, glyph, start, size);
            // A negative contour count marks a composite; the components start after the 10-byte
            // glyph header.
            if (size < 10 || s16(font, glyf->offset + start) >= 0) continue;
            // A composite glyph: its components, until the last.
            std::size_t at = glyf->offset + start + 10;
            for (;;) {
                std::uint16_t flags = u16(font, at);
                std::uint16_t component = u16(font, at + 2);
                if (component < font.glyphs && !used[component]) {
                    used[component] = true;
                    added = true;
                }
                // After flags and glyph id come two arguments of two bytes, or of four with flag
                // 0x0001, then an optional transform: one scale (0x0008), x and y scales (0x0040)
                // or a two-by-two matrix (0x0080), at two bytes a number.
                at += 4 + ((flags & 0x0001) ? 4 : 2);
                if (flags & 0x0008) {
                    at += 2;
                } else if (flags & 0x0040) {
                    at += 4;
                } else if (flags & 0x0080) {
                    at += 8;
                }
                // Flag 0x0020 means another component follows.
                if (!(flags & 0x0020) || at >= font.size) break;
            }
        }
    }
}

}  // namespace

bool read_truetype(const unsigned char* data, std::size_t size, truetype_font& font, std::string& error) {
    // Resetting first leaves no tables from an earlier font when this read fails part way.
    font = truetype_font{};
    font.data = data;
    font.size = size;
    std::uint32_t version = u32(font, 0);
    if (size < 12 || (version != 0x00010000 && version != 0x74727565)) {
        error = "not a TrueType font";
        return false;
    }
    std::size_t count = u16(font, 4);
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t record = 12 + 16 * i;
        truetype_table table{};
        std::memcpy(table.tag, data + record, 4);
        table.offset = u32(font, record + 8);
        table.length = u32(font, record + 12);
        // The sum is taken in 64 bits so that a huge offset plus length cannot wrap past the test.
        if (static_cast<std::uint64_t>(table.offset) + table.length > size) {
            error = std::string("table ") + table.tag + " runs past the end of the file";
            return false;
        }
        font.tables.push_back(table);
    }
    for (const char* tag : {"head", "hhea", "hmtx", "loca", "glyf", "maxp", "cmap"}) {
        if (find_table(font, tag) == nullptr) {
            error = std::string("no ") + tag + " table";
            return false;
        }
    }
    const truetype_table* head = find_table(font, "head");
    // head gives units per em at 18, the box from 36 as xMin, yMin, xMax, yMax, and the loca
    // format at 50, where 1 means 32-bit offsets.
    font.units_per_em = u16(font, head->offset + 18);
    for (int k = 0; k < 4; ++k) font.box[k] = s16(font, head->offset + 36 + 2 * k);
    font.long_offsets = s16(font, head->offset + 50) == 1;
    font.glyphs = u16(font, find_table(font, "maxp")->offset + 4);
    const truetype_table* hhea = find_table(font, "hhea");
    font.ascent = s16(font, hhea->offset + 4);
    font.descent = s16(font, hhea->offset + 6);
    // The ascent stands in for the cap height unless an OS/2 table of version 2 or later holds the
    // field at 88.
    font.cap_height = font.ascent;
    const truetype_table* os2 = find_table(font, "OS/2");
    if (os2 != nullptr && u16(font, os2->offset) >= 2 && os2->length >= 90) font.cap_height = s16(font, os2->offset + 88);
    // Glyph 0's advance, the first in hmtx, is kept as the font's default width.
    font.advance = u16(font, find_table(font, "hmtx")->offset);
    font.horizontal_metrics = u16(font, hhea->offset + 34);
    font.postscript_name = read_postscript_name(font);
    choose_cmap(font);
    // A zero units per em is refused because the embedded font divides by it when scaling.
    if (font.cmap == 0 || font.units_per_em == 0 || font.glyphs == 0) {
        error = "no Unicode cmap";
        return false;
    }
    return true;
}

std::uint16_t glyph_of(const truetype_font& font, char32_t character) {
    std::uint32_t at = font.cmap;
    if (font.cmap_format == 12) {
        // Groups are 12 bytes from 16, sorted, each a range with its first glyph: for 0x41 to 0x5A
        // from glyph 36, 0x43 gets 38.
        std::uint32_t groups = u32(font, at + 12);
        std::uint32_t low = 0;
        std::uint32_t high = groups;
        while (low < high) {
            std::uint32_t middle = (low + high) / 2;
            std::size_t group = at + 16 + 12u * middle;
            std::uint32_t first = u32(font, group);
            std::uint32_t last = u32(font, group + 4);
            if (character < first) {
                high = middle;
            } else if (character > last) {
                low = middle + 1;
            } else {
                std::uint32_t glyph = u32(font, group + 8) + (character - first);
                // An id at or past the glyph count reads as 0, the missing glyph.
                return glyph < font.glyphs ? static_cast<std::uint16_t>(glyph) : 0;
            }
        }
        return 0;
    }
    if (character > 0xffff) return 0;
    // End codes start at 14, then a two-byte pad, then start codes, deltas and range offsets, each
    // array segments long.
    std::size_t segments = u16(font, at + 6) / 2;
    std::size_t ends = at + 14;
    std::size_t starts = ends + 2 * segments + 2;
    std::size_t deltas = starts + 2 * segments;
    std::size_t offsets = deltas + 2 * segments;
    for (std::size_t i = 0; i < segments; ++i) {
        // End codes ascend, so the first segment ending at or past the character is the only one
        // that can hold it.
        if (character > u16(font, ends + 2 * i)) continue;
        std::uint16_t start = u16(font, starts + 2 * i);
        if (character < start) return 0;
        std::uint16_t delta = u16(font, deltas + 2 * i);
        std::uint16_t offset = u16(font, offsets + 2 * i);
        std::uint16_t glyph;
        if (offset == 0) {
            // The delta adds modulo 65536: character 0x41 with delta 0xFFE3 gives glyph 0x0024.
            glyph = static_cast<std::uint16_t>(character + delta);
        } else {
            // A range offset counts bytes from its own place in the array to the id for the
            // segment's start.
            std::size_t place = offsets + 2 * i + offset + 2 * (character - start);
            glyph = u16(font, place);
            if (glyph != 0) glyph = static_cast<std::uint16_t>(glyph + delta);
        }
        return glyph < font.glyphs ? glyph : 0;
    }
    return 0;
}

std::uint16_t advance_of(const truetype_font& font, std::uint16_t glyph) {
    if (font.horizontal_metrics == 0) return font.advance;
    // Glyphs past the last four-byte metric share its advance.
    std::uint16_t metric = glyph < font.horizontal_metrics ? glyph : static_cast<std::uint16_t>(font.horizontal_metrics - 1);
    return u16(font, find_table(font, "hmtx")->offset + 4u * metric);
}

std::string subset_truetype(const truetype_font& font, std::vector<bool>& used) {
    // The caller's used is grown to the glyph count and ends up listing every glyph kept, glyph 0
    // and components included, for the caller's widths and CIDSet.
    used.resize(font.glyphs, false);
    if (!used.empty()) used[0] = true;
    mark_components(font, used);

    // The new glyf and loca: each glyph used where it was, the others empty.
    const truetype_table* glyf = find_table(font, "glyf");
    std::string new_glyf;
    std::string new_loca;
    for (std::uint16_t glyph = 0; glyph < font.glyphs; ++glyph) {
        // Each glyph gets a loca entry so ids stay put; an unused glyph's entry equals the next
        // one, an empty glyph.
        put32(new_loca, static_cast<std::uint32_t>(new_glyf.size()));
        if (!used[glyph]) continue;
        std::uint32_t start;
        std::uint32_t size;
        glyph_extent(font, glyph, start, size);
        // A glyph whose bytes would run past glyf is left empty.
        if (static_cast<std::uint64_t>(start) + size > glyf->length) continue;
        new_glyf.append(reinterpret_cast<const char*>(font.data + glyf->offset + start), size);
        while (new_glyf.size() % 4 != 0) new_glyf += '\0';
    }
    put32(new_loca, static_cast<std::uint32_t>(new_glyf.size()));

    // The tables, in the order of their tags.
    struct table_bytes {
        const char* tag;
        std::string bytes;
    };
    std::vector<table_bytes> tables;
    // The tags run in ascending byte order; cmap, name and any table not listed are not carried
    // over, and absent optional ones are skipped.
    for (const char* tag : {"cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "prep"}) {
        std::string bytes;
        if (std::strcmp(tag, "glyf") == 0) {
            bytes = new_glyf;
        } else if (std::strcmp(tag, "loca") == 0) {
            bytes = new_loca;
        } else if (const truetype_table* table = find_table(font, tag)) {
            bytes.assign(reinterpret_cast<const char*>(font.data + table->offset), table->length);
        } else {
            continue;
        }
        // checkSumAdjustment is zeroed before head's own checksum is taken, as the final sum
        // needs; the loca format becomes 1 because the new loca always has 32-bit entries.
        if (std::strcmp(tag, "head") == 0 && bytes.size() >= 54) {
            set32(bytes, 8, 0);  // checkSumAdjustment, set below
            bytes[50] = 0;        // indexToLocFormat: long offsets
            bytes[51] = 1;
        }
        tables.push_back(table_bytes{tag, bytes});
    }

    // The offset table and the table directory, then the tables, each on
    // a four-byte boundary.
    std::string out;
    std::size_t count = tables.size();
    std::uint16_t power = 1;
    std::uint16_t log = 0;
    // The largest power of two not above count: for nine tables it is 8 with log 3, so searchRange
    // is 128 and rangeShift 144 - 128 = 16.
    while (power * 2 <= count) {
        power = static_cast<std::uint16_t>(power * 2);
        ++log;
    }
    put32(out, 0x00010000);
    put16(out, static_cast<std::uint32_t>(count));
    put16(out, power * 16u);
    put16(out, log);
    put16(out, static_cast<std::uint32_t>(count * 16 - power * 16u));
    // Tables begin after the 12-byte header and 16 bytes per directory record, each rounded up to
    // four bytes.
    std::size_t offset = 12 + 16 * count;
    std::size_t head_at = 0;
    for (const table_bytes& table : tables) {
        out.append(table.tag, 4);
        put32(out, table_checksum(table.bytes, 0, table.bytes.size()));
        put32(out, static_cast<std::uint32_t>(offset));
        put32(out, static_cast<std::uint32_t>(table.bytes.size()));
        // head_at stays 0 only without a head table, as no table starts at offset 0.
        if (std::strcmp(table.tag, "head") == 0) head_at = offset;
        offset += (table.bytes.size() + 3) / 4 * 4;
    }
    for (const table_bytes& table : tables) {
        out += table.bytes;
        while (out.size() % 4 != 0) out += '\0';
    }
    // The whole file sums to 0xB1B0AFBA, through head's adjustment.
    if (head_at != 0) set32(out, head_at + 8, 0xB1B0AFBAu - table_checksum(out, 0, out.size()));
    return out;
}

}  // namespace kaz
