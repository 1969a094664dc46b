// kazpdf's command line: the record forms as kaz reads them (the shared
// grammar, options/options.h), and its own options, GNU style.
#ifndef KAZ_KAZPDF_OPTIONS_H
#define KAZ_KAZPDF_OPTIONS_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "options/options.h"
#include "pdf/geometry.h"
#include "pdf/stationery.h"

namespace kaz {

// What the command line asked for.
struct kazpdf_options {
    record_options forms;
    std::vector<std::string> files;  // none, or "-", for standard input
    std::string output;              // empty or "-" for standard output
    bool titled = false;             // --title was given
    std::string title;
    bool paper_given = false;        // --paper was given
    paper_size paper{};
    orientation turn = orientation::best;
    std::uint32_t lines = 0;         // --lines; 0 for the listing's own
    std::uint32_t cpi = 0;           // --cpi, in thousandths; 0: fitted
    std::uint32_t lpi = 0;           // --lpi, in thousandths; 0: fitted
    stationery_kind stationery = stationery_kind::plain;
    bool holes = false;              // --holes
    bool standard_fonts = false;     // --standard-fonts: no archival PDF
    bool verbose = false;
};

// Reads the command line into options.  Returns the request: run, help,
// version, or fault (after saying why on standard error, with a pointer to
// --help).  kazpdf answers -h and -? with its help, and -V with its version.
option_request read_kazpdf_options(int argc, const char* const* argv, kazpdf_options& options);

// The help text.
extern const char KAZPDF_HELP[];

// The first name in a papersize file: its first word that does not stand
// behind a "#".  Empty when there is none.
std::string read_papersize_file(std::FILE* file);

// The paper to print on when --paper does not say: the PAPERSIZE
// environment variable, then the file /etc/papersize, then A4.  A name
// kazpdf does not know is said on standard error, and the next place is
// asked.
paper_size default_paper();

}  // namespace kaz

#endif
