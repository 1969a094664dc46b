#include "translate/translate.h"

#include "layout/tabs.h"

namespace kaz {

// Every sequence fits the slot that holds a record's advance.
static_assert(sequences::longest() <= ADVANCE_BYTES, "an advance slot holds the longest carriage-control sequence");

namespace {

constexpr previous_kind kind_of(unsigned char control) {
    return lets_overprint_continue(control) ? CONTINUABLE : OTHER;
}

// asa's sequences: kaz's, without continuation, and with a "+" on the
// first line as a blank (which kaz's are already).
constexpr std::string_view asa_sequence(unsigned char control, int previous) {
    if (previous == NO_PREVIOUS_RECORD) return carriage_control_sequence(control, previous);
    switch (control) {
        case '0': return sequences::BLANK_LINE;
        case '1': return sequences::NEW_PAGE;
        case '+': return sequences::RETURN;
        default: return sequences::LINE;
    }
}

template <typename SEQUENCE, typename KIND>
constexpr control_set make_control_set(SEQUENCE sequence, KIND kind, bool text_to_nul) {
    control_set set{};
    // A representative previous character of each kind.
    const int previous_of_kind[PREVIOUS_KINDS] = {NO_PREVIOUS_RECORD, '$', ' '};
    for (int k = 0; k < PREVIOUS_KINDS; ++k) {
        for (int control = 0; control < 256; ++control) {
            std::string_view advance = sequence(static_cast<unsigned char>(control), previous_of_kind[k]);
            line_advance& entry = set.after[k][control];
            entry.size = static_cast<unsigned char>(advance.size());
            for (std::size_t i = 0; i < advance.size(); ++i) entry.bytes[i] = static_cast<unsigned char>(advance[i]);
        }
    }
    for (int control = 0; control < 256; ++control) set.kind[control] = kind(static_cast<unsigned char>(control));
    set.text_to_nul = text_to_nul;
    return set;
}

constexpr std::string_view fortran_sequence(unsigned char control, int previous) {
    return carriage_control_sequence(control, previous);
}
constexpr previous_kind asa_kind(unsigned char) { return OTHER; }

// The text of a record, written after its advance.
inline void write_record(output_stream& out, const control_set& controls, const line_advance& advance,
                         const record_buffer& buffer, column_rule columns) {
    if (!controls.text_to_nul) {
        write_line(out, advance, buffer.record + 1, buffer.record_length - 1);
        return;
    }
    if (buffer.text_has_controls) {
        write_advance(out, advance);
        if (columns == column_rule::bytes) {
            expand_tabs(out, buffer);
        } else {
            expand_tabs_by_characters(out, buffer);
        }
        return;
    }
    write_line(out, advance, buffer.record + 1, buffer.text_length);
}

}  // namespace

constexpr control_set FORTRAN_CONTROL = make_control_set(fortran_sequence, kind_of, true);
constexpr control_set ASA_CONTROL = make_control_set(asa_sequence, asa_kind, false);

translation continue_records(record_reader reader, record_buffer& buffer, std::int32_t& count, output_stream& out,
                             translation_rules rules, previous_kind& previous) {
    const control_set& controls = *rules.controls;
    translation done{read_result::record, 0};
    while ((done.ended = reader(buffer, count)) == read_result::record) {
        unsigned char control = buffer.record[0];
        write_record(out, controls, controls.after[previous][control], buffer, rules.columns);
        previous = controls.kind[control];
        ++done.records;
    }
    return done;
}

void finish_stream(output_stream& out, previous_kind previous) {
    if (previous != NONE_YET) write_output(out, "\n", 1);
}

translation translate_records(record_reader reader, record_buffer& buffer, std::int32_t& count, output_stream& out,
                              std::uint64_t limit, translation_rules rules) {
    const control_set& controls = *rules.controls;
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
        write_record(out, controls, controls.after[previous][control], buffer, rules.columns);
        previous = controls.kind[control];
        ++done.records;
    }
    // Line ends go before records, so the last line is still open.
    if (done.ended == read_result::end) finish_stream(out, previous);
    return done;
}

}  // namespace kaz
