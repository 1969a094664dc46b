/*
 * Compresses PDF stream objects with zlib into a pdf_file, either piece by piece through a
 * deflater or whole into a buffer that write_packed_stream writes later. A deflater's zlib state
 * is set up at its first stream and only reset for each later one, so calls run
 * begin_deflate_stream, any number of deflate_bytes, then end_deflate_stream, with
 * release_deflater once at the end. Each stream's Length refers to an object reserved before the
 * stream begins and written after it ends, holding the count of compressed bytes. Failures go into
 * the file's error fields, where the first recorded error is kept.
 */
#include "pdf/deflate_stream.h"

#include <cerrno>

namespace kaz {

namespace {

// Largest piece handed to zlib at once: its counts are 32 bits wide on
// every platform.
constexpr std::size_t LARGEST_PIECE = std::size_t{1} << 30;

// Runs the compressor with flush, writing what it gives.
void pump(deflater& stream, int flush) {
    // Each round offers the whole output buffer, and every byte deflate produces is written at
    // once and counted in written.
    for (;;) {
        stream.zlib.next_out = stream.out;
        stream.zlib.avail_out = sizeof stream.out;
        int result = deflate(&stream.zlib, flush);
        std::size_t produced = sizeof stream.out - stream.zlib.avail_out;
        put(*stream.file, stream.out, produced);
        stream.written += produced;
        // A stream error stops pumping and keeps any earlier file error; bytes produced before it
        // are already written.
        if (result == Z_STREAM_ERROR) {
            if (stream.file->error == 0) {
                stream.file->error = EINVAL;
                stream.file->error_cause = "the compressor";
            }
            return;
        }
        // Without finishing, room left in the buffer means deflate took all the input; when
        // finishing, only Z_STREAM_END means every byte is out.
        if (flush == Z_FINISH ? result == Z_STREAM_END : stream.zlib.avail_out != 0) return;
    }
}

// The stream's dictionary and its keyword.
void put_stream_head(pdf_file& file, std::uint64_t length_object, std::string_view entries) {
    put(file, "<< /Length " + reference(length_object) + " /Filter /FlateDecode");
    if (!entries.empty()) {
        put(file, " ");
        put(file, entries);
    }
    put(file, " >>\nstream\n");
}

// The end of the stream's object, and its length's.
void put_stream_tail(pdf_file& file, std::uint64_t length_object, std::uint64_t written) {
    put(file, "\nendstream\n");
    end_object(file);
    write_object(file, length_object, std::to_string(written));
}

}  // namespace

void begin_deflate_stream(deflater& stream, pdf_file& file, std::uint64_t number, std::string_view entries,
                          int level) {
    stream.file = &file;
    // When setup fails, ready stays false: deflate_bytes then does nothing, and end_deflate_stream
    // still writes the head and tail around an empty body of length 0.
    if (!stream.ready) {
        if (deflateInit(&stream.zlib, level) != Z_OK) {
            if (file.error == 0) {
                file.error = ENOMEM;
                file.error_cause = "the compressor";
            }
        } else {
            stream.ready = true;
            stream.level = level;
        }
    } else {
        // deflateParams is tried only when the level changes; if it fails, the old level stays
        // recorded and in use.
        deflateReset(&stream.zlib);
        if (level != stream.level && deflateParams(&stream.zlib, level, Z_DEFAULT_STRATEGY) == Z_OK) stream.level = level;
    }
    stream.written = 0;
    stream.length_object = reserve_object(file);
    begin_object(file, number);
    put_stream_head(file, stream.length_object, entries);
}

void deflate_bytes(deflater& stream, const void* bytes, std::size_t size) {
    if (!stream.ready) return;
    const auto* from = static_cast<const Bytef*>(bytes);
    while (size > 0) {
        // A 3 GiB input goes in as three pieces of 2^30 bytes, each within zlib's 32-bit avail_in.
        std::size_t piece = size < LARGEST_PIECE ? size : LARGEST_PIECE;
        stream.zlib.next_in = const_cast<Bytef*>(from);
        stream.zlib.avail_in = static_cast<uInt>(piece);
        pump(stream, Z_NO_FLUSH);
        from += piece;
        size -= piece;
    }
}

void end_deflate_stream(deflater& stream) {
    if (stream.ready) {
        stream.zlib.next_in = nullptr;
        stream.zlib.avail_in = 0;
        pump(stream, Z_FINISH);
    }
    put_stream_tail(*stream.file, stream.length_object, stream.written);
}

int deflate_whole(whole_deflater& compressor, int level, const void* bytes, std::size_t size,
                  std::vector<unsigned char>& packed) {
    if (!compressor.ready) {
        if (deflateInit(&compressor.zlib, level) != Z_OK) return ENOMEM;
        compressor.ready = true;
        compressor.level = level;
    } else {
        deflateReset(&compressor.zlib);
        if (level != compressor.level && deflateParams(&compressor.zlib, level, Z_DEFAULT_STRATEGY) == Z_OK) {
            compressor.level = level;
        }
    }
    // Only one piece is taken here; larger input returns EINVAL after the compressor is already
    // readied.
    if (size > LARGEST_PIECE) return EINVAL;
    std::size_t start = packed.size();
    // deflateBound is the worst-case output for this input, so one Z_FINISH call should end the
    // stream. For example, start 100 and bound 1200 grow packed to 1300, and 400 bytes of
    // avail_out left shrink it to 900.
    std::size_t bound = deflateBound(&compressor.zlib, static_cast<uLong>(size));
    packed.resize(start + bound);
    compressor.zlib.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(bytes));
    compressor.zlib.avail_in = static_cast<uInt>(size);
    compressor.zlib.next_out = packed.data() + start;
    compressor.zlib.avail_out = static_cast<uInt>(bound);
    int result = deflate(&compressor.zlib, Z_FINISH);
    packed.resize(packed.size() - compressor.zlib.avail_out);
    // On failure, packed keeps the bytes that were produced.
    return result == Z_STREAM_END ? 0 : EINVAL;
}

void release_whole_deflater(whole_deflater& compressor) {
    if (compressor.ready) deflateEnd(&compressor.zlib);
    compressor.ready = false;
}

void write_packed_stream(pdf_file& file, std::uint64_t number, std::string_view entries, const unsigned char* packed,
                         std::size_t size) {
    std::uint64_t length_object = reserve_object(file);
    begin_object(file, number);
    put_stream_head(file, length_object, entries);
    put(file, packed, size);
    put_stream_tail(file, length_object, size);
}

void release_deflater(deflater& stream) {
    if (stream.ready) deflateEnd(&stream.zlib);
    stream.ready = false;
}

}  // namespace kaz
