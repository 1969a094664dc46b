// kazpdf's engine as a library: one call prints a listing job (its
// settings, its inputs, where its PDF goes) and returns its outcome.  Every
// door calls it: kazpdf's command line, its archive mode (-d), the print
// system's filter.  A job owns its readers, its output and its messages,
// so that one process can print many jobs, one after another or side by
// side.
//
// A job reads its listing twice when the type is fitted to it: the first
// reading measures it (the widest line and the length of every form) and
// the second prints it, a sheet at a time.  A file is read twice where it
// stands; standard input is copied to a scratch file as the first reading
// reads it.  At the printer's pitch one reading prints.  So memory does not
// grow with the listing, however long.
#ifndef KAZ_ENGINE_JOB_H
#define KAZ_ENGINE_JOB_H

#include <cstdint>
#include <string>
#include <vector>

#include "layers/stationery.h"
#include "messages/messages.h"
#include "options/options.h"
#include "printer/geometry.h"
#include "stream/standard_streams.h"

namespace kaz {

// How a listing is printed.
struct job_settings {
    record_options forms;                // the record form and size
    bool titled = false;                 // a title was given; otherwise the
    std::string title;                   // first input's name, without its
                                         // folders
    paper_size paper{};                  // always set by the door
    orientation turn = orientation::best;
    std::uint32_t lines = 0;             // lines on a sheet; 0 for the
                                         // listing's own
    std::uint32_t cpi = 0;               // in thousandths; 0: fitted
    std::uint32_t lpi = 0;               // in thousandths; 0: fitted
    stationery_kind stationery = stationery_kind::plain;
    bool holes = false;
    bool standard_fonts = false;         // no archival PDF
    bool verbose = false;                // say the layout chosen
    bool outline = true;                 // an outline and page labels
    unsigned threads = 0;                // compress pages on so many; 0:
                                         // KAZPDF_THREADS, else as many as
                                         // there are processors
    bool printer_bytes = false;          // the input has no carriage
                                         // control: its bytes drive the
                                         // printer as they are (a printer's
                                         // own stream)
};

// A listing job.
struct listing_job {
    job_settings settings;
    std::vector<std::string> inputs;     // "-" is standard input; none:
                                         // standard input
    std::string output;                  // a file, or "" for standard output
    message_context messages;            // the program's name and style
    standard_streams streams;            // which the process started without
    bool sync_folder = true;             // sync the output's folder after
                                         // its rename (a door that writes
                                         // many files syncs it once)
    int translated_input = -1;           // instead of inputs: a file of
                                         // bytes already translated, open,
                                         // read from its start (a job cut
                                         // from a spool, named by the title)
    bool keep_existing = false;          // never replace a file: when the
                                         // output's name is taken, the PDF
                                         // takes the first free one of
                                         // NAME-2.pdf, NAME-3.pdf, ...
};

// What became of a job.
struct job_outcome {
    int status = 1;                      // 0: the PDF was written; 1: an
                                         // input failed (the PDF of the rest
                                         // was written) or no PDF was; 2: the
                                         // job's settings were refused
    bool written = false;                // a PDF was written
    std::uint64_t sheets = 0;            // its pages
    std::string path;                    // the file written, when it was
};

// An outcome of status, nothing written.
inline job_outcome ended_with(int status) {
    job_outcome outcome;
    outcome.status = status;
    return outcome;
}

// Prints a listing job.  Says on the job's messages whatever it could not
// do.  Never ends the process.
job_outcome print_listing_job(const listing_job& job);

// The paper to print on when the job does not say: the PAPERSIZE
// environment variable, then the file /etc/papersize, then A4.  A name
// kazpdf does not know is said, and the next place asked.
paper_size default_paper(const message_context& messages);

// The first name in a papersize file: its first word that does not stand
// behind a "#".  Empty when there is none.
std::string read_papersize_file(std::FILE* file);

}  // namespace kaz

#endif
