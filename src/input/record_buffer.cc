// The record buffer: its storage, and showing a record where it lies in the
// input block or gathered into the storage.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#define KAZ_MAPPED_STORAGE 1
#include <sys/mman.h>
#else
#define KAZ_MAPPED_STORAGE 0
#endif

#include "input/gather.h"
#include "input/record_reader.h"

namespace kaz {

namespace {

// The records that have no bytes of their own to show: an empty line (blank
// carriage control) and a frame of length 0 (NUL carriage control).
const unsigned char BLANK_RECORD[CONSTANT_RECORD_LENGTH] = " ";
const unsigned char EMPTY_RECORD[CONSTANT_RECORD_LENGTH] = "\0";

}  // namespace

bool allocate_record_buffer(record_buffer& buffer) {
    buffer = record_buffer{};
    buffer.record = EMPTY_RECORD;
    buffer.record_length = 1;
    return reserve_record_storage(buffer.storage, RECORD_BUFFER_SIZE);
}

read_result malformed_record(record_buffer& buffer, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    int length = std::vsnprintf(buffer.message, sizeof buffer.message, format, arguments);
    va_end(arguments);
    // A message longer than the space (none is) would be cut, not overrun.
    auto size = length > 0 ? static_cast<std::size_t>(length) : 0;
    buffer.diagnostic = buffer.message;
    buffer.diagnostic_size = size < sizeof buffer.message ? size : sizeof buffer.message - 1;
    return read_result::malformed;
}

read_result ended_at_boundary(const input_stream& in) {
    return input_failed(in) ? read_result::read_error : read_result::end;
}

namespace {

#if KAZ_MAPPED_STORAGE
// Storage for a record of this size or more is mapped on its own, in huge
// pages where the system gives them, and grows by moving its mapping rather
// than copying it.  Such a record is held in memory that the process has
// never touched, and a fresh small page costs far more than the copy into
// it (on virtual machines most of all).
constexpr std::size_t MAPPED_STORAGE = std::size_t{4} << 20;
constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;

bool is_mapped(std::size_t capacity) { return capacity >= MAPPED_STORAGE; }

// The length of the mapping that holds allocated bytes: whole huge pages,
// so that it keeps them when it moves.
std::size_t mapping_length(std::size_t allocated) {
    return allocated > SIZE_MAX - HUGE_PAGE ? 0 : (allocated + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
}

// Maps length bytes at an address aligned to HUGE_PAGE, so that huge pages
// can back it from its start.  Returns nullptr when the system refuses.
unsigned char* map_storage(std::size_t length) {
    std::size_t mapped = length + HUGE_PAGE;
    void* start = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) return nullptr;
    auto address = reinterpret_cast<std::uintptr_t>(start);
    std::uintptr_t aligned = (address + HUGE_PAGE - 1) & ~(std::uintptr_t{HUGE_PAGE} - 1);
    // The unaligned ends of the mapping go back.
    if (aligned > address) munmap(start, aligned - address);
    std::size_t after = address + mapped - (aligned + length);
    if (after > 0) munmap(reinterpret_cast<void*>(aligned + length), after);
    return reinterpret_cast<unsigned char*>(aligned);
}

// Moves mapped storage to a mapping of length bytes, keeping its pages.
unsigned char* remap_storage(unsigned char* storage, std::size_t old_length, std::size_t length) {
    void* moved = mremap(storage, old_length, length, MREMAP_MAYMOVE);
    return moved == MAP_FAILED ? nullptr : static_cast<unsigned char*>(moved);
}
#endif

// Moves storage of old_capacity bytes (0 for none) to new storage of
// capacity bytes, keeping its contents; both have STORAGE_SLACK bytes more.
// Returns nullptr when memory cannot be had; the old storage is then left as
// it was.
unsigned char* move_storage(unsigned char* storage, std::size_t old_capacity, std::size_t capacity) {
    std::size_t allocated = capacity + STORAGE_SLACK;
#if KAZ_MAPPED_STORAGE
    if (is_mapped(capacity)) {
        std::size_t length = mapping_length(allocated);
        if (length == 0) return nullptr;
        unsigned char* moved;
        if (is_mapped(old_capacity)) {
            moved = remap_storage(storage, mapping_length(old_capacity + STORAGE_SLACK), length);
        } else {
            moved = map_storage(length);
            if (moved != nullptr && storage != nullptr) {
                std::memcpy(moved, storage, old_capacity);
                std::free(storage);
            }
        }
        if (moved != nullptr) madvise(moved, length, MADV_HUGEPAGE);
        return moved;
    }
#else
    (void)old_capacity;
#endif
    return static_cast<unsigned char*>(std::realloc(storage, allocated));
}

}  // namespace

void release_record_buffer(record_buffer& buffer) {
    record_storage& storage = buffer.storage;
    if (storage.bytes != nullptr) {
#if KAZ_MAPPED_STORAGE
        if (is_mapped(storage.capacity)) {
            munmap(storage.bytes, mapping_length(storage.capacity + STORAGE_SLACK));
        } else {
            std::free(storage.bytes);
        }
#else
        std::free(storage.bytes);
#endif
    }
    std::free(storage.text_marks);
    storage = record_storage{nullptr, 0, nullptr, 0, false};
    buffer.record = EMPTY_RECORD;
}

bool reserve_record_storage(record_storage& storage, std::size_t size) {
    if (size <= storage.capacity) return true;
    std::size_t grown = storage.capacity > 0 ? storage.capacity : RECORD_BUFFER_SIZE;
    while (grown < size) {
        if (grown > SIZE_MAX / 2) {
            grown = size;
            break;
        }
        grown *= 2;
    }
    unsigned char* moved = grown <= SIZE_MAX - STORAGE_SLACK ? move_storage(storage.bytes, storage.capacity, grown) : nullptr;
    if (moved == nullptr) return false;
    storage.bytes = moved;
    storage.capacity = grown;
    return true;
}

namespace {

// What a stretch of text in the current input block holds: whether it has
// a control byte (see record_buffer) before its first NUL, and where that
// NUL stands (nullptr for none).
struct text_findings {
    bool has_controls;
    const unsigned char* nul;
};

text_findings look_at_text(const input_stream& in, const unsigned char* from, const unsigned char* to) {
    // Called only for a text with a marked byte (see any_marked).  The NUL
    // marks give the end of the text, and the text marks before it the
    // control bytes.
    if (!any_marked(input_nuls(in), from, to)) return text_findings{true, nullptr};
    const unsigned char* nul = next_marked(input_nuls(in), from, to);
    return text_findings{any_marked(input_text_bytes(in), from, nul), nul};
}

// Makes the text marks of the length bytes gathered in storage, the only
// marks that the tab expansion reads.  Returns false when memory for them
// cannot be had.
bool mark_storage(record_buffer& buffer, std::size_t length) {
    record_storage& storage = buffer.storage;
    std::size_t words = (length + MARK_GROUP - 1) / MARK_GROUP;
    if (words > storage.marks_capacity) {
        std::size_t grown = storage.capacity / MARK_GROUP + 1;
        void* moved = std::realloc(storage.text_marks, grown * sizeof(mark_word));
        if (moved == nullptr) return false;
        storage.text_marks = static_cast<mark_word*>(moved);
        storage.marks_capacity = grown;
    }
    mark_bytes(storage.bytes, length, mark_sets{nullptr, storage.text_marks, nullptr});
    buffer.text_marks = marks_view{storage.text_marks, storage.bytes};
    return true;
}

}  // namespace

void show_marked_record_in_block(record_buffer& buffer, const unsigned char* record, std::size_t length) {
    const unsigned char* text = record + 1;
    buffer.record = record;
    buffer.text_marks = input_text_bytes(*buffer.input);
    text_findings found = look_at_text(*buffer.input, text, record + length);
    buffer.text_length = found.nul != nullptr ? static_cast<std::size_t>(found.nul - text) : length - 1;
    buffer.text_has_controls = found.has_controls;
}

bool gather_bytes(record_buffer& buffer, std::size_t stored, const unsigned char* from, const unsigned char* to) {
    record_storage& storage = buffer.storage;
    auto size = static_cast<std::size_t>(to - from);
    if (size > SIZE_MAX - 1 - stored || !reserve_record_storage(storage, stored + size + 1)) return false;
    std::memcpy(storage.bytes + stored, from, size);
    if (stored == 0) {
        buffer.text_length = 0;
        buffer.text_has_controls = false;
        storage.text_ended = false;
        ++from;  // byte 0 is the carriage-control character, not text
    }
    if (storage.text_ended || !any_marked(input_text_bytes(*buffer.input), from, to)) return true;
    text_findings found = look_at_text(*buffer.input, from, to);
    buffer.text_has_controls = buffer.text_has_controls || found.has_controls;
    if (found.nul != nullptr) {
        storage.text_ended = true;
        buffer.text_length = stored + static_cast<std::size_t>(found.nul - (to - size)) - 1;
    }
    return true;
}

bool show_gathered_record(record_buffer& buffer, std::size_t length) {
    record_storage& storage = buffer.storage;
    storage.bytes[length] = '\0';
    buffer.record_length = length == 0 ? 1 : length;
    if (length == 0) {
        buffer.record = EMPTY_RECORD;
        buffer.text_length = 0;
        buffer.text_has_controls = false;
        return true;
    }
    buffer.record = storage.bytes;
    if (!storage.text_ended) buffer.text_length = length - 1;
    return !buffer.text_has_controls || mark_storage(buffer, length);
}

void show_blank_record(record_buffer& buffer) {
    buffer.record = BLANK_RECORD;
    buffer.record_length = 1;
    buffer.text_length = 0;
    buffer.text_has_controls = false;
}

}  // namespace kaz
