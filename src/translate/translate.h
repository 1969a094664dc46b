// The translation loop that every program shares: records in, the page's
// bytes out (newlines, form feeds, carriage returns and the text, tabs
// expanded), to whatever sink the output has, by a set of carriage-control
// rules: kaz's, or POSIX asa's.
#ifndef KAZ_TRANSLATE_TRANSLATE_H
#define KAZ_TRANSLATE_TRANSLATE_H

#include <cstdint>
#include <string_view>

#include "input/record_reader.h"
#include "layout/tabs.h"
#include "stream/output.h"
#include "translate/line_output.h"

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

// What decides the advance before a record, of the record written before
// it: nothing written yet, a record that an overprint continues (kaz's "$"
// and NUL), or any other record.
enum previous_kind { NONE_YET, CONTINUABLE, OTHER, PREVIOUS_KINDS };

// A set of carriage-control rules, worked out at compile time so that the
// loop only looks them up.
struct control_set {
    line_advance after[PREVIOUS_KINDS][256];  // the advance before a record,
                                              // by the previous record's
                                              // kind and its own control
    previous_kind kind[256];                  // the kind a record makes
    bool text_to_nul;                         // a record's text ends at its
                                              // first NUL, and its tabs
                                              // expand; otherwise the text
                                              // is all its bytes, as they
                                              // stand
};

// kaz's rules (carriage_control_sequence below).
extern const control_set FORTRAN_CONTROL;

// POSIX asa's: blank, "0", "1" and "+" as kaz has them, a "+" on the first
// line as a blank, every other character as a blank (no "$" or NUL
// continuation), and every byte of a line's text as it stands.
extern const control_set ASA_CONTROL;

// How records are translated.
struct translation_rules {
    const control_set* controls = &FORTRAN_CONTROL;
    column_rule columns = column_rule::bytes;  // how tab stops count
};

// Reads records with reader and writes their translation to out, at most
// limit of them.  When the input ends at a record boundary, ends the last
// line; otherwise the line stays open, as nothing is known of how it ends.
translation translate_records(record_reader reader, record_buffer& buffer, std::int32_t& count, output_stream& out,
                              std::uint64_t limit = NO_RECORD_LIMIT, translation_rules rules = translation_rules{});

// The same, going on from a translation that ended at the end of an input,
// as the next file of one stream of records: the previous record's kind is
// kept in state (NONE_YET to begin), and the last line stays open for the
// next file.  finish_stream ends it.
translation continue_records(record_reader reader, record_buffer& buffer, std::int32_t& count, output_stream& out,
                             translation_rules rules, previous_kind& state);
void finish_stream(output_stream& out, previous_kind state);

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
