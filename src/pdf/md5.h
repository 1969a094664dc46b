// MD5 (RFC 1321), for the file identifier that a PDF's trailer carries: the
// digest of the file's own bytes, so that the same listing always gives the
// same file.  Not for security.
#ifndef KAZ_PDF_MD5_H
#define KAZ_PDF_MD5_H

#include <cstddef>
#include <cstdint>

namespace kaz {

struct md5_state {
    std::uint32_t words[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    std::uint64_t length = 0;        // bytes taken so far
    unsigned char block[64] = {};    // a block not yet complete
};

// Takes size more bytes.
void md5_update(md5_state& state, const void* bytes, std::size_t size);

// The digest of everything taken; the state is spent.
void md5_finish(md5_state& state, unsigned char digest[16]);

}  // namespace kaz

#endif
