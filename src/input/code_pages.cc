/*
 * Builds the EBCDIC code-page tables at compile time, as the IBM-037 table with small byte-by-byte
 * difference lists laid over it, and maps a user's page name to one of them. find_code_page turns
 * a name into a code_page, code_page_table gives that page's 256 characters, and code_page_names
 * lists the accepted numbers from the same PAGES list that find_code_page searches.
 */
#include "input/code_pages.h"

#include <initializer_list>
#include <string>

#include "stream/choice_names.h"

namespace kaz {

namespace {

// IBM-037, byte by byte: the controls of EBCDIC at their C0 and C1 places
// (X'05' tab, X'15' next line, X'25' line feed), X'40' the blank, the
// letters in their three runs from X'C1', X'D1' and X'E2', the digits from
// X'F0'.
constexpr char32_t IBM037[256] = {
    0x0000, 0x0001, 0x0002, 0x0003, 0x009C, 0x0009, 0x0086, 0x007F, 0x0097, 0x008D, 0x008E, 0x000B, 0x000C, 0x000D, 0x000E, 0x000F,  // 00
    0x0010, 0x0011, 0x0012, 0x0013, 0x009D, 0x0085, 0x0008, 0x0087, 0x0018, 0x0019, 0x0092, 0x008F, 0x001C, 0x001D, 0x001E, 0x001F,  // 10
    0x0080, 0x0081, 0x0082, 0x0083, 0x0084, 0x000A, 0x0017, 0x001B, 0x0088, 0x0089, 0x008A, 0x008B, 0x008C, 0x0005, 0x0006, 0x0007,  // 20
    0x0090, 0x0091, 0x0016, 0x0093, 0x0094, 0x0095, 0x0096, 0x0004, 0x0098, 0x0099, 0x009A, 0x009B, 0x0014, 0x0015, 0x009E, 0x001A,  // 30
    0x0020, 0x00A0, 0x00E2, 0x00E4, 0x00E0, 0x00E1, 0x00E3, 0x00E5, 0x00E7, 0x00F1, 0x00A2, 0x002E, 0x003C, 0x0028, 0x002B, 0x007C,  // 40
    0x0026, 0x00E9, 0x00EA, 0x00EB, 0x00E8, 0x00ED, 0x00EE, 0x00EF, 0x00EC, 0x00DF, 0x0021, 0x0024, 0x002A, 0x0029, 0x003B, 0x00AC,  // 50
    0x002D, 0x002F, 0x00C2, 0x00C4, 0x00C0, 0x00C1, 0x00C3, 0x00C5, 0x00C7, 0x00D1, 0x00A6, 0x002C, 0x0025, 0x005F, 0x003E, 0x003F,  // 60
    0x00F8, 0x00C9, 0x00CA, 0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x0060, 0x003A, 0x0023, 0x0040, 0x0027, 0x003D, 0x0022,  // 70
    0x00D8, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x00AB, 0x00BB, 0x00F0, 0x00FD, 0x00FE, 0x00B1,  // 80
    0x00B0, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x00AA, 0x00BA, 0x00E6, 0x00B8, 0x00C6, 0x00A4,  // 90
    0x00B5, 0x007E, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x00A1, 0x00BF, 0x00D0, 0x00DD, 0x00DE, 0x00AE,  // A0
    0x005E, 0x00A3, 0x00A5, 0x00B7, 0x00A9, 0x00A7, 0x00B6, 0x00BC, 0x00BD, 0x00BE, 0x005B, 0x005D, 0x00AF, 0x00A8, 0x00B4, 0x00D7,  // B0
    0x007B, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x00AD, 0x00F4, 0x00F6, 0x00F2, 0x00F3, 0x00F5,  // C0
    0x007D, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x00B9, 0x00FB, 0x00FC, 0x00F9, 0x00FA, 0x00FF,  // D0
    0x005C, 0x00F7, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x00B2, 0x00D4, 0x00D6, 0x00D2, 0x00D3, 0x00D5,  // E0
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x00B3, 0x00DB, 0x00DC, 0x00D9, 0x00DA, 0x009F,  // F0
};

// The other pages, as the bytes where they differ from their base.
struct difference {
    // The EBCDIC byte whose character changes; it indexes the page's 256 entries directly.
    unsigned char byte;
    char32_t character;
};

// Each list holds only the bytes where its page differs from IBM-037; every other byte keeps its
// IBM-037 character.
constexpr difference IBM1047_FROM_037[] = {
    {0x5f, 0x5e}, {0xad, 0x5b}, {0xb0, 0xac}, {0xba, 0xdd}, {0xbb, 0xa8}, {0xbd, 0x5d},
};
constexpr difference IBM500_FROM_037[] = {
    {0x4a, 0x5b}, {0x4f, 0x21}, {0x5a, 0x5d}, {0x5f, 0x5e}, {0xb0, 0xa2}, {0xba, 0xac}, {0xbb, 0x7c},
};
// Applied alone it gives 1140, and after the 500 list it gives 1148; it touches one byte only.
constexpr difference EURO[] = {{0x9f, 0x20ac}};

struct page_table {
    char32_t characters[256];
};

// IBM-037 with the differences of each list applied in turn.
constexpr page_table make_page(const difference* first = nullptr, std::size_t first_count = 0,
                               const difference* second = nullptr, std::size_t second_count = 0) {
    // The table is zero-filled first, because a constexpr object must be fully initialised before
    // the copy overwrites every entry.
    page_table page{};
    for (int i = 0; i < 256; ++i) page.characters[i] = IBM037[i];
    for (std::size_t i = 0; i < first_count; ++i) page.characters[first[i].byte] = first[i].character;
    // The second list is applied after the first, so where both set the same byte the second one
    // wins.
    for (std::size_t i = 0; i < second_count; ++i) page.characters[second[i].byte] = second[i].character;
    return page;
}

// Takes the length from the array's type, so a difference list can grow without any count being
// updated by hand.
template <std::size_t N>
constexpr std::size_t count_of(const difference (&)[N]) {
    return N;
}

// Each of these is evaluated at compile time, so no table is built while the program runs.
constexpr page_table PAGE_037 = make_page();
constexpr page_table PAGE_1047 = make_page(IBM1047_FROM_037, count_of(IBM1047_FROM_037));
constexpr page_table PAGE_500 = make_page(IBM500_FROM_037, count_of(IBM500_FROM_037));
constexpr page_table PAGE_1140 = make_page(EURO, count_of(EURO));
constexpr page_table PAGE_1148 = make_page(IBM500_FROM_037, count_of(IBM500_FROM_037), EURO, count_of(EURO));

struct named_page {
    const char* name;  // the number
    code_page page;
};
// Names are stored with any leading zeros, as they are shown to the user.
constexpr named_page PAGES[] = {
    {"037", code_page::ibm037}, {"1047", code_page::ibm1047}, {"500", code_page::ibm500},
    {"1140", code_page::ibm1140}, {"1148", code_page::ibm1148},
};

}  // namespace

const char* code_page_names() {
    // Built once, on the first call, and kept for the whole run, so the returned pointer stays
    // valid.
    static const std::string names = names_in_words(PAGES);
    return names.c_str();
}

bool find_code_page(const char* name, code_page& page) {
    const char* number = name;
    // "ibm-" is tried before "ibm", because "ibm" would also match "ibm-1047" and leave "-1047"
    // behind; only the first prefix that matches is removed.
    for (const char* prefix : {"ibm-", "ibm", "cp"}) {
        if (const char* rest = after_prefix(name, prefix)) {
            number = rest;
            break;
        }
    }
    while (number[0] == '0' && number[1] != '\0') ++number;  // "037" or "37"
    for (const named_page& known : PAGES) {
        const char* own = known.name;
        while (own[0] == '0') ++own;
        if (same_name(number, own)) {
            page = known.page;
            return true;
        }
    }
    return false;
}

const char32_t* code_page_table(code_page page) {
    switch (page) {
        case code_page::ibm1047: return PAGE_1047.characters;
        case code_page::ibm500: return PAGE_500.characters;
        case code_page::ibm1140: return PAGE_1140.characters;
        case code_page::ibm1148: return PAGE_1148.characters;
        // Both IBM-037 and none fall through to the IBM-037 table, so the function never returns
        // null.
        case code_page::ibm037:
        case code_page::none: break;
    }
    return PAGE_037.characters;
}

}  // namespace kaz
