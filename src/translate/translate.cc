#include "translate/translate.h"

#include "layout/tabs.h"
#include "stream/output.h"
#include "translate/line_output.h"

namespace kaz {

// Every sequence fits the slot that holds a record's advance.
static_assert(sequences::longest() <= ADVANCE_BYTES, "an advance slot holds the longest carriage-control sequence");

namespace {

// What decides the advance before a record, of the record written before
// it: nothing written yet, a "$" or NUL record (an overprint continues its
// line), or any other record.
enum previous_kind { NONE_YET, CONTINUABLE, OTHER, PREVIOUS_KINDS };

constexpr previous_kind kind_of(unsigned char control) {
    return lets_overprint_continue(control) ? CONTINUABLE : OTHER;
}

// The advance for each carriage-control character after each kind of
// previous record, worked out at compile time so that the loop only looks
// it up.
struct advance_table {
    line_advance after[PREVIOUS_KINDS][256];
};

constexpr advance_table make_advance_table() {
    advance_table table{};
    // A representative previous character of each kind.
    const int previous_of_kind[PREVIOUS_KINDS] = {NO_PREVIOUS_RECORD, '$', ' '};
    for (int kind = 0; kind < PREVIOUS_KINDS; ++kind) {
        for (int control = 0; control < 256; ++control) {
            std::string_view advance =
                carriage_control_sequence(static_cast<unsigned char>(control), previous_of_kind[kind]);
            line_advance& entry = table.after[kind][control];
            entry.size = static_cast<unsigned char>(advance.size());
            for (std::size_t i = 0; i < advance.size(); ++i) entry.bytes[i] = static_cast<unsigned char>(advance[i]);
        }
    }
    return table;
}

constexpr advance_table ADVANCES = make_advance_table();

}  // namespace

translation translate_records(record_reader reader, record_buffer& buffer, std::int32_t& count, std::uint64_t limit,
                              column_rule columns) {
    // The kind of the record written last: it decides whether an overprint
    // record returns to the start of the line.
    previous_kind previous = NONE_YET;
    translation done{read_result::record, 0};
    // Each record, wherever the reader shows it (in the input block or in
    // the buffer's storage), goes out the same way: the characters that
    // place its line, then its text, through the tab expansion when it
    // holds control bytes.
    while (done.records < limit && (done.ended = reader(buffer, count)) == read_result::record) {
        unsigned char control = buffer.record[0];
        const line_advance& advance = ADVANCES.after[previous][control];
        if (buffer.text_has_controls) {
            write_advance(advance);
            if (columns == column_rule::bytes) {
                expand_tabs(buffer);
            } else {
                expand_tabs_by_characters(buffer);
            }
        } else {
            write_line(advance, buffer.record + 1, buffer.text_length);
        }
        previous = kind_of(control);
        ++done.records;
    }
    // Line ends go before records, so the last line is still open.
    if (done.ended == read_result::end && previous != NONE_YET) write_output("\n", 1);
    return done;
}

}  // namespace kaz
