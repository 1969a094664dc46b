#include "outline/page_numbers.h"

#include <cstddef>

namespace kaz {

namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether the word (in capitals) stands at at in line, alone: no letter
// just before or after it.
bool word_at(const std::string& line, std::size_t at, const char* word) {
    std::size_t i = 0;
    for (; word[i] != '\0'; ++i) {
        if (at + i >= line.size() || upper(line[at + i]) != word[i]) return false;
    }
    if (at > 0 && is_letter(line[at - 1])) return false;
    return at + i >= line.size() || !is_letter(line[at + i]);
}

void skip_blanks(const std::string& line, std::size_t& at) {
    while (at < line.size() && line[at] == ' ') ++at;
}

// The number at at: one to PAGE_NUMBER_DIGITS digits, not followed by
// another digit or a letter, from 1; 0 for none.
std::uint32_t number_at(const std::string& line, std::size_t at) {
    std::uint32_t number = 0;
    unsigned digits = 0;
    for (; at < line.size() && is_digit(line[at]); ++at) {
        if (++digits > PAGE_NUMBER_DIGITS) return 0;
        number = number * 10 + static_cast<std::uint32_t>(line[at] - '0');
    }
    if (digits == 0 || (at < line.size() && is_letter(line[at]))) return 0;
    return number;
}

// The number behind "PAGE" or "PG" at at.
std::uint32_t number_behind_word(const std::string& line, std::size_t at, std::size_t length) {
    at += length;
    skip_blanks(line, at);
    if (at < line.size() && (line[at] == ':' || line[at] == '.' || line[at] == '#')) ++at;
    skip_blanks(line, at);
    if (word_at(line, at, "NO")) {
        at += 2;
        if (at < line.size() && line[at] == '.') ++at;
        skip_blanks(line, at);
    }
    return number_at(line, at);
}

// "- 12 -", the line's only text.
std::uint32_t number_between_dashes(const std::string& line) {
    std::size_t at = 0;
    skip_blanks(line, at);
    if (at >= line.size() || line[at] != '-') return 0;
    ++at;
    skip_blanks(line, at);
    std::size_t start = at;
    while (at < line.size() && is_digit(line[at])) ++at;
    if (at == start) return 0;
    std::uint32_t number = number_at(line, start);
    skip_blanks(line, at);
    if (at >= line.size() || line[at] != '-') return 0;
    ++at;
    skip_blanks(line, at);
    return at == line.size() ? number : 0;
}

}  // namespace

std::uint32_t page_number_in(const std::string& line) {
    for (std::size_t at = 0; at < line.size(); ++at) {
        char c = upper(line[at]);
        if (c != 'P') continue;
        std::uint32_t number = 0;
        if (word_at(line, at, "PAGE")) {
            number = number_behind_word(line, at, 4);
        } else if (word_at(line, at, "PG")) {
            number = number_behind_word(line, at, 2);
        }
        if (number != 0) return number;
    }
    return number_between_dashes(line);
}

std::string continued_label(std::uint64_t number, std::uint64_t sheet_of_page) {
    std::string label = std::to_string(number);
    if (sheet_of_page == 0) return label;
    // Letters counted as a spreadsheet counts its columns: a to z, then aa.
    std::string letters;
    for (std::uint64_t n = sheet_of_page; n > 0; n = (n - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('a' + (n - 1) % 26));
    }
    return label + letters;
}

}  // namespace kaz
