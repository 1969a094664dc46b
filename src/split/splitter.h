// Cutting a spool into jobs.  A spool (a batch system's print file, an
// emulator's printer) holds many jobs, each beginning with a separator page
// that names it.  The splitter reads the spool's translation (the bytes
// that drive the printer) as it is made, and cuts it where a job begins:
//
//   - a printed line that matches the separator pattern begins a job; the
//     job begins with the page the line is on, at its form feed (the
//     lines above it on that page are the new job's too).  In a spool
//     without form feeds, the job begins with the line.
//   - another match on the page where its job began begins none: a
//     separator page names its job more than once.
//   - what comes before the first separator is a job of its own.
//   - a door may end the job in hand at any moment: when the stream
//     falls quiet, or its connection drops, or at its end.
//
// A printed line is what lies between the controls that move the printer
// (newline, form feed, carriage return, vertical tab): an overprinted
// line is two.  Its first SEPARATOR_LINE_BYTES bytes are matched.
//
// The job in hand is kept in a scratch file; when it ends, it goes to the
// door (which prints it), and only the page that began the next job is
// copied to a scratch file of its own.  Memory does not grow with a job.
#ifndef KAZ_SPLIT_SPLITTER_H
#define KAZ_SPLIT_SPLITTER_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "pattern/pattern.h"

namespace kaz {

// The bytes of a printed line that are matched.
constexpr std::size_t SEPARATOR_LINE_BYTES = 64 * 1024;

// No byte that prints.
constexpr std::uint64_t NO_INK = ~std::uint64_t{0};

// A job as it ends.
struct cut_job {
    int descriptor = -1;               // its translation, in a scratch file
    std::uint64_t bytes = 0;
    bool inked = false;                // something in it prints
    bool separated = false;            // it began at a separator
    std::string fields[PATTERN_GROUPS + 1];  // its separator's match and
                                       // groups, blanks trimmed
};

// Where ended jobs go.  take returns false when the splitter must stop
// (what failed is the door's to say); the job's scratch file is the
// splitter's, and closed after.
struct job_taker {
    bool (*take)(void* state, const cut_job& job);
    void* state;
};

struct spool_splitter {
    const pattern* separator = nullptr;  // null: no separators
    pattern_matcher room;
    job_taker taker = {nullptr, nullptr};
    int (*make_scratch)() = nullptr;
    cut_job job;                       // in hand
    std::uint64_t page_start = 0;      // where the page in hand begins in it
    std::uint64_t page = 0;            // form feeds in it so far
    std::string line;                  // the printed line in hand, up to
                                       // SEPARATOR_LINE_BYTES of it
    std::uint64_t line_start = 0;      // where it begins in the job
    std::uint64_t first_ink = NO_INK;  // the job's first and last byte that
    std::uint64_t last_ink = NO_INK;   // prints (after a cut, first only
                                       // lies between the cut and last,
                                       // which is all a later cut asks)
    bool line_end_owed = false;        // a job was ended between a line and
                                       // the newline that ends it
    bool stopped = false;              // the taker asked to stop
    int error = 0;                     // of a scratch file that failed
};

// Starts a splitter.  make_scratch gives a scratch file (engine/files.h).
void start_splitter(spool_splitter& splitter, const pattern* separator, job_taker taker, int (*make_scratch)());

// A new source of the spool begins (a file, a connection): its
// translation starts afresh.
void begin_spool_source(spool_splitter& splitter);

// Takes the next bytes of the translation: an output sink's take.  Returns
// 0, or the error number of a scratch file that failed (or EINTR when the
// taker asked to stop).
int split_translation(void* state, const unsigned char* bytes, std::size_t size);

// Ends the job in hand (if anything in it prints, it goes to the taker).
// Returns false when the taker asked to stop or a scratch file failed.
bool end_job_in_hand(spool_splitter& splitter);

// Whether the job in hand has anything that prints.
inline bool job_in_hand_inked(const spool_splitter& splitter) { return splitter.job.inked; }

// Gives up the splitter's scratch file.
void release_splitter(spool_splitter& splitter);

}  // namespace kaz

#endif
