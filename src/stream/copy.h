// Copies in whole pieces: each piece is one fixed-size move, so a copy needs
// no call that sorts out its size first.  They read and write past the end
// of what they copy, as far as sizes.h allows for each buffer.
#ifndef KAZ_STREAM_COPY_H
#define KAZ_STREAM_COPY_H

#include <cstddef>
#include <cstring>

#include "stream/sizes.h"

namespace kaz {

// Copies size bytes in whole pieces of COPY_PIECE bytes: it reads up to
// COPY_PIECE - 1 bytes past the end of from and writes as many past the end
// of to.
inline void copy_in_pieces(unsigned char* to, const unsigned char* from, std::size_t size) {
    for (std::size_t i = 0; i < size; i += COPY_PIECE) std::memcpy(to + i, from + i, COPY_PIECE);
}

// Copies size bytes as copy_in_pieces does, and always at least SHORT bytes,
// in one straight run of moves, so that a copy of up to SHORT bytes has no
// loop whose end the processor must guess: it reads and writes up to
// larger(SHORT, COPY_PIECE - 1) bytes past the end of what it copies.
template <std::size_t SHORT>
inline void copy_at_least(unsigned char* to, const unsigned char* from, std::size_t size) {
    static_assert(SHORT % COPY_PIECE == 0, "a straight run is whole copy pieces");
    for (std::size_t i = 0; i < SHORT; i += COPY_PIECE) std::memcpy(to + i, from + i, COPY_PIECE);
    if (size > SHORT) copy_in_pieces(to + SHORT, from + SHORT, size - SHORT);
}

}  // namespace kaz

#endif
