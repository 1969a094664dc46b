// The first pass over a listing: the printer's strikes measured, nothing
// kept but counts, so that the geometry can be chosen before the first
// sheet is drawn, in memory that does not grow with the listing.
#ifndef KAZ_PRINTER_MEASURE_H
#define KAZ_PRINTER_MEASURE_H

#include <cstdint>

#include "printer/geometry.h"

namespace kaz {

// A printer receiver (printer.h) that measures.
struct measurer {
    listing_measures measures;        // what is known so far
    std::uint32_t line = 0;           // the line being struck
    std::uint32_t width = 0;          // its columns up to its last ink
    std::uint64_t form_lines = 0;     // the form's lines up to its last ink
    std::uint64_t folded_extra[ORIENTATIONS] = {0, 0};  // lines the form's
                                      // folding lines add, laid each way
};

// Starts measuring for pages of paper: the columns and lines at the
// smallest legible type, laid each way.
void start_measuring(measurer& m, const paper_size& paper);

// The end of the listing: the last form is counted.
void finish_measuring(measurer& m);

// printer.h's receiver operations.
void close_measured_line(measurer& m);
void close_measured_form(measurer& m);

inline void strike(measurer& m, std::uint32_t line, std::uint32_t column, char32_t) {
    if (line != m.line) {
        close_measured_line(m);
        m.line = line;
    }
    if (column >= m.width) m.width = column == UINT32_MAX ? column : column + 1;
    m.form_lines = std::uint64_t{line} + 1;
}

inline void strike_run(measurer& m, std::uint32_t line, std::uint32_t column, const unsigned char*,
                       std::uint32_t count) {
    strike(m, line, column + count - 1, 0);
}

inline void start_form(measurer& m) {
    close_measured_line(m);
    close_measured_form(m);
}

}  // namespace kaz

#endif
