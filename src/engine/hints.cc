#include "engine/hints.h"

#include <cstdio>
#include <cstring>

namespace kaz {

namespace {

bool is_carriage_control(unsigned char byte) {
    return byte == ' ' || byte == '0' || byte == '1' || byte == '+' || byte == '$';
}

std::uint32_t little_endian(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Whether four bytes can be a record descriptor word, and a block
// descriptor word of the short form.
bool record_descriptor(const unsigned char* d) {
    unsigned length = static_cast<unsigned>(d[0]) << 8 | d[1];
    return length >= 5 && length <= 32760 && d[2] <= 3 && d[3] == 0;
}
bool block_descriptor(const unsigned char* d) {
    unsigned length = static_cast<unsigned>(d[0]) << 8 | d[1];
    return length >= 9 && length <= 32760 && d[2] == 0 && d[3] == 0;
}

// Whether bytes begin like records behind descriptor words: a record
// descriptor and, where the block holds it, another right behind its
// record; or a block descriptor with a record descriptor behind it.
bool begins_with_descriptors(const unsigned char* bytes, std::size_t size) {
    if (size < 8) return false;
    if (block_descriptor(bytes) && record_descriptor(bytes + 4)) return true;
    if (!record_descriptor(bytes)) return false;
    std::size_t next = static_cast<std::size_t>(bytes[0]) << 8 | bytes[1];
    return next + 4 > size || record_descriptor(bytes + next);
}

// Whether bytes are mostly EBCDIC's blank (X'40'), letters and digits
// (X'C1' to X'F9'), with hardly a newline: text in ASCII or UTF-8 has its
// blanks at X'20' and a newline every line.
bool looks_like_ebcdic(const unsigned char* bytes, std::size_t size) {
    if (size < 64) return false;
    std::size_t ebcdic = 0;
    std::size_t newlines = 0;
    for (std::size_t i = 0; i < size; ++i) {
        unsigned char b = bytes[i];
        if (b == 0x40 || (b >= 0xc1 && b <= 0xf9)) ++ebcdic;
        if (b == '\n') ++newlines;
    }
    return ebcdic * 10 >= size * 6 && newlines * 400 < size;
}

}  // namespace

first_block look_at_first_block(const unsigned char* bytes, std::size_t size) {
    first_block block;
    block.seen = true;
    block.size = size;
    block.is_pdf = size >= 5 && std::memcmp(bytes, "%PDF-", 5) == 0;
    // A length-framed record: a small length, that many bytes, and the same
    // length again; or, when the record is longer than the block, a length
    // whose two high bytes are NUL, which text never begins with.
    if (size >= 4 && bytes[2] == 0 && bytes[3] == 0 && (bytes[0] != 0 || bytes[1] != 0)) {
        std::uint32_t length = little_endian(bytes);
        block.framed = length + 8 > size || std::memcmp(bytes, bytes + 4 + length, 4) == 0;
    }
    block.newline = std::memchr(bytes, '\n', size) != nullptr;
    block.ebcdic = looks_like_ebcdic(bytes, size);
    block.descriptors = begins_with_descriptors(bytes, size);
    for (std::size_t i = 1; i < size; ++i) {
        if (bytes[i] == 0 && bytes[i - 1] != '\n') {
            block.nul_in_a_line = true;
            break;
        }
    }
    for (std::size_t k = 0; k < PLAUSIBLE_RECORDS; ++k) {
        std::size_t length = PLAUSIBLE_RECORD_LENGTHS[k];
        bool plausible = size >= 2 * length;
        for (std::size_t at = 0; plausible && at + length <= size; at += length) {
            plausible = is_carriage_control(bytes[at]);
        }
        block.fixed_candidate[k] = plausible;
    }
    return block;
}

const char* ebcdic_hint(const first_block& block, bool descriptors_read) {
    if (!block.seen || !block.ebcdic) return nullptr;
    if (block.descriptors && !descriptors_read) {
        return "looks like EBCDIC records behind record descriptor words, a mainframe's: try --rdw --ebcdic";
    }
    return "looks like EBCDIC text, a mainframe's: try --ebcdic (or --ebcdic=1047, 500, 1140, 1148)";
}

const char* text_lines_hint(const first_block& block, unsigned long long total, char* text, std::size_t size) {
    if (!block.seen) return nullptr;
    if (block.ebcdic) return nullptr;  // said by ebcdic_hint
    if (block.descriptors && !block.framed) {
        std::snprintf(text, size, "looks like records behind record descriptor words, a mainframe's: try --rdw");
        return text;
    }
    if (block.framed) {
        std::snprintf(text, size, "looks like length-framed records: try -v");
        return text;
    }
    if (!block.newline) {
        for (std::size_t k = 0; k < PLAUSIBLE_RECORDS; ++k) {
            std::uint32_t length = PLAUSIBLE_RECORD_LENGTHS[k];
            if (block.fixed_candidate[k] && total % length == 0) {
                std::snprintf(text, size, "has no line ends, and looks like fixed-length records of %u bytes: try -f %u",
                              static_cast<unsigned>(length), static_cast<unsigned>(length));
                return text;
            }
        }
    }
    if (block.nul_in_a_line) {
        std::snprintf(text, size,
                      "holds NUL bytes inside its lines, which end their text there: "
                      "if it is length-framed, try -v");
        return text;
    }
    return nullptr;
}

}  // namespace kaz
