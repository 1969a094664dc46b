/*
 * Moves page batches through a ring of slots shared by the writer and the compressing workers. The
 * writer fills gathering with gather_page until batch_full, and once pipeline_has_room it hands
 * the batch into the slot at handed_in. It then takes the oldest slot with next_to_write and frees
 * it with batch_written. Workers move each slot from queued through compressing to done under
 * guard. Slot i % slots.size() holds batch i, so at most slots.size() batches are in flight.
 */
#include "pdf/page_pipeline.h"

#include <cerrno>
#include <new>
#include <utility>

namespace kaz {

namespace {

piped_batch& slot_of(page_pipeline& pipeline, std::uint64_t batch) {
    // Batch numbers keep counting past the ring's size: with 6 slots, batch 7 lands in slot 1. The
    // ring must hold at least one slot, which start_pipeline provides.
    return pipeline.slots[static_cast<std::size_t>(batch % pipeline.slots.size())];
}

// Compresses a batch's pages, each a stream of its own, whichever thread
// it is on.
void compress(whole_deflater& compressor, int level, piped_batch& batch) {
    batch.packed.clear();
    try {
        for (piped_page& page : batch.pages) {
            // Each page is deflated alone into the shared packed buffer, so its stream is
            // packed[packed_start, packed_start + packed_size).
            page.packed_start = batch.packed.size();
            batch.error = deflate_whole(compressor, level, batch.content.data() + page.start, page.size, batch.packed);
            page.packed_size = batch.packed.size() - page.packed_start;
            // The first failing page ends the batch; the pages after it keep their old packed
            // fields.
            if (batch.error != 0) return;
        }
    } catch (const std::bad_alloc&) {
        batch.error = ENOMEM;
    }
}

// A worker: takes the oldest batch waiting, compresses it, and goes on
// until the pipeline stops.
void compress_batches(void* state) {
    auto& pipeline = *static_cast<page_pipeline*>(state);
    whole_deflater compressor;
    lock_work(pipeline.guard);
    for (;;) {
        piped_batch* taken = nullptr;
        // The scan starts at the oldest unwritten batch, so the earliest queued one is taken
        // first.
        for (std::uint64_t batch = pipeline.written; batch < pipeline.handed_in && taken == nullptr; ++batch) {
            piped_batch& slot = slot_of(pipeline, batch);
            if (slot.now == piped_batch::state::queued) taken = &slot;
        }
        if (taken == nullptr) {
            // Stopping takes effect only once no queued batch is left, so batches handed in before
            // stop_pipeline are still compressed.
            if (pipeline.stopping) break;
            wait_for_work(pipeline.guard);
            continue;
        }
        taken->now = piped_batch::state::compressing;
        // The lock is released while compressing so the writer and other workers can go on; the
        // compressing state keeps other workers off this slot.
        unlock_work(pipeline.guard);
        compress(compressor, pipeline.level, *taken);
        lock_work(pipeline.guard);
        taken->now = piped_batch::state::done;
        // Wakes the writer if it waits in next_to_write for this batch.
        wake_workers(pipeline.guard);
    }
    unlock_work(pipeline.guard);
    release_whole_deflater(compressor);
}

}  // namespace

void start_pipeline(page_pipeline& pipeline, unsigned workers, int level) {
    pipeline.level = level;
    pipeline.workers = 0;
    // Three workers give 6 slots; a request for 100 is cut to 64 workers and 128 slots.
    if (workers > MOST_COMPRESSING_THREADS) workers = MOST_COMPRESSING_THREADS;
    if (workers > 0) pipeline.guard = make_work_guard();
    if (pipeline.guard != nullptr) {
        pipeline.slots.resize(std::size_t{workers} * BATCHES_IN_FLIGHT_PER_WORKER);
        pipeline.threads = start_threads(workers, compress_batches, &pipeline, pipeline.workers);
    }
    if (pipeline.workers == 0) {
        // The writer compresses each batch as it hands it in.
        free_work_guard(pipeline.guard);
        pipeline.guard = nullptr;
        // One slot is enough here: hand_in_batch compresses at once, and pipeline_has_room admits
        // the next batch only after this one is written.
        pipeline.slots.resize(1);
    }
}

void gather_page(page_pipeline& pipeline, const std::string& content, std::uint64_t index, millipoints width,
                 millipoints height) {
    piped_batch& batch = pipeline.gathering;
    piped_page page;
    // start is taken before appending, so the page's operators are content[start, start + size).
    page.start = batch.content.size();
    page.size = content.size();
    page.index = index;
    page.width = width;
    page.height = height;
    batch.content += content;
    batch.pages.push_back(page);
}

bool batch_full(const page_pipeline& pipeline) {
    // Either limit ends a batch: 512 pages of 20 bytes each, or one 300 KiB page alone.
    return pipeline.gathering.content.size() >= BATCH_BYTES || pipeline.gathering.pages.size() >= BATCH_PAGES;
}

bool pipeline_has_room(const page_pipeline& pipeline) {
    // written never passes handed_in, so the difference is the number of batches in flight; with 6
    // slots, handed_in 9 and written 3 leave no room.
    return pipeline.handed_in - pipeline.written < pipeline.slots.size();
}

void hand_in_batch(page_pipeline& pipeline) {
    if (pipeline.guard != nullptr) lock_work(pipeline.guard);
    // Without room, this slot could still hold a batch not yet written.
    piped_batch& batch = slot_of(pipeline, pipeline.handed_in++);
    // The slots and the batch gathered trade their room, kept from batch to
    // batch.
    batch.content.swap(pipeline.gathering.content);
    batch.pages.swap(pipeline.gathering.pages);
    // After the swap, gathering holds the slot's old, already written buffers; clearing them keeps
    // their capacity.
    pipeline.gathering.content.clear();
    pipeline.gathering.pages.clear();
    batch.error = 0;
    // This is set under the lock, so a worker sees a queued slot only once its pages and its reset
    // error are in place.
    batch.now = piped_batch::state::queued;
    if (pipeline.guard != nullptr) {
        wake_workers(pipeline.guard);
        unlock_work(pipeline.guard);
        return;
    }
    compress(pipeline.own, pipeline.level, batch);
    batch.now = piped_batch::state::done;
}

piped_batch* next_to_write(page_pipeline& pipeline, bool wait) {
    // Null when every batch handed in has been written.
    if (pipeline.written == pipeline.handed_in) return nullptr;
    piped_batch& batch = slot_of(pipeline, pipeline.written);
    // Without workers, the batch was already compressed when it was handed in.
    if (pipeline.guard == nullptr) return &batch;
    lock_work(pipeline.guard);
    while (wait && batch.now != piped_batch::state::done) wait_for_work(pipeline.guard);
    bool done = batch.now == piped_batch::state::done;
    unlock_work(pipeline.guard);
    // Without wait this only polls: it returns null while the batch is still queued or
    // compressing.
    return done ? &batch : nullptr;
}

void batch_written(page_pipeline& pipeline) {
    if (pipeline.guard != nullptr) lock_work(pipeline.guard);
    piped_batch& batch = slot_of(pipeline, pipeline.written);
    // This runs under the lock because workers scan from written; the freed slot is reused by a
    // later hand_in_batch.
    batch.now = piped_batch::state::free;
    ++pipeline.written;
    if (pipeline.guard != nullptr) unlock_work(pipeline.guard);
}

void stop_pipeline(page_pipeline& pipeline) {
    if (pipeline.guard != nullptr) {
        lock_work(pipeline.guard);
        pipeline.stopping = true;
        wake_workers(pipeline.guard);
        unlock_work(pipeline.guard);
        // The threads are joined before the guard is freed, since workers still lock it while
        // finishing queued batches.
        join_threads(pipeline.threads);
        free_work_guard(pipeline.guard);
    }
    release_whole_deflater(pipeline.own);
    pipeline = page_pipeline{};
}

}  // namespace kaz
