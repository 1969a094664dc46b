// The print system's options for a listing, as a user gives them with
// lp -o: the printer's pitch (cpi, lpi), the paper (media, PageSize), the
// orientation (landscape, orientation-requested), the lines of a sheet,
// and kazpdf's own (stationery, holes, the record form and size, the
// standard fonts).  An option meant for this filter that it cannot honour
// is said as a warning; the options that the filters after it honour
// (copies, page ranges, N-up, sides) are theirs.
#ifndef KAZ_CUPS_OPTIONS_H
#define KAZ_CUPS_OPTIONS_H

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/job.h"

namespace kaz {

// The options of a job as the print system passes them: "name=value",
// "name" (true) and "noname" (false), separated by blanks, a value quoted
// with '' or "" or its characters escaped with a backslash.
std::vector<std::pair<std::string, std::string>> split_print_options(const std::string& text);

// Applies the options to a job's settings; says what it cannot honour.
// Returns whether a paper was given.
bool apply_print_options(const std::vector<std::pair<std::string, std::string>>& options, job_settings& settings,
                         const message_context& messages);

// The default page size of a PostScript printer description: the value of
// its *DefaultPageSize line, or empty.
std::string default_page_size(std::FILE* description);

}  // namespace kaz

#endif
