/*
 * Gathers the first pass's counts in a measurer. start_measuring resets it and records, for each
 * way of laying the paper, the fold columns and sheet lines at the smallest legible type. Strikes
 * widen the current line, each line is closed as the printer leaves it, and each form is closed at
 * a form feed. finish_measuring closes the last line and form.
 */
#include "printer/measure.h"

namespace kaz {

void start_measuring(measurer& m, const paper_size& paper) {
    m = measurer{};
    for (int laid = 0; laid < ORIENTATIONS; ++laid) {
        page_frame frame = frame_of(paper, laid);
        m.measures.laid[laid].fold_columns = columns_at_floor(frame);
        m.measures.laid[laid].lines_at_floor = lines_at_floor(frame);
    }
}

void close_measured_line(measurer& m) {
    if (m.width == 0) return;
    if (m.width > m.measures.widest) m.measures.widest = m.width;
    for (int laid = 0; laid < ORIENTATIONS; ++laid) {
        form_lengths& lengths = m.measures.laid[laid];
        // Extra rows a folding line adds: 250 columns at 100 fold columns give (250 - 1) / 100 =
        // 2, so the line takes 3 rows.
        if (m.width > lengths.fold_columns) m.folded_extra[laid] += (m.width - 1) / lengths.fold_columns;
    }
    m.width = 0;
}

void close_measured_form(measurer& m) {
    if (m.form_lines != 0) m.measures.inked = true;
    for (int laid = 0; laid < ORIENTATIONS; ++laid) {
        form_lengths& lengths = m.measures.laid[laid];
        std::uint64_t length = m.form_lines + m.folded_extra[laid];
        if (length > lengths.longest) lengths.longest = length;
        // Only forms that fit a sheet at the smallest legible type count here, so a form of 200
        // lines is left out against 80 lines at floor.
        if (length <= lengths.lines_at_floor && length > lengths.longest_fitting) lengths.longest_fitting = length;
        m.folded_extra[laid] = 0;
    }
    m.form_lines = 0;
    m.line = 0;
}

void finish_measuring(measurer& m) {
    close_measured_line(m);
    close_measured_form(m);
}

}  // namespace kaz
