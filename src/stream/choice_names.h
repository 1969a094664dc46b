// Names a user types for a value (a paper, a code page, a stationery, a
// forms control buffer): compared without regard to the case of ASCII
// letters, and listed in words for the messages that refuse them.
#ifndef KAZ_STREAM_CHOICE_NAMES_H
#define KAZ_STREAM_CHOICE_NAMES_H

#include <cctype>
#include <cstddef>
#include <string>

namespace kaz {

// Whether two names are the same but for the case of their letters.
inline bool same_name(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    }
    return *a == *b;
}

// The rest of text behind prefix, in any case, or null when text does not
// begin with it.
inline const char* after_prefix(const char* text, const char* prefix) {
    for (; *prefix != '\0'; ++text, ++prefix) {
        if (std::tolower(static_cast<unsigned char>(*text)) != std::tolower(static_cast<unsigned char>(*prefix))) {
            return nullptr;
        }
    }
    return text;
}

// The names of a table's entries in words, for a message: "a, b or c".
template <typename Entry, std::size_t COUNT>
std::string names_in_words(const Entry (&table)[COUNT]) {
    std::string list;
    for (std::size_t i = 0; i < COUNT; ++i) {
        if (i != 0) list += i + 1 == COUNT ? " or " : ", ";
        list += table[i].name;
    }
    return list;
}

}  // namespace kaz

#endif
