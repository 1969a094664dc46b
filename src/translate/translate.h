// The translation loop that both programs share: records in, the page's
// bytes out (newlines, form feeds, carriage returns and the text, tabs
// expanded), to whatever sink the output has.
#ifndef KAZ_TRANSLATE_TRANSLATE_H
#define KAZ_TRANSLATE_TRANSLATE_H

#include <cstdint>
#include <string_view>

#include "input/record_reader.h"
#include "layout/tabs.h"

namespace kaz {

// Stands for the previous carriage-control character before the first record.
constexpr int NO_PREVIOUS_RECORD = -1;

// The characters written before a record's text: they end the open line of
// the previous record and move to this record's line.  control is this
// record's carriage-control character; previous is the previous record's,
// or NO_PREVIOUS_RECORD for the first record.
constexpr std::string_view carriage_control_sequence(unsigned char control, int previous);

// How a translation ended.
struct translation {
    read_result ended;        // end, malformed, read_error or out_of_memory:
                              // what the reader said last (record when
                              // the limit of records was reached)
    std::uint64_t records;    // records translated; on malformed, the
                              // malformed one is records + 1
};

// Translates no more than this many records: no limit.
constexpr std::uint64_t NO_RECORD_LIMIT = ~std::uint64_t{0};

// Reads records with reader and writes their translation to the output,
// at most limit of them, with tab stops counted by columns.  When the
// input ends at a record boundary, ends the last line; otherwise the line
// stays open, as nothing is known of how it ends.
translation translate_records(record_reader reader, record_buffer& buffer, std::int32_t& count,
                              std::uint64_t limit = NO_RECORD_LIMIT, column_rule columns = column_rule::bytes);

// ---- The sequences ----

namespace sequences {
// Every sequence the translation writes before a record's text.
constexpr std::string_view NONE = "";
constexpr std::string_view LINE = "\n";
constexpr std::string_view PAGE = "\f";
constexpr std::string_view RETURN = "\r";
constexpr std::string_view BLANK_LINE = "\n\n";
constexpr std::string_view NEW_PAGE = "\n\f";
constexpr std::string_view ALL[] = {NONE, LINE, PAGE, RETURN, BLANK_LINE, NEW_PAGE};

constexpr std::size_t longest() {
    std::size_t most = 0;
    for (std::string_view sequence : ALL) most = sequence.size() > most ? sequence.size() : most;
    return most;
}
}  // namespace sequences

// An overprint record prints over the open line.  After a "$" or NUL record
// it continues that line instead, right behind the text already there.
constexpr bool is_overprint(int control) { return control == '+' || control == '\0'; }
constexpr bool lets_overprint_continue(int control) { return control == '$' || control == '\0'; }

constexpr std::string_view carriage_control_sequence(unsigned char control, int previous) {
    if (previous == NO_PREVIOUS_RECORD) {
        // No line is open yet: only the advance itself.
        switch (control) {
            case '0': return sequences::LINE;
            case '1': return sequences::PAGE;
            default: return sequences::NONE;
        }
    }
    switch (control) {
        case '0': return sequences::BLANK_LINE;  // end the line, leave one blank line
        case '1': return sequences::NEW_PAGE;    // end the line, new page
        default: break;
    }
    if (is_overprint(control)) return lets_overprint_continue(previous) ? sequences::NONE : sequences::RETURN;
    return sequences::LINE;  // blank, "$" and every other value
}

}  // namespace kaz

#endif
