// The objects room of the PDF writer: the file's bytes, counted as they are
// written; objects, numbered as they are added; the cross-reference table
// that gives each object's offset; and the trailer, whose file identifier
// is the digest of the file's own bytes, so that the same listing always
// gives the same file.
//
// A failed write is kept, with its error number, at the moment it fails;
// every later write is dropped, and the document reports it at its end.
#ifndef KAZ_PDF_OBJECTS_H
#define KAZ_PDF_OBJECTS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/md5.h"

namespace kaz {

// A scratch file for what the writer keeps aside: a descriptor open for
// reading and writing, which nobody else uses and which goes when it is
// closed, or -1 when none can be had.
struct scratch_maker {
    int (*make)(void* state);
    void* state;
};

// Offsets kept in memory before the oldest go to a scratch file, and how
// many go at a time.
constexpr std::size_t OFFSETS_IN_MEMORY = 512 * 1024;
constexpr std::size_t OFFSETS_SET_ASIDE = 256 * 1024;
static_assert(OFFSETS_SET_ASIDE <= OFFSETS_IN_MEMORY, "no more offsets are set aside than are kept in memory");

// Offsets of objects, by number.  The most recent are in memory; when many,
// the oldest go to a scratch file, so that a document of millions of pages
// takes no more memory than one of thousands.
struct offset_table {
    std::size_t in_memory = OFFSETS_IN_MEMORY;   // (a test sets them lower)
    std::size_t set_aside = OFFSETS_SET_ASIDE;
    std::vector<std::uint64_t> recent;  // of the objects from first_recent on
    std::uint64_t first_recent = 1;     // object 0 is the head of the free list
    int scratch = -1;                   // the older offsets, 8 bytes each, at
                                        // 8 (number - 1); -1 while none
    scratch_maker make_scratch = {nullptr, nullptr};
    bool no_scratch = false;            // a scratch file could not be had:
                                        // everything stays in memory
};

// A thread that digests and writes the file's bytes a buffer at a time,
// while the next buffer fills (objects.cc).
struct file_helper;

struct pdf_file {
    int descriptor = -1;                // where the bytes go
    std::vector<unsigned char> buffer;  // bytes not yet written
    std::uint64_t offset = 0;           // bytes put so far, buffered or not
    int error = 0;                      // the error number of the first
                                        // failure, or 0
    const char* error_cause = nullptr;  // what failed, for the message, when
                                        // it was not a write
    md5_state digest;                   // of every byte handed on
    file_helper* helper = nullptr;      // null: the bytes are digested and
                                        // written by the caller
    offset_table offsets;
    std::uint64_t objects = 0;          // numbers given so far
};

// Starts a file on descriptor, which must be open for writing in binary.
void start_pdf_file(pdf_file& file, int descriptor, scratch_maker scratch);

// Digests and writes the file's bytes on a thread of their own from now
// on, where the system starts one; the file's bytes are the same either
// way.  stop_writing_beside waits for what the helper holds (not what is
// buffered: flush_pdf_file hands that on) and ends its thread.
void write_beside(pdf_file& file);
void stop_writing_beside(pdf_file& file);

// Appends bytes to the file.
void put(pdf_file& file, const void* bytes, std::size_t size);
inline void put(pdf_file& file, std::string_view text) { put(file, text.data(), text.size()); }

// Gives the next object number, for an object written later.
std::uint64_t reserve_object(pdf_file& file);

// Begins object number, which was reserved: notes its offset and writes
// "N 0 obj".
void begin_object(pdf_file& file, std::uint64_t number);

// Reserves a number and begins its object; returns the number.
std::uint64_t begin_new_object(pdf_file& file);

// Ends the object begun last.
void end_object(pdf_file& file);

// Writes a whole object: "N 0 obj", body, "endobj".
void write_object(pdf_file& file, std::uint64_t number, std::string_view body);

// "N 0 R".
std::string reference(std::uint64_t number);

// The largest offset a cross-reference entry can hold (ten digits).
constexpr std::uint64_t LARGEST_OFFSET = 9999999999ull;

// Writes the cross-reference table and the trailer, with entries (such as
// "/Root 1 0 R /Info 2 0 R") and the file identifier, and hands every byte
// to the descriptor.  Returns false when something failed (error).
bool finish_pdf_file(pdf_file& file, std::string_view trailer_entries);

// Hands the buffered bytes to the descriptor.
bool flush_pdf_file(pdf_file& file);

}  // namespace kaz

#endif
