/*
 * Writes a PDF's bytes through a buffer, counting the offset of every byte, numbering objects and
 * noting where each one begins. It then writes the cross-reference table and a trailer whose
 * identifier is the MD5 of everything before it. A flush either digests and writes the buffer on
 * the caller's thread, or swaps it with a helper thread's buffer so that one buffer fills while
 * the other is written. Once the offsets in memory reach in_memory entries, the oldest set_aside
 * of them move to a scratch file. The first failure is kept, and it stops every later write.
 */
#include "pdf/objects.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "stream/output.h"
#include "stream/system.h"
#include "stream/workers.h"

#ifdef _WIN32
// _lseeki64 takes a 64-bit position on Windows.
#define kaz_seek _lseeki64
#else
#define kaz_seek lseek
#endif

namespace kaz {

namespace {

// Bytes gathered before they are written: large enough for few system calls.
constexpr std::size_t FILE_BUFFER = 256 * 1024;

// Reads size bytes from descriptor at position; returns 0 or the error
// number.
int read_at(int descriptor, std::uint64_t position, unsigned char* bytes, std::size_t size) {
    if (kaz_seek(descriptor, static_cast<long long>(position), SEEK_SET) < 0) return errno;
    // A short read goes on until size bytes have come; an interrupted read is tried again, and an
    // end of file that comes early counts as EIO.
    while (size > 0) {
        auto got = kaz_read(descriptor, bytes, static_cast<unsigned>(size));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return got < 0 ? errno : EIO;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return 0;
}

int write_at(int descriptor, std::uint64_t position, const unsigned char* bytes, std::size_t size) {
    if (kaz_seek(descriptor, static_cast<long long>(position), SEEK_SET) < 0) return errno;
    return write_to_descriptor(descriptor, bytes, size);
}

void fail(pdf_file& file, int error_number, const char* cause) {
    // Only the first failure is kept, so the message names what went wrong first and not what
    // followed from it.
    if (file.error != 0) return;
    file.error = error_number;
    file.error_cause = cause;
}

// Offsets as eight bytes, least significant first.
void encode_offsets(const std::uint64_t* offsets, std::size_t count, unsigned char* bytes) {
    // For example, offset 0x0102 becomes the bytes 02 01 00 00 00 00 00 00.
    for (std::size_t i = 0; i < count; ++i) {
        for (int k = 0; k < 8; ++k) bytes[8 * i + k] = static_cast<unsigned char>(offsets[i] >> (8 * k));
    }
}

void decode_offsets(const unsigned char* bytes, std::size_t count, std::uint64_t* offsets) {
    for (std::size_t i = 0; i < count; ++i) {
        std::uint64_t value = 0;
        // Going from the most significant byte down undoes encode_offsets.
        for (int k = 7; k >= 0; --k) value = value << 8 | bytes[8 * i + k];
        offsets[i] = value;
    }
}

// Moves the oldest offsets in memory to the scratch file, when there are
// many and a scratch file can be had.
void set_offsets_aside(pdf_file& file) {
    offset_table& table = file.offsets;
    // This runs after each reservation, so recent reaches exactly in_memory entries and then loses
    // set_aside of them; without a scratch file, recent simply grows.
    if (table.recent.size() < table.in_memory || table.no_scratch) return;
    if (table.scratch < 0) {
        table.scratch = table.make_scratch.make != nullptr ? table.make_scratch.make(table.make_scratch.state) : -1;
        if (table.scratch < 0) {
            table.no_scratch = true;
            return;
        }
    }
    std::vector<unsigned char> bytes(table.set_aside * 8);
    encode_offsets(table.recent.data(), table.set_aside, bytes.data());
    // Object n's offset lives at 8 (n - 1): with first_recent 1 and set_aside 4, objects 1 to 4
    // fill bytes 0 to 31.
    int failed = write_at(table.scratch, (table.first_recent - 1) * 8, bytes.data(), bytes.size());
    if (failed != 0) {
        fail(file, failed, "a scratch file");
        return;
    }
    // The offsets leave memory only once the write has succeeded.
    table.recent.erase(table.recent.begin(), table.recent.begin() + static_cast<std::ptrdiff_t>(table.set_aside));
    table.first_recent += table.set_aside;
}

void set_offset(pdf_file& file, std::uint64_t number, std::uint64_t offset) {
    offset_table& table = file.offsets;
    // An object begun long after it was reserved may already have its offset in the scratch file,
    // and it is patched there.
    if (number >= table.first_recent) {
        table.recent[number - table.first_recent] = offset;
        return;
    }
    unsigned char bytes[8];
    encode_offsets(&offset, 1, bytes);
    int failed = write_at(table.scratch, (number - 1) * 8, bytes, 8);
    if (failed != 0) fail(file, failed, "a scratch file");
}

// Puts the cross-reference entries of count objects from offsets.
bool put_entries(pdf_file& file, const std::uint64_t* offsets, std::size_t count) {
    char entry[24];
    for (std::size_t i = 0; i < count; ++i) {
        if (offsets[i] > LARGEST_OFFSET) {
            // Ten digits is all an entry has: a larger offset would be
            // written wrong, so the file is refused instead.
            fail(file, EFBIG, "the cross-reference table, whose offsets have ten digits,");
            return false;
        }
        // Each entry is exactly 20 bytes: ten digits, the generation and the n flag, ending with a
        // space and a newline; the null that snprintf adds is not put.
        std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(offsets[i]));
        put(file, entry, 20);
    }
    return true;
}

}  // namespace

// Shared between the writer's thread and the helper's thread. busy, stopping and error change only
// under guard, and while busy is set, handed belongs to the helper.
struct file_helper {
    work_guard* guard = nullptr;
    background_threads* thread = nullptr;
    std::vector<unsigned char> handed;   // the buffer being written
    bool busy = false;                   // handed holds bytes to write
    bool stopping = false;
    int error = 0;                       // of a write that failed
    int descriptor = -1;
    md5_state* digest = nullptr;
};

namespace {

// Sleeps until it is handed a buffer or asked to stop. It digests and writes outside the lock, so
// the writer can fill its next buffer meanwhile, then clears busy and wakes the writer. It stops
// only when nothing is left to write.
void digest_and_write(void* state) {
    auto& helper = *static_cast<file_helper*>(state);
    lock_work(helper.guard);
    for (;;) {
        if (!helper.busy) {
            if (helper.stopping) break;
            wait_for_work(helper.guard);
            continue;
        }
        unlock_work(helper.guard);
        md5_update(*helper.digest, helper.handed.data(), helper.handed.size());
        // After a failure, later buffers are still digested but no longer written.
        int failed = helper.error == 0 ? write_to_descriptor(helper.descriptor, helper.handed.data(), helper.handed.size())
                                       : 0;
        lock_work(helper.guard);
        if (failed != 0 && helper.error == 0) helper.error = failed;
        helper.handed.clear();
        helper.busy = false;
        wake_workers(helper.guard);
    }
    unlock_work(helper.guard);
}

// Waits for the helper to finish what it holds, and takes its failure.
void wait_for_helper(pdf_file& file) {
    file_helper& helper = *file.helper;
    lock_work(helper.guard);
    while (helper.busy) wait_for_work(helper.guard);
    int failed = helper.error;
    unlock_work(helper.guard);
    // A null cause marks the failure as a write of the file itself.
    if (failed != 0) fail(file, failed, nullptr);
}

// Digests and writes bytes on the caller's thread, after whatever the
// helper holds.
void digest_and_write_here(pdf_file& file, const unsigned char* bytes, std::size_t size) {
    // Waiting first keeps the order: bytes already handed to the helper are digested and written
    // before these.
    if (file.helper != nullptr) wait_for_helper(file);
    if (file.error != 0) return;
    md5_update(file.digest, bytes, size);
    int failed = write_to_descriptor(file.descriptor, bytes, size);
    if (failed != 0) fail(file, failed, nullptr);
}

}  // namespace

void write_beside(pdf_file& file) {
    if (file.helper != nullptr) return;
    // Without memory, a guard or a thread, writing simply stays on the caller's thread.
    auto* helper = new (std::nothrow) file_helper;
    if (helper == nullptr) return;
    helper->guard = make_work_guard();
    helper->descriptor = file.descriptor;
    helper->digest = &file.digest;
    helper->handed.reserve(FILE_BUFFER);
    unsigned started = 0;
    if (helper->guard != nullptr) helper->thread = start_threads(1, digest_and_write, helper, started);
    if (started == 0) {
        free_work_guard(helper->guard);
        delete helper;
        return;
    }
    file.helper = helper;
}

void stop_writing_beside(pdf_file& file) {
    if (file.helper == nullptr) return;
    file_helper* helper = file.helper;
    // The helper is idle before stopping is set, so its thread ends with nothing left unwritten.
    wait_for_helper(file);
    lock_work(helper->guard);
    helper->stopping = true;
    wake_workers(helper->guard);
    unlock_work(helper->guard);
    join_threads(helper->thread);
    free_work_guard(helper->guard);
    delete helper;
    file.helper = nullptr;
}

void start_pdf_file(pdf_file& file, int descriptor, scratch_maker scratch) {
    file.descriptor = descriptor;
    file.buffer.clear();
    file.buffer.reserve(FILE_BUFFER);
    file.offsets.make_scratch = scratch;
}

bool flush_pdf_file(pdf_file& file) {
    if (file.error == 0 && !file.buffer.empty()) {
        if (file.helper != nullptr) {
            // The full buffer goes to the helper, and its emptied one comes
            // back to be filled.
            wait_for_helper(file);
            file_helper& helper = *file.helper;
            if (file.error == 0) {
                lock_work(helper.guard);
                // The swap moves no bytes: the helper takes the full buffer and the file takes
                // back the emptied one, and both keep their reserved capacity.
                helper.handed.swap(file.buffer);
                helper.busy = true;
                wake_workers(helper.guard);
                unlock_work(helper.guard);
            }
        } else {
            digest_and_write_here(file, file.buffer.data(), file.buffer.size());
        }
    }
    file.buffer.clear();
    return file.error == 0;
}

void put(pdf_file& file, const void* bytes, std::size_t size) {
    // The offset counts every byte, even one dropped after a failure.
    file.offset += size;
    if (file.error != 0) return;
    const auto* from = static_cast<const unsigned char*>(bytes);
    // For example, with 200 KiB buffered, 100 KiB more flushes the buffer first; a piece of 256
    // KiB or more is written directly without being buffered.
    if (file.buffer.size() + size > FILE_BUFFER) {
        flush_pdf_file(file);
        if (size >= FILE_BUFFER) {
            digest_and_write_here(file, from, size);
            return;
        }
    }
    file.buffer.insert(file.buffer.end(), from, from + size);
}

std::uint64_t reserve_object(pdf_file& file) {
    ++file.objects;
    // The entry keeps its place at objects - first_recent until begin_object sets it.
    file.offsets.recent.push_back(0);
    set_offsets_aside(file);
    return file.objects;
}

void begin_object(pdf_file& file, std::uint64_t number) {
    // The offset is taken before the header, so the table points at "N 0 obj".
    set_offset(file, number, file.offset);
    char head[32];
    int length = std::snprintf(head, sizeof head, "%llu 0 obj\n", static_cast<unsigned long long>(number));
    put(file, head, static_cast<std::size_t>(length));
}

std::uint64_t begin_new_object(pdf_file& file) {
    std::uint64_t number = reserve_object(file);
    begin_object(file, number);
    return number;
}

void end_object(pdf_file& file) { put(file, "endobj\n"); }

void write_object(pdf_file& file, std::uint64_t number, std::string_view body) {
    begin_object(file, number);
    put(file, body);
    // This keeps "endobj" on a line of its own.
    if (body.empty() || body.back() != '\n') put(file, "\n");
    end_object(file);
}

std::string reference(std::uint64_t number) { return std::to_string(number) + " 0 R"; }

bool finish_pdf_file(pdf_file& file, std::string_view trailer_entries) {
    // xref is the offset of the table itself, which startxref names at the end.
    std::uint64_t xref = file.offset;
    // Size counts object 0, the head of the free list: objects 1 to n give n + 1.
    std::uint64_t size = file.objects + 1;
    put(file, "xref\n0 " + std::to_string(size) + "\n0000000000 65535 f \n");
    offset_table& table = file.offsets;
    // The offsets set aside, a piece at a time, then those in memory.
    if (table.first_recent > 1 && file.error == 0) {
        // The offsets are read back set_aside at a time, and the last piece may be shorter: with
        // first_recent 11 and set_aside 4, the pieces start at 1, 5 and 9 and hold 4, 4 and 2
        // offsets.
        std::vector<std::uint64_t> piece(table.set_aside);
        std::vector<unsigned char> bytes(table.set_aside * 8);
        for (std::uint64_t from = 1; from < table.first_recent && file.error == 0; from += table.set_aside) {
            std::uint64_t left = table.first_recent - from;
            std::size_t count = left < table.set_aside ? static_cast<std::size_t>(left) : table.set_aside;
            int failed = read_at(table.scratch, (from - 1) * 8, bytes.data(), count * 8);
            if (failed != 0) {
                fail(file, failed, "a scratch file");
                break;
            }
            decode_offsets(bytes.data(), count, piece.data());
            put_entries(file, piece.data(), count);
        }
    }
    put_entries(file, table.recent.data(), table.recent.size());
    // The table's own offset is held to the same ten-digit limit.
    if (xref > LARGEST_OFFSET) fail(file, EFBIG, "the cross-reference table, whose offsets have ten digits,");

    // The file identifier: the digest of every byte before the trailer,
    // all of them handed on first.
    flush_pdf_file(file);
    // Waiting makes sure the helper has digested every byte before the state is copied.
    if (file.helper != nullptr) wait_for_helper(file);
    // md5_finish spends the state it is given, so it works on a copy, and file.digest goes on
    // taking the trailer's bytes.
    md5_state digest = file.digest;
    unsigned char identifier[16];
    md5_finish(digest, identifier);
    char hex[33];
    // Each byte becomes two uppercase hex digits; the size of 3 leaves room for snprintf's null,
    // which the next pair overwrites.
    for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02X", identifier[i]);
    std::string id = std::string("<") + hex + ">";
    put(file, "trailer\n<< /Size " + std::to_string(size) + " " + std::string(trailer_entries) + " /ID [" + id + " " +
                  id + "] >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
    flush_pdf_file(file);
    // After the final flush, stopping waits until the helper has written the last buffer.
    stop_writing_beside(file);
    return file.error == 0;
}

}  // namespace kaz
