/*
 * Spells values in PDF syntax: millipoint lengths as decimal points, byte strings as literal or
 * UTF-16BE hexadecimal strings, code points as UTF-8, and seconds since 1970 as PDF dates. Each
 * function keeps no state and appends to or returns a std::string. text_string picks the literal
 * or the UTF-16 form from what read_characters decodes, and pdf_date builds on civil_time_of.
 */
#include "pdf/encoding.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "layout/characters.h"

namespace kaz {

std::string points(millipoints value) {
    // The sign is written apart, so the quotient and the remainder are never negative: -1500 gives
    // "-", "1" and ".500" trimmed to ".5", making "-1.5"; 12000 gives "12".
    std::string text = value < 0 ? "-" : "";
    millipoints magnitude = value < 0 ? -value : value;
    text += std::to_string(magnitude / 1000);
    millipoints rest = magnitude % 1000;
    if (rest != 0) {
        char fraction[8];
        std::snprintf(fraction, sizeof fraction, ".%03d", static_cast<int>(rest));
        // With rest nonzero, at least one of its three digits is nonzero, so trimming stops before
        // the dot.
        std::size_t size = std::strlen(fraction);
        while (fraction[size - 1] == '0') --size;
        text.append(fraction, size);
    }
    return text;
}

void append_literal(std::string& out, const unsigned char* bytes, std::size_t size) {
    out += '(';
    for (std::size_t i = 0; i < size; ++i) {
        unsigned char byte = bytes[i];
        // Escaping the delimiters means the parentheses inside need not balance.
        if (byte == '(' || byte == ')' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
        } else if (byte < 0x20 || byte >= 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\%03o", byte);
            out += escaped;
        } else {
            out += static_cast<char>(byte);
        }
    }
    out += ')';
}

void append_raw_literal(std::string& out, const unsigned char* bytes, std::size_t size) {
    // At most two bytes for each, and the parentheses: written in place.
    std::size_t start = out.size();
    // The worst case is two characters for each byte plus the parentheses; the string is shrunk to
    // what was written. For example, "a(b" reserves 8 and ends as "(a\(b)", 6 characters.
    out.resize(start + 2 * size + 2);
    char* to = &out[start];
    *to++ = '(';
    for (std::size_t i = 0; i < size; ++i) {
        unsigned char byte = bytes[i];
        if (byte == '(' || byte == ')' || byte == '\\') {
            *to++ = '\\';
        } else if (byte == '\r') {
            *to++ = '\\';
            *to++ = 'r';
            // The two characters are already out, so this skips the shared write below; other
            // control bytes, line feed included, pass through raw.
            continue;
        }
        *to++ = static_cast<char>(byte);
    }
    *to++ = ')';
    out.resize(static_cast<std::size_t>(to - out.data()));
}

void append_utf16(std::string& out, const std::vector<char32_t>& code_points) {
    out += "<FEFF";
    char unit[8];
    for (char32_t code_point : code_points) {
        // U+1F600 gives rest 0xF600, a high unit 0xD800 + 0x3D = D83D, and a low unit 0xDC00 +
        // 0x200 = DE00.
        if (code_point >= 0x10000) {
            char32_t rest = code_point - 0x10000;
            std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(0xd800 + (rest >> 10)));
            out += unit;
            // The high unit is appended above, and the low one by the shared append after the
            // branch.
            std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(0xdc00 + (rest & 0x3ff)));
        } else {
            std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(code_point));
        }
        out += unit;
    }
    out += '>';
}

void append_utf8(std::string& out, char32_t c) {
    // The byte count follows the range: U+00E9 gives 0xC3 and 0xA9.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

std::string text_string(const std::string& bytes) {
    std::vector<char32_t> characters;
    read_characters(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    [&characters](char32_t c) { characters.push_back(c); });
    // Only when every decoded character is printable ASCII are the original bytes written as a
    // literal.
    bool plain = std::all_of(characters.begin(), characters.end(), [](char32_t c) { return c >= 0x20 && c < 0x7f; });
    std::string out;
    if (plain) {
        append_literal(out, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    } else {
        append_utf16(out, characters);
    }
    return out;
}

civil_time civil_time_of(std::int64_t seconds) {
    // Division is floored for negative seconds: -1 gives day -1 and of_day 86399, which is
    // 23:59:59 of the day before.
    std::int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    std::int64_t of_day = seconds - days * 86400;
    // The civil date of a day count from 1970-01-01: days are counted in
    // eras of 400 years from 0000-03-01, so that the leap day ends a year.
    std::int64_t z = days + 719468;
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    std::int64_t day_of_era = z - era * 146097;
    // The divisions by 1460, 36524 and 146096 take out the leap days, so the era's day divides
    // evenly by 365 into its year.
    std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    // Months are counted from March, five of them in 153 days: index 0 is March and 10 is January.
    std::int64_t month_index = (5 * day_of_year + 2) / 153;
    std::int64_t day = day_of_year - (153 * month_index + 2) / 5 + 1;
    std::int64_t month = month_index < 10 ? month_index + 3 : month_index - 9;
    // January and February close a March-based year, so they belong to the next civil year.
    // Seconds 0 trace to year of era 369, day 306, index 10, which gives 1970-01-01.
    std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
    return civil_time{year, month, day, of_day / 3600, of_day / 60 % 60, of_day % 60};
}

std::string pdf_date(std::int64_t seconds) {
    civil_time t = civil_time_of(seconds);
    char text[96];
    // For 0, the result is "(D:19700101000000Z)".
    std::snprintf(text, sizeof text, "(D:%04lld%02lld%02lld%02lld%02lld%02lldZ)", static_cast<long long>(t.year),
                  static_cast<long long>(t.month), static_cast<long long>(t.day), static_cast<long long>(t.hour),
                  static_cast<long long>(t.minute), static_cast<long long>(t.second));
    return text;
}

}  // namespace kaz
