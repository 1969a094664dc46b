// kazpdf: a Fortran listing to a PDF, through kaz's translation and a model
// of the line printer.
#ifndef KAZ_KAZPDF_KAZPDF_H
#define KAZ_KAZPDF_KAZPDF_H

#include <cstdint>
#include <string>
#include <vector>

#include "input/record_reader.h"
#include "pdf/geometry.h"

namespace kaz {

// The statuses of kazpdf.
constexpr int PDF_SUCCESS = 0;
constexpr int PDF_FAILURE = 1;  // a malformed record, a failing stream
constexpr int PDF_USAGE = 2;    // a command-line error

// What the command line asked for.
struct pdf_options {
    input_form form = input_form::text_lines;
    std::int32_t record_size = 0;
    std::vector<std::string> files;  // none, or "-", for standard input
    std::string output;              // empty for standard output
    bool titled = false;             // --title was given
    std::string title;
    bool paper_given = false;        // --paper was given
    paper_size paper{};
    orientation turn = orientation::best;
    std::uint32_t lines = 0;         // --lines; 0 for the listing's own
    bool help = false;
    bool version = false;
};

// Reads the command line into options.  A command-line error is said on
// standard error and ends the process with status PDF_USAGE.
void read_pdf_options(int argc, const char* const* argv, pdf_options& options);

// The paper to print on when --paper does not say: the PAPERSIZE
// environment variable, then the file /etc/papersize, then A4.  An unknown
// name is reported on standard error, and A4 used.
paper_size default_paper();

// The whole program.  Ends the process; never returns.
[[noreturn]] void run_kazpdf(int argc, const char* const* argv);

}  // namespace kaz

#endif
