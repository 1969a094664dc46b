// What the first block of an input tells before it is printed: a PDF given
// as a listing, and for text lines, signs that the listing is in another
// form (length-framed or fixed-length records), whose text would print as
// a blank or garbled page.  Only the first block is looked at, and the
// signs are such as no listing of text lines shows.
#ifndef KAZ_ENGINE_HINTS_H
#define KAZ_ENGINE_HINTS_H

#include <cstddef>
#include <cstdint>

namespace kaz {

// Record lengths that fixed-length listings have: a line printer's 132
// columns, a card's 80, and the widths between, each with its carriage
// control.
constexpr std::uint32_t PLAUSIBLE_RECORD_LENGTHS[] = {133, 81, 121, 137, 161, 80, 120, 132, 136, 160};
constexpr std::size_t PLAUSIBLE_RECORDS = sizeof PLAUSIBLE_RECORD_LENGTHS / sizeof PLAUSIBLE_RECORD_LENGTHS[0];

// What the first block showed.
struct first_block {
    bool seen = false;             // a first block arrived
    bool is_pdf = false;           // it begins with "%PDF-"
    bool framed = false;           // it begins like length-framed records
    bool nul_in_a_line = false;    // a NUL stands inside a line (not as its
                                   // carriage control)
    bool newline = false;          // it holds a newline
    std::size_t size = 0;
    bool fixed_candidate[PLAUSIBLE_RECORDS] = {};  // whole records of each
                                   // length would start with carriage
                                   // control characters
    bool ebcdic = false;           // its bytes are mostly EBCDIC's blank,
                                   // letters and digits, with few newlines
    bool descriptors = false;      // it begins like records behind record
                                   // descriptor words, in blocks or not
};

// Looks at the first block of an input, size bytes.
first_block look_at_first_block(const unsigned char* bytes, std::size_t size);

// The hint for a text-line input whose first block showed block, and which
// held total bytes in all; nullptr for none.  A hint's text goes into text.
const char* text_lines_hint(const first_block& block, unsigned long long total, char* text, std::size_t size);

// The hint for an input read without --ebcdic whose first block looks like
// EBCDIC text; nullptr for none.
const char* ebcdic_hint(const first_block& block, bool descriptors_read);

}  // namespace kaz

#endif
