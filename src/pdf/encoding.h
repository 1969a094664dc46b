// How values are spelled in a PDF: lengths in points, literal strings,
// text strings, and dates.
#ifndef KAZ_PDF_ENCODING_H
#define KAZ_PDF_ENCODING_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "printer/geometry.h"

namespace kaz {

// A length in points, with up to three decimals and no trailing zeros.
std::string points(millipoints value);

// Appends bytes as a PDF literal string: "(" ... ")", with "(", ")" and
// "\" escaped, and every byte outside 32 to 126 as an octal escape.
void append_literal(std::string& out, const unsigned char* bytes, std::size_t size);

// Appends bytes as a PDF literal string of the bytes themselves, for text
// of two-byte codes in a compressed stream: only "(", ")" and "\" are
// escaped, and the carriage return, which a reader would take for a line
// end.
void append_raw_literal(std::string& out, const unsigned char* bytes, std::size_t size);

// Appends code points as UTF-16BE with its byte-order mark, in hexadecimal:
// a text string for any character, a surrogate pair beyond U+FFFF.
void append_utf16(std::string& out, const std::vector<char32_t>& code_points);

// Appends a code point as UTF-8.
void append_utf8(std::string& out, char32_t code_point);

// A text string (document information, marked content) for bytes of a
// name: read as UTF-8 where valid and code page 1252 otherwise, as the
// printer reads them; plain ASCII as a literal, anything else in UTF-16BE.
std::string text_string(const std::string& bytes);

// The civil date and time of a count of seconds since 1970-01-01 in
// universal time (proleptic Gregorian).
struct civil_time {
    std::int64_t year, month, day, hour, minute, second;
};
civil_time civil_time_of(std::int64_t seconds);

// The latest second a four-digit year holds: 9999-12-31T23:59:59Z.
constexpr std::int64_t LAST_DATE = 253402300799;

// A date in the form of PDF dates, "(D:YYYYMMDDHHmmSSZ)", for seconds from
// 0 to LAST_DATE.
std::string pdf_date(std::int64_t seconds);

}  // namespace kaz

#endif
