// kazpdf's spool door: a spool cut into jobs (splitter.h), each printed to
// a PDF of its own in a directory as soon as it ends, named from the job
// (names.h).  The spool comes from files, standard input, a FIFO, or a
// live printer stream over TCP that is read until kazpdf is stopped,
// connecting again when it drops.  SIGINT and SIGTERM finish the job in
// hand and end the run.
#ifndef KAZ_SPLIT_SPOOL_H
#define KAZ_SPLIT_SPOOL_H

#include <string>

#include "engine/job.h"
#include "pattern/pattern.h"
#include "split/connection.h"

namespace kaz {

// What the command line asked of the spool door.
struct spool_request {
    bool split = false;                  // cut into jobs: the door is used
    std::string directory;
    bool separated = false;              // a separator pattern was given
    pattern separator;
    std::string name_template;           // empty: the default
    unsigned idle_milliseconds = 0;      // 0: a quiet stream ends no job
    bool connect = false;
    peer_address peer;
};

// Back-off between attempts to connect, from the first to the longest.
constexpr unsigned FIRST_RETRY_MILLISECONDS = 250;
constexpr unsigned LONGEST_RETRY_MILLISECONDS = 8000;

// Prints the spool of model's inputs (or of the connection) by model's
// settings.  Returns the status: 0 when every job that printed was
// written and every input read, 1 otherwise, 2 when the directory cannot
// be made.
int print_spool(const listing_job& model, const spool_request& request);

}  // namespace kaz

#endif
