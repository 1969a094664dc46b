// The streams room of the PDF writer: a stream object whose bytes are
// compressed as they are produced and written as they are compressed, so
// that no stream is ever held whole, and none has a size limit.  Its length
// is not known before it ends, so it stands in an object of its own,
// written behind the stream.
#ifndef KAZ_PDF_DEFLATE_STREAM_H
#define KAZ_PDF_DEFLATE_STREAM_H

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "pdf/objects.h"

namespace kaz {

// zlib's default: the usual balance of size and time.
constexpr int DEFAULT_COMPRESSION = Z_DEFAULT_COMPRESSION;

// The compressor, set up once and used for every stream of a document.
struct deflater {
    z_stream zlib{};
    bool ready = false;                 // set up
    int level = DEFAULT_COMPRESSION;    // the level it is set up with
    unsigned char out[64 * 1024];       // compressed bytes on their way
    std::uint64_t written = 0;          // compressed bytes of this stream
    std::uint64_t length_object = 0;    // where the length goes
    pdf_file* file = nullptr;
};

// Begins a compressed stream as object number, with dictionary entries
// besides its length and filter (may be empty), compressed at level.
void begin_deflate_stream(deflater& stream, pdf_file& file, std::uint64_t number, std::string_view entries,
                          int level = DEFAULT_COMPRESSION);

// Compresses size more bytes into the stream.
void deflate_bytes(deflater& stream, const void* bytes, std::size_t size);

// Ends the stream, and writes its length object.
void end_deflate_stream(deflater& stream);

// Releases the compressor.
void release_deflater(deflater& stream);

// A compressor of whole pieces, one for each thread that compresses.
struct whole_deflater {
    z_stream zlib{};
    bool ready = false;
    int level = DEFAULT_COMPRESSION;
};

// Compresses size bytes whole at level, appending them to packed, as a
// stream of them fed to a deflater would be.  Returns 0, or the error
// number.
int deflate_whole(whole_deflater& compressor, int level, const void* bytes, std::size_t size,
                  std::vector<unsigned char>& packed);
void release_whole_deflater(whole_deflater& compressor);

// Writes a stream compressed before as object number, with dictionary
// entries besides its length and filter, and its length object: the bytes
// that begin_deflate_stream, deflate_bytes and end_deflate_stream write
// for the same content.
void write_packed_stream(pdf_file& file, std::uint64_t number, std::string_view entries, const unsigned char* packed,
                         std::size_t size);

}  // namespace kaz

#endif
