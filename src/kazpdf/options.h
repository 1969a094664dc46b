// kazpdf's command line: the record forms as kaz reads them (the shared
// grammar, options/options.h), and its own options, GNU style, into a
// listing job, or into an archive of jobs (-d).
#ifndef KAZ_KAZPDF_OPTIONS_H
#define KAZ_KAZPDF_OPTIONS_H

#include <cstdint>
#include <string>
#include <vector>

#include "engine/job.h"
#include "options/options.h"
#include "split/spool.h"

namespace kaz {

// What the command line asked for.
struct kazpdf_command {
    listing_job job;                 // its inputs, output and settings
    bool paper_given = false;        // --paper was given
    std::string directory;           // -d: one PDF per input in it
    unsigned jobs = 0;               // -j: jobs at a time; 0 for the
                                     // processors
    spool_request spool;             // --split-at, --split-idle, --connect:
                                     // a spool cut into jobs, in -d's
                                     // directory
    std::string name_given;          // --name, checked once the pattern is
    bool named = false;              // known
};

// Reads the command line into command.  Returns the request: run, help,
// version, or fault (after saying why on standard error, with a pointer to
// --help).  kazpdf answers -h and -? with its help, and -V with its version.
option_request read_kazpdf_options(int argc, const char* const* argv, kazpdf_command& command,
                                   const message_context& messages);

// The help text.
extern const char KAZPDF_HELP[];

}  // namespace kaz

#endif
