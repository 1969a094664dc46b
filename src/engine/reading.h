// A job's readings of its listing: the inputs it holds open, the scratch
// copy of those that cannot be read twice, and the two readings, the first
// of which measures the listing (or, at a fixed pitch, prints it) and the
// second prints it.  A reading drives a receiver through the output of
// the translation: the measures or the sheets.
#ifndef KAZ_ENGINE_READING_H
#define KAZ_ENGINE_READING_H

#include <cstdint>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/hints.h"
#include "engine/job.h"
#include "input/record_reader.h"
#include "stream/input.h"
#include "stream/output.h"

namespace kaz {

// A checksum of a reading's bytes, eight at a time, whatever pieces they
// come in: it tells a file that changed between the readings at its size
// and time from one that did not.
struct content_sum {
    std::uint64_t value = 0x9e3779b97f4a7c15ull;
    std::uint64_t carry = 0;             // bytes of a word not yet whole
    unsigned carried = 0;
};
void add_to_content_sum(content_sum& sum, const unsigned char* bytes, std::size_t size);
// The sum of the bytes added, the last part-word included.
std::uint64_t content_sum_value(const content_sum& sum);

// An input of the listing, as both readings read it.
struct listing_input {
    std::string shown;                   // in messages: the name, or
                                         // "standard input"
    int descriptor = -1;                 // -1: it could not be opened
    bool opened = false;                 // opened by the job, closed at its end
    bool read_in_place = false;          // a regular file, read again where
                                         // it stands; otherwise its copy is
    long long start = 0;                 // where its reading starts
    unsigned long long copy_start = 0;   // where its copy starts in the spool
    unsigned long long bytes = 0;        // read in the first reading
    std::uint64_t records = 0;           // translated in the first reading
    first_block first;                   // what its first block showed
    bool failed = false;                 // could not be read: left out
    file_stamp stamp;                    // read in place: its size and time
                                         // when first read
    content_sum sums[2];                 // the checksum of what each reading
    unsigned long long summed[2] = {0, 0};  // saw, and of how many bytes
};

// The copy of the inputs that cannot be read twice (standard input that is
// a pipe or a terminal), made as the first reading reads them.
struct spool {
    int descriptor = -1;
    unsigned long long size = 0;         // bytes copied
    int error = 0;                       // of the first failure to copy
};

// The sum of one reading of a file in place.
struct reading_sum {
    content_sum* sum;
    unsigned long long* bytes;
};

// What a job holds while it runs.  Large (its input and output blocks), so
// it lives on the heap, one for each job.
struct job_run {
    const listing_job* job = nullptr;
    message_context messages;            // the job's, naming the input read
    std::vector<listing_input> inputs;
    spool copy;
    reading_sum summing{nullptr, nullptr};
    output_target target;
    input_waiter waiter{nullptr, nullptr};  // asked before each read of the
                                         // first reading
    bool spool_source = false;           // the input is a spool's source,
                                         // whose door says what a failed
                                         // read or an empty one means
    bool changed = false;                // a file changed between readings
    int status = 0;
    input_stream in;
    output_stream out;
    record_buffer buffer;
};

// What a reading drives: the bytes of the translation go to sink, and each
// input file begins and ends on the receiver.
struct reading_receiver {
    output_sink sink;
    void (*start_file)(void* state);
    void (*end_file)(void* state);
    void* state;
};

// Opens every input of the job, and refuses an output that is one of them.
// Returns 0, or the status to end with at once.
int open_inputs(job_run& run);

// Closes the inputs the job opened, and its scratch copy.
void close_inputs(job_run& run);

// Whether any input could be read.
bool any_input_read(const job_run& run);

// Whether a file that will be read once, where it stands, begins as a PDF:
// looked at before the output is opened.
bool begins_as_pdf(const listing_input& input);

// The first reading of every input, driving receiver: says what is wrong
// with each input.  read_again keeps a copy of what cannot be read twice.
// Returns false when the job must stop (a PDF given as a listing, memory).
bool read_first(job_run& run, const reading_receiver& receiver, bool read_again);

// The second reading of every input that the first could read, no more
// than it read, driving receiver; a file that changed in between is said,
// and marks the run as changed.
void read_again(job_run& run, const reading_receiver& receiver);

}  // namespace kaz

#endif
