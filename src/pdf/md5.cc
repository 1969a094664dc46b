/*
 * Computes an MD5 digest over bytes given in any number of pieces. md5_update gathers the bytes
 * into 64-byte blocks, runs each full block through transform, and keeps a partial block in the
 * state. md5_finish then pads the message, appends its bit length and reads the four words out as
 * the digest. After finish the state no longer describes only the bytes given.
 */
#include "pdf/md5.h"

#include <cstring>

namespace kaz {

namespace {

// The shift of each step, and the constants: the integer part of
// 2^32 |sin(i + 1)|.
constexpr unsigned SHIFTS[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
constexpr std::uint32_t SINES[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// by must be between 1 and 31, as every entry in SHIFTS is, so that neither shift reaches 32.
std::uint32_t rotate(std::uint32_t value, unsigned by) { return (value << by) | (value >> (32 - by)); }

void transform(std::uint32_t words[4], const unsigned char block[64]) {
    std::uint32_t m[16];
    for (int i = 0; i < 16; ++i) {
        // Words are read least significant byte first: bytes 01 02 03 04 give 0x04030201.
        m[i] = static_cast<std::uint32_t>(block[4 * i]) | static_cast<std::uint32_t>(block[4 * i + 1]) << 8 |
               static_cast<std::uint32_t>(block[4 * i + 2]) << 16 | static_cast<std::uint32_t>(block[4 * i + 3]) << 24;
    }
    std::uint32_t a = words[0], b = words[1], c = words[2], d = words[3];
    for (unsigned i = 0; i < 64; ++i) {
        std::uint32_t f;
        unsigned g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            // Each round of 16 steps takes the message words in its own order; for example, step
            // 16 takes word (5 * 16 + 1) % 16 = 1.
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        // The four registers move one place along at each step, and only b takes the newly mixed
        // value.
        std::uint32_t next = d;
        d = c;
        c = b;
        b = b + rotate(a + f + SINES[i] + m[g], SHIFTS[i]);
        a = next;
    }
    // Adding the block's result to the words before it carries it on into the next block.
    words[0] += a;
    words[1] += b;
    words[2] += c;
    words[3] += d;
}

}  // namespace

void md5_update(md5_state& state, const void* bytes, std::size_t size) {
    const auto* from = static_cast<const unsigned char*>(bytes);
    // held is the number of bytes of a partial block already kept: after 70 bytes it is 6, and 58
    // more complete that block.
    std::size_t held = static_cast<std::size_t>(state.length % 64);
    state.length += size;
    if (held != 0) {
        std::size_t piece = 64 - held < size ? 64 - held : size;
        std::memcpy(state.block + held, from, piece);
        from += piece;
        size -= piece;
        if (held + piece < 64) return;
        transform(state.words, state.block);
    }
    // Full blocks are transformed straight from the caller's bytes; fewer than 64 remain, and they
    // wait in block.
    for (; size >= 64; from += 64, size -= 64) transform(state.words, from);
    std::memcpy(state.block, from, size);
}

void md5_finish(md5_state& state, unsigned char digest[16]) {
    // The length is taken first because the padding that follows adds to it.
    std::uint64_t bits = state.length * 8;
    static const unsigned char PADDING[64] = {0x80};
    std::size_t held = static_cast<std::size_t>(state.length % 64);
    // The padding brings the length to 56 modulo 64, leaving room for the 8-byte bit count: with
    // 60 bytes held it adds 60, reaching 120.
    md5_update(state, PADDING, held < 56 ? 56 - held : 120 - held);
    unsigned char length[8];
    for (int i = 0; i < 8; ++i) length[i] = static_cast<unsigned char>(bits >> (8 * i));
    md5_update(state, length, 8);
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 4; ++k) digest[4 * i + k] = static_cast<unsigned char>(state.words[i] >> (8 * k));
    }
}

}  // namespace kaz
