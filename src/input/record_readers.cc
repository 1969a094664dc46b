// The two record-structured forms: fixed-length records (-f N) and
// length-framed records (-v), as Fortran runtimes write unformatted files.
// A record that ends early or whose framing does not agree is malformed:
// the reader says so, with its diagnostic, and the records before it stand.
#include <cstdio>
#include <cstring>

#include "input/gather.h"
#include "input/record_reader.h"
#include "stream/input.h"

namespace kaz {

namespace {

constexpr std::size_t LENGTH_FIELD_SIZE = 4;

// A frame whose trailing length is missing: the diagnostic shows the
// record's bytes as a string, up to their first NUL, however long, so it
// is put together in the record's own storage, the prefix moved in front of
// the record's bytes.
read_result missing_trailing_length(record_buffer& buffer) {
    static const char prefix[] = "Unexpected EOF. Last data read was: ";
    record_storage& storage = buffer.storage;
    std::size_t record = std::strlen(reinterpret_cast<const char*>(storage.bytes));
    if (!reserve_record_storage(storage, record + sizeof prefix + 1)) return read_result::out_of_memory;
    std::memmove(storage.bytes + sizeof prefix - 1, storage.bytes, record);
    std::memcpy(storage.bytes, prefix, sizeof prefix - 1);
    storage.bytes[sizeof prefix - 1 + record] = '\n';
    buffer.diagnostic = reinterpret_cast<const char*>(storage.bytes);
    buffer.diagnostic_size = sizeof prefix + record;
    return read_result::malformed;
}

// Gathers up to size record bytes into storage from byte 0, over as many
// input blocks as it takes.  Storage grows as the bytes arrive, never ahead
// of them, so a record size far beyond the input costs no memory.  The
// number of bytes gathered goes to stored, less than size only at the end
// of the input.  Returns false when memory cannot be had.
bool gather_record_bytes(record_buffer& buffer, std::size_t size, std::size_t& stored) {
    input_stream& in = *buffer.input;
    stored = 0;
    while (stored < size) {
        std::size_t available = input_available(in);
        if (available == 0) break;
        std::size_t piece = size - stored < available ? size - stored : available;
        if (!gather_bytes(buffer, stored, in.next, in.next + piece)) return false;
        in.next += piece;
        stored += piece;
    }
    return true;
}

// Bytes left in the current block.
std::size_t left_in_block(const input_stream& in) { return static_cast<std::size_t>(in.end - in.next); }

// A length field: signed 32-bit, two's complement, least significant byte
// first, whatever the byte order of the machine.
std::int32_t decode_length(const unsigned char field[LENGTH_FIELD_SIZE]) {
    std::uint32_t value = static_cast<std::uint32_t>(field[0]) | static_cast<std::uint32_t>(field[1]) << 8 |
                          static_cast<std::uint32_t>(field[2]) << 16 | static_cast<std::uint32_t>(field[3]) << 24;
    std::int32_t result;
    std::memcpy(&result, &value, sizeof result);
    return result;
}

// Reads a length field into field.  Returns false when the input ends first.
bool read_length_field(input_stream& in, unsigned char field[LENGTH_FIELD_SIZE]) {
    if (in.end - in.next >= static_cast<std::ptrdiff_t>(LENGTH_FIELD_SIZE)) {
        std::memcpy(field, in.next, LENGTH_FIELD_SIZE);
        in.next += LENGTH_FIELD_SIZE;
        return true;
    }
    return read_input(in, field, LENGTH_FIELD_SIZE) == LENGTH_FIELD_SIZE;
}

}  // namespace

read_result read_fixed_record(record_buffer& buffer, std::int32_t& count) {
    // The command line admits no negative size; should one arrive anyway it
    // reads nothing, like a size of 0.
    input_stream& in = *buffer.input;
    std::size_t size = count > 0 ? static_cast<std::size_t>(count) : 0;
    if (size == 0) return read_result::end;
    if (input_available(in) == 0) return ended_at_boundary(in);
    if (left_in_block(in) >= size) {
        // The common case: the whole record lies in the block.
        show_record_in_block(buffer, in.next, size);
        in.next += size;
        return read_result::record;
    }
    std::size_t got;
    if (!gather_record_bytes(buffer, size, got)) return read_result::out_of_memory;
    if (got < size) {
        if (input_failed(in)) return read_result::read_error;
        return malformed_record(buffer,
                                "ERROR: partial record read. Specified recordsize: %d. %d bytes actually read.\n",
                                static_cast<int>(size), static_cast<int>(got));
    }
    return show_gathered_record(buffer, size) ? read_result::record : read_result::out_of_memory;
}

namespace {

// Checks a frame's trailing length against its leading one.
read_result check_trailing_length(record_buffer& buffer, std::int32_t length,
                                  const unsigned char field[LENGTH_FIELD_SIZE]) {
    std::int32_t trailing = decode_length(field);
    if (trailing == length) return read_result::record;
    return malformed_record(buffer, "Data length check failed. First length = %d, second length = %d.\n",
                            static_cast<int>(length), static_cast<int>(trailing));
}

}  // namespace

read_result read_variable_record(record_buffer& buffer, std::int32_t& count) {
    input_stream& in = *buffer.input;
    unsigned char field[LENGTH_FIELD_SIZE];
    // Fewer than four bytes after the last frame are no frame at all.
    if (!read_length_field(in, field)) return ended_at_boundary(in);
    std::int32_t length = decode_length(field);
    count = length;  // kept as the readers have always given it; nothing reads it
    if (length < 0) return malformed_record(buffer, "Invalid record length %d.\n", static_cast<int>(length));
    auto size = static_cast<std::size_t>(length);

    if (size > 0 && left_in_block(in) >= size + LENGTH_FIELD_SIZE) {
        // The common case: the record and its trailing length lie in the
        // block, and the record is shown where it lies.
        const unsigned char* record = in.next;
        read_result checked = check_trailing_length(buffer, length, record + size);
        if (checked != read_result::record) return checked;
        in.next = record + size + LENGTH_FIELD_SIZE;
        show_record_in_block(buffer, record, size);
        return read_result::record;
    }

    std::size_t got;
    if (!gather_record_bytes(buffer, size, got)) return read_result::out_of_memory;
    if (got < size) {
        if (input_failed(in)) return read_result::read_error;
        return malformed_record(buffer, "Not enough data read. Expected %d bytes, read %d.\n",
                                static_cast<int>(length), static_cast<int>(got));
    }
    if (!show_gathered_record(buffer, size)) return read_result::out_of_memory;
    if (!read_length_field(in, field)) {
        if (input_failed(in)) return read_result::read_error;
        return missing_trailing_length(buffer);
    }
    return check_trailing_length(buffer, length, field);
}

}  // namespace kaz
