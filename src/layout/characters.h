// The characters of a printed page, as kazpdf's printer reads them.
//
// Bytes 32 to 126 are ASCII.  Other bytes are read as UTF-8 where they form
// valid UTF-8, and as Windows code page 1252 otherwise, a byte at a time.
// Each character that prints takes one column, and control characters
// none; which glyph draws a character is the fonts' business
// (pdf/fonts.h).  The page's tab stops count columns by the same rule
// (tabs.h).
#ifndef KAZ_LAYOUT_CHARACTERS_H
#define KAZ_LAYOUT_CHARACTERS_H

#include <cstddef>
#include <cstdint>

namespace kaz {

// Whether a character takes a column: every one but the control characters
// (C0, delete and C1).
inline bool takes_column(char32_t code_point) {
    return !(code_point < 0x20 || (code_point >= 0x7f && code_point < 0xa0));
}

// The code point of a byte of code page 1252, or REPLACEMENT_CHARACTER for
// the five bytes that the code page leaves undefined.
constexpr char32_t REPLACEMENT_CHARACTER = 0xfffd;
char32_t code_page_1252(unsigned char byte);

// The byte of code page 1252 that stands for a code point, or 0 when the
// code page has none (the code points 1 to 127 and 160 to 255 stand for
// themselves).
unsigned char code_page_1252_byte(char32_t code_point);

// Reads characters from bytes that arrive in pieces: bytes 0 to 127 stand
// for themselves, and a UTF-8 sequence may be split between pieces.
struct utf8_reader {
    unsigned char pending[4];  // the bytes of a sequence not yet complete
    unsigned count;            // how many
};

// Feeds one byte with the top bit set; calls take(code point) for each
// character it completes (none, one, or several when a sequence turns out
// invalid and its bytes are read one by one as code page 1252).  A byte
// below 128 ends any sequence: finish_utf8 comes before it.
template <typename TAKE>
void read_high_byte(utf8_reader& reader, unsigned char byte, TAKE take);

// Reads out the bytes of an unfinished sequence at the end of the input,
// one by one as code page 1252.
template <typename TAKE>
void finish_utf8(utf8_reader& reader, TAKE take);

// ---- The UTF-8 decoder ----

// The length of the sequence that a lead byte opens, or 0 for a byte that
// opens none.
inline unsigned utf8_length(unsigned char lead) {
    if (lead >= 0xc2 && lead <= 0xdf) return 2;
    if (lead >= 0xe0 && lead <= 0xef) return 3;
    if (lead >= 0xf0 && lead <= 0xf4) return 4;
    return 0;
}

// Whether byte may stand at place index (1 or more) of the sequence that
// lead opens: a continuation byte, and no overlong form, surrogate or code
// point beyond U+10FFFF.
inline bool utf8_continues(unsigned char lead, unsigned index, unsigned char byte) {
    if (byte < 0x80 || byte > 0xbf) return false;
    if (index != 1) return true;
    switch (lead) {
        case 0xe0: return byte >= 0xa0;
        case 0xed: return byte <= 0x9f;
        case 0xf0: return byte >= 0x90;
        case 0xf4: return byte <= 0x8f;
        default: return true;
    }
}

template <typename TAKE>
void finish_utf8(utf8_reader& reader, TAKE take) {
    for (unsigned i = 0; i < reader.count; ++i) take(code_page_1252(reader.pending[i]));
    reader.count = 0;
}

template <typename TAKE>
void read_high_byte(utf8_reader& reader, unsigned char byte, TAKE take) {
    if (reader.count == 0) {
        if (utf8_length(byte) == 0) {
            take(code_page_1252(byte));
        } else {
            reader.pending[reader.count++] = byte;
        }
        return;
    }
    unsigned char lead = reader.pending[0];
    if (!utf8_continues(lead, reader.count, byte)) {
        // Not UTF-8 after all: the lead is read as code page 1252, and the
        // bytes after it are read again, the new one last.
        unsigned char again[4];
        unsigned count = reader.count - 1;
        for (unsigned i = 0; i < count; ++i) again[i] = reader.pending[i + 1];
        again[count++] = byte;
        reader.count = 0;
        take(code_page_1252(lead));
        for (unsigned i = 0; i < count; ++i) read_high_byte(reader, again[i], take);
        return;
    }
    reader.pending[reader.count++] = byte;
    unsigned length = utf8_length(lead);
    if (reader.count < length) return;
    char32_t code_point = lead & (0x7f >> length);
    for (unsigned i = 1; i < length; ++i) code_point = code_point << 6 | (reader.pending[i] & 0x3f);
    reader.count = 0;
    take(code_point);
}

// The bytes of a text read as characters, the way the printer reads them:
// UTF-8 where valid, code page 1252 otherwise; take(code point) for each.
template <typename TAKE>
void read_characters(const unsigned char* bytes, std::size_t size, TAKE take) {
    utf8_reader reader = {};
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] < 0x80) {
            finish_utf8(reader, take);
            take(static_cast<char32_t>(bytes[i]));
        } else {
            read_high_byte(reader, bytes[i], take);
        }
    }
    finish_utf8(reader, take);
}

}  // namespace kaz

#endif
