// Numbers written most significant byte first, as TrueType fonts and ICC
// profiles store them.
#ifndef KAZ_PDF_BIG_ENDIAN_H
#define KAZ_PDF_BIG_ENDIAN_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace kaz {

inline void put_big_endian16(std::string& out, std::uint32_t value) {
    out += static_cast<char>((value >> 8) & 0xff);
    out += static_cast<char>(value & 0xff);
}

inline void put_big_endian32(std::string& out, std::uint32_t value) {
    put_big_endian16(out, value >> 16);
    put_big_endian16(out, value & 0xffff);
}

}  // namespace kaz

#endif
