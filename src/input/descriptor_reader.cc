// Records behind record descriptor words (RDW), as mainframe datasets of
// variable records (RECFM=V, VB, VBA, VBM) come when they are transferred
// with their descriptors kept: four bytes before each record, and where the
// transfer kept the blocks, four more before each block (BDW).
#include <cstdint>
#include <cstring>

#include "input/gather.h"
#include "input/record_reader.h"
#include "stream/input.h"

namespace kaz {

namespace {

constexpr std::size_t DESCRIPTOR_SIZE = 4;
// The longest record or block a descriptor of the short form may announce.
constexpr std::uint32_t LONGEST_DESCRIBED = 32760;
// The segment codes of a record descriptor word.
constexpr unsigned char WHOLE = 0, FIRST = 1, LAST = 2, MIDDLE = 3;

// Where reading stands in the input, in bytes from its start.
unsigned long long offset_of(const input_stream& in) {
    return in.bytes_read - static_cast<unsigned long long>(in.end - in.next);
}

std::uint32_t length_of(const unsigned char* descriptor) {
    return static_cast<std::uint32_t>(descriptor[0]) << 8 | descriptor[1];
}

// Whether four bytes can be a record descriptor word.
bool record_descriptor(const unsigned char* d) {
    std::uint32_t length = length_of(d);
    return length >= DESCRIPTOR_SIZE && length <= LONGEST_DESCRIBED && d[2] <= MIDDLE && d[3] == 0;
}

// The length a block descriptor word announces, 0 when the four bytes are
// none: the short form (bit 0 clear, 8 to 32760, two zero bytes) or the
// long form of tape (bit 0 set, 31 bits).
std::uint64_t block_length(const unsigned char* d) {
    if (d[0] & 0x80) {
        std::uint64_t length = (static_cast<std::uint64_t>(d[0] & 0x7f) << 24) | static_cast<std::uint64_t>(d[1]) << 16 |
                               static_cast<std::uint64_t>(d[2]) << 8 | d[3];
        return length >= 2 * DESCRIPTOR_SIZE ? length : 0;
    }
    std::uint32_t length = length_of(d);
    return length >= 2 * DESCRIPTOR_SIZE && length <= LONGEST_DESCRIBED && d[2] == 0 && d[3] == 0 ? length : 0;
}

// Reads four bytes of a descriptor.  Returns how many it read: 4, or fewer
// at the end of the input.
std::size_t read_descriptor(input_stream& in, unsigned char descriptor[DESCRIPTOR_SIZE]) {
    if (in.end - in.next >= static_cast<std::ptrdiff_t>(DESCRIPTOR_SIZE)) {
        std::memcpy(descriptor, in.next, DESCRIPTOR_SIZE);
        in.next += DESCRIPTOR_SIZE;
        return DESCRIPTOR_SIZE;
    }
    return read_input(in, descriptor, DESCRIPTOR_SIZE);
}

// Settles whether the input's records stand in blocks: its first four
// bytes a block descriptor word and the next four a record descriptor word
// that fits the block.  A record's own first bytes (its control character
// and text) are never a descriptor's two zero bytes.
void decide_blocks(record_buffer& buffer) {
    descriptor_framing& framing = buffer.framing;
    framing.decided = true;
    input_stream& in = *buffer.input;
    if (input_available(in) < 2 * DESCRIPTOR_SIZE) {
        framing.blocks = framing.blocks_asked;
        return;
    }
    std::uint64_t block = block_length(in.next);
    framing.blocks = framing.blocks_asked ||
                     (block != 0 && record_descriptor(in.next + DESCRIPTOR_SIZE) &&
                      length_of(in.next + DESCRIPTOR_SIZE) <= block - DESCRIPTOR_SIZE);
}

// Gathers size bytes of a record's data into storage behind stored bytes.
// Returns the bytes gathered, fewer only at the end of the input, or -1
// when memory cannot be had.
long long gather_data(record_buffer& buffer, std::size_t stored, std::size_t size) {
    input_stream& in = *buffer.input;
    std::size_t got = 0;
    while (got < size) {
        std::size_t available = input_available(in);
        if (available == 0) break;
        std::size_t piece = size - got < available ? size - got : available;
        if (!gather_bytes(buffer, stored + got, in.next, in.next + piece)) return -1;
        in.next += piece;
        got += piece;
    }
    return static_cast<long long>(got);
}

}  // namespace

read_result read_descriptor_record(record_buffer& buffer, std::int32_t& count) {
    input_stream& in = *buffer.input;
    descriptor_framing& framing = buffer.framing;
    if (input_available(in) == 0) return ended_at_boundary(in);
    if (!framing.decided) decide_blocks(buffer);
    std::size_t stored = 0;      // bytes of the record gathered so far
    bool spanned = false;        // a spanned record is being joined
    for (;;) {
        unsigned char descriptor[DESCRIPTOR_SIZE];
        // A new block, where the records stand in blocks.
        if (framing.blocks && framing.block_left == 0) {
            unsigned long long at = offset_of(in);
            std::size_t got = read_descriptor(in, descriptor);
            if (got == 0 && !spanned) return ended_at_boundary(in);
            if (got < DESCRIPTOR_SIZE) {
                if (input_failed(in)) return read_result::read_error;
                return malformed_record(buffer, "The input ends inside the block descriptor word at offset %llu.\n", at);
            }
            std::uint64_t length = block_length(descriptor);
            if (length == 0) {
                return malformed_record(buffer,
                                        "Invalid block descriptor word at offset %llu: %02X %02X %02X %02X is no "
                                        "block length of 8 to 32760.\n",
                                        at, descriptor[0], descriptor[1], descriptor[2], descriptor[3]);
            }
            framing.block_left = length - DESCRIPTOR_SIZE;
            if (framing.block_left == 0) continue;  // an empty block
        }
        unsigned long long at = offset_of(in);
        std::size_t got = read_descriptor(in, descriptor);
        if (got == 0 && !spanned && !framing.blocks) return ended_at_boundary(in);
        if (got < DESCRIPTOR_SIZE) {
            if (input_failed(in)) return read_result::read_error;
            return malformed_record(buffer, "The input ends inside the record descriptor word at offset %llu.\n", at);
        }
        if (!record_descriptor(descriptor)) {
            return malformed_record(buffer,
                                    "Invalid record descriptor word at offset %llu: %02X %02X %02X %02X is no record "
                                    "length of 4 to 32760 with a segment code of 0 to 3.\n",
                                    at, descriptor[0], descriptor[1], descriptor[2], descriptor[3]);
        }
        std::uint32_t length = length_of(descriptor);
        unsigned char segment = descriptor[2];
        if (framing.blocks) {
            if (length > framing.block_left) {
                return malformed_record(buffer,
                                        "The record descriptor word at offset %llu announces %u bytes, past the end of "
                                        "its block (%llu bytes left).\n",
                                        at, static_cast<unsigned>(length),
                                        static_cast<unsigned long long>(framing.block_left));
            }
            framing.block_left -= length;
        }
        bool begins = segment == WHOLE || segment == FIRST;
        if (begins == spanned) {
            return malformed_record(buffer,
                                    spanned ? "The record descriptor word at offset %llu begins a record inside a "
                                              "spanned one (segment code %u).\n"
                                            : "The record descriptor word at offset %llu goes on with a spanned record "
                                              "that has not begun (segment code %u).\n",
                                    at, static_cast<unsigned>(segment));
        }
        std::size_t size = length - DESCRIPTOR_SIZE;
        if (segment == WHOLE && size > 0 && static_cast<std::size_t>(in.end - in.next) >= size) {
            // The common case: the whole record lies in the block.
            show_record_in_block(buffer, in.next, size);
            in.next += size;
            count = static_cast<std::int32_t>(size);
            return read_result::record;
        }
        long long data = gather_data(buffer, stored, size);
        if (data < 0) return read_result::out_of_memory;
        if (static_cast<std::size_t>(data) < size) {
            if (input_failed(in)) return read_result::read_error;
            return malformed_record(buffer,
                                    "The record at offset %llu ends after %lld of its %u bytes.\n", at, data,
                                    static_cast<unsigned>(size));
        }
        stored += size;
        if (segment == WHOLE || segment == LAST) break;
        spanned = true;
    }
    count = stored > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(stored);
    return show_gathered_record(buffer, stored) ? read_result::record : read_result::out_of_memory;
}

}  // namespace kaz
