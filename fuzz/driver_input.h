// What the fuzzing drivers share: their whole input, read from standard
// input, with room for a NUL behind its last byte.
#ifndef KAZ_FUZZ_DRIVER_INPUT_H
#define KAZ_FUZZ_DRIVER_INPUT_H

#include <unistd.h>

#include <cstddef>

namespace kaz_fuzz {

constexpr std::size_t MAXIMUM_INPUT = 1 << 20;
inline unsigned char data[MAXIMUM_INPUT + 1];

// Reads standard input into data, up to MAXIMUM_INPUT bytes, and ends it
// with a NUL; returns its size.
inline std::size_t read_everything() {
    std::size_t size = 0;
    ssize_t got;
    while (size < MAXIMUM_INPUT && (got = read(0, data + size, MAXIMUM_INPUT - size)) > 0) {
        size += static_cast<std::size_t>(got);
    }
    data[size] = '\0';
    return size;
}

}  // namespace kaz_fuzz

#endif
