// Pages compressed beside the writer.  The writer draws each page's
// content whole and gathers the pages in batches; worker threads compress
// the batches in flight, each page a stream of its own, while the writer
// draws the next; and the writer writes each batch's pages when their turn
// comes, in the order they were drawn.  Object numbers are given as each
// page is written, so the file's bytes are the same whatever the number of
// workers, none included (then the writer compresses each batch itself, as
// it hands it in).  A batch holds many small pages, so that a listing of a
// million one-line pages does not wake a thread a million times.
//
// A bounded number of batches is in flight, each of about BATCH_BYTES and
// at most one page more, no page larger than LARGEST_PIPED_PAGE: memory
// does not grow with the listing.  A page larger than that is compressed by
// the writer as it is drawn, once the pages before it are written.
#ifndef KAZ_PDF_PAGE_PIPELINE_H
#define KAZ_PDF_PAGE_PIPELINE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pdf/deflate_stream.h"
#include "pdf/painter.h"
#include "printer/geometry.h"
#include "stream/workers.h"

namespace kaz {

// The largest page content that goes through the pipeline.
constexpr std::size_t LARGEST_PIPED_PAGE = 1024 * 1024;
static_assert(LARGEST_PIPED_PAGE <= (std::size_t{1} << 30),
              "a piped page is compressed in one call of zlib, whose counts are 32 bits wide");
static_assert(LARGEST_PIPED_PAGE >= CONTENT_PIECE, "a page too large for the pipeline is streamed in pieces");

// A batch is handed in once its pages hold this many bytes, or this many
// pages.
constexpr std::size_t BATCH_BYTES = 256 * 1024;
constexpr std::size_t BATCH_PAGES = 512;
static_assert(BATCH_PAGES >= 1, "a batch holds a page");

// Batches in flight for each worker: one being compressed, one waiting.
constexpr std::size_t BATCHES_IN_FLIGHT_PER_WORKER = 2;
static_assert(BATCHES_IN_FLIGHT_PER_WORKER >= 1, "a worker has a batch to compress");

// The most workers a pipeline starts.
constexpr unsigned MOST_COMPRESSING_THREADS = 64;

// A page of a batch.
struct piped_page {
    std::size_t start = 0, size = 0;            // its operators in the batch
    std::size_t packed_start = 0, packed_size = 0;  // compressed, likewise
    std::uint64_t index = 0;                    // its place among the pages
    millipoints width = 0, height = 0;          // its media box
};

// A batch of pages.
struct piped_batch {
    enum class state { free, queued, compressing, done } now = state::free;
    std::string content;                  // the pages' operators, in order
    std::vector<piped_page> pages;
    std::vector<unsigned char> packed;    // compressed, in order
    int error = 0;                        // of its compression
};

struct page_pipeline {
    unsigned workers = 0;                 // started; 0: the writer compresses
    int level = DEFAULT_COMPRESSION;
    piped_batch gathering;                // the writer's, not handed in yet
    std::vector<piped_batch> slots;       // a ring of the batches in flight
    std::uint64_t handed_in = 0;          // batches handed in so far
    std::uint64_t written = 0;            // batches written so far
    bool stopping = false;
    work_guard* guard = nullptr;
    background_threads* threads = nullptr;
    whole_deflater own;                   // the writer's, without workers
};

// Starts a pipeline of up to workers threads (fewer, or none, where the
// system starts fewer), compressing at level.
void start_pipeline(page_pipeline& pipeline, unsigned workers, int level);

// Adds a page to the batch being gathered.
void gather_page(page_pipeline& pipeline, const std::string& content, std::uint64_t index, millipoints width,
                 millipoints height);

// Whether the batch being gathered is full, or empty.
bool batch_full(const page_pipeline& pipeline);
inline bool batch_empty(const page_pipeline& pipeline) { return pipeline.gathering.pages.empty(); }

// Whether a batch can be handed in without waiting.
bool pipeline_has_room(const page_pipeline& pipeline);

// Hands the batch gathered in.  Requires room.
void hand_in_batch(page_pipeline& pipeline);

// The oldest batch not yet written, once it is compressed, or null: when
// wait, it waits for it (null only when none is in flight).
piped_batch* next_to_write(page_pipeline& pipeline, bool wait);

// The oldest batch has been written: its slot is free again.
void batch_written(page_pipeline& pipeline);

// Stops the workers and gives up what the pipeline holds.
void stop_pipeline(page_pipeline& pipeline);

}  // namespace kaz

#endif
