#include "pdf/deflate_stream.h"

#include <cerrno>

namespace kaz {

namespace {

// Largest piece handed to zlib at once: its counts are 32 bits wide on
// every platform.
constexpr std::size_t LARGEST_PIECE = std::size_t{1} << 30;

// Runs the compressor with flush, writing what it gives.
void pump(deflater& stream, int flush) {
    for (;;) {
        stream.zlib.next_out = stream.out;
        stream.zlib.avail_out = sizeof stream.out;
        int result = deflate(&stream.zlib, flush);
        std::size_t produced = sizeof stream.out - stream.zlib.avail_out;
        put(*stream.file, stream.out, produced);
        stream.written += produced;
        if (result == Z_STREAM_ERROR) {
            if (stream.file->error == 0) {
                stream.file->error = EINVAL;
                stream.file->error_cause = "the compressor";
            }
            return;
        }
        if (flush == Z_FINISH ? result == Z_STREAM_END : stream.zlib.avail_out != 0) return;
    }
}

}  // namespace

void begin_deflate_stream(deflater& stream, pdf_file& file, std::uint64_t number, std::string_view entries,
                          int level) {
    stream.file = &file;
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
        deflateReset(&stream.zlib);
        if (level != stream.level && deflateParams(&stream.zlib, level, Z_DEFAULT_STRATEGY) == Z_OK) stream.level = level;
    }
    stream.written = 0;
    stream.length_object = reserve_object(file);
    begin_object(file, number);
    put(file, "<< /Length " + reference(stream.length_object) + " /Filter /FlateDecode");
    if (!entries.empty()) {
        put(file, " ");
        put(file, entries);
    }
    put(file, " >>\nstream\n");
}

void deflate_bytes(deflater& stream, const void* bytes, std::size_t size) {
    if (!stream.ready) return;
    const auto* from = static_cast<const Bytef*>(bytes);
    while (size > 0) {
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
    pdf_file& file = *stream.file;
    put(file, "\nendstream\n");
    end_object(file);
    write_object(file, stream.length_object, std::to_string(stream.written));
}

void release_deflater(deflater& stream) {
    if (stream.ready) deflateEnd(&stream.zlib);
    stream.ready = false;
}

}  // namespace kaz
