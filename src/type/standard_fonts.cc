// The standard Courier fonts, unembedded, in WinAnsiEncoding.
#include "layout/characters.h"
#include "pdf/fonts.h"

namespace kaz {

namespace {

glyph_code encode_win_ansi(void*, char32_t character) {
    unsigned char byte = code_page_1252_byte(character);
    // Code page 1252 has no byte for the character, or the byte is one of
    // the five it leaves undefined: a question mark stands for it.
    if (byte == 0 || code_page_1252(byte) == REPLACEMENT_CHARACTER) return glyph_code{'?', true};
    return glyph_code{byte, false};
}

void write_regular(void*, pdf_file& file, std::uint64_t number) {
    write_object(file, number, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>");
}

void write_bold(void*, pdf_file& file, std::uint64_t number) {
    write_object(file, number, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier-Bold /Encoding /WinAnsiEncoding >>");
}

}  // namespace

font_face standard_courier(font_weight weight) {
    return font_face{weight == BOLD ? "Courier-Bold" : "Courier", 1, true, true, encode_win_ansi,
                     weight == BOLD ? write_bold : write_regular, nullptr};
}

}  // namespace kaz
