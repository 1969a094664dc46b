// For the comparison of patterns with another matcher (pattern_compare.py):
// reads a pattern and lines from standard input, a NUL between them, and
// prints for each line where the match and each group begin and end, or
// "none".
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "pattern/pattern.h"

int main() {
    std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    std::size_t at = input.find('\0');
    if (at == std::string::npos) return 2;
    kaz::pattern compiled;
    if (const char* why = kaz::compile_pattern(input.substr(0, at), compiled)) {
        std::printf("refused: %s\n", why);
        return 0;
    }
    kaz::pattern_matcher room;
    std::istringstream lines(input.substr(at + 1));
    std::string line;
    while (std::getline(lines, line)) {
        kaz::pattern_match found{};
        if (!kaz::match_pattern(compiled, reinterpret_cast<const unsigned char*>(line.data()), line.size(), room,
                                found)) {
            std::printf("none\n");
            continue;
        }
        for (unsigned g = 0; g <= compiled.groups; ++g) std::printf("%lld %lld ", found.begin[g], found.end[g]);
        std::printf("\n");
    }
    return 0;
}
