/*
 * Maps the bytes 0x80 to 0x9f of code page 1252 to code points and back through one table that
 * serves both directions; every other byte below 0x100 stands for itself.
 */
#include "layout/characters.h"

namespace kaz {

namespace {

// Code page 1252 from 0x80 to 0x9f; 0 where it defines nothing.
constexpr char32_t HIGH_CONTROLS_1252[32] = {
    0x20ac, 0,      0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017d, 0,      0,      0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0,      0x017e, 0x0178,
};

}  // namespace

char32_t code_page_1252(unsigned char byte) {
    if (byte < 0x80 || byte >= 0xa0) return byte;
    char32_t code_point = HIGH_CONTROLS_1252[byte - 0x80];
    return code_point != 0 ? code_point : REPLACEMENT_CHARACTER;
}

unsigned char code_page_1252_byte(char32_t code_point) {
    if (code_point < 0x80 || (code_point >= 0xa0 && code_point <= 0xff)) return static_cast<unsigned char>(code_point);
    for (unsigned i = 0; i < 32; ++i) {
        // The 32 entries are searched in turn; the table's zeros never match, because code point 0
        // has already returned above.
        if (HIGH_CONTROLS_1252[i] == code_point) return static_cast<unsigned char>(0x80 + i);
    }
    return 0;
}

}  // namespace kaz
