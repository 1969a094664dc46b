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

const char* text_lines_hint(const first_block& block, unsigned long long total, char* text, std::size_t size) {
    if (!block.seen) return nullptr;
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
