#include "translate/channels.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "layout/tabs.h"
#include "stream/byte_marks.h"
#include "stream/choice_names.h"
#include "stream/sizes.h"
#include "translate/line_output.h"

namespace kaz {

namespace {

// ---- A record read in its code page ----

// A record decoded into UTF-8, shown as the readers show one.
struct decoded_record {
    std::vector<unsigned char> bytes;  // the control, the text, READ_PAST more
    std::vector<mark_word> marks;      // the text marks of bytes
    record_buffer shown{};
};

void append_utf8(std::vector<unsigned char>& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<unsigned char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<unsigned char>(0xc0 | (c >> 6)));
        out.push_back(static_cast<unsigned char>(0x80 | (c & 0x3f)));
    } else {
        out.push_back(static_cast<unsigned char>(0xe0 | (c >> 12)));
        out.push_back(static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3f)));
        out.push_back(static_cast<unsigned char>(0x80 | (c & 0x3f)));
    }
}

// Decodes the record in buffer from page into the decoded record; its
// control byte stays as it is when keep_control (machine codes are no
// characters).  Returns the record to show.
const record_buffer& decode(const record_buffer& buffer, code_page page, bool keep_control, decoded_record& d) {
    const char32_t* table = code_page_table(page);
    d.bytes.clear();
    unsigned char control = buffer.record[0];
    if (keep_control) {
        d.bytes.push_back(control);
    } else {
        // A control character outside ASCII is no control character.
        char32_t c = table[control];
        d.bytes.push_back(c < 0x80 ? static_cast<unsigned char>(c) : 0x80);
    }
    for (std::size_t i = 1; i < buffer.record_length; ++i) append_utf8(d.bytes, table[buffer.record[i]]);
    std::size_t length = d.bytes.size();
    d.bytes.resize(length + READ_PAST + MARK_GROUP, 0);
    d.marks.resize(length / MARK_GROUP + 2);
    mark_bytes(d.bytes.data(), length, mark_sets{nullptr, d.marks.data(), nullptr});
    record_buffer& shown = d.shown;
    shown.record = d.bytes.data();
    shown.record_length = length;
    const unsigned char* text = d.bytes.data() + 1;
    const void* nul = length > 1 ? std::memchr(text, 0, length - 1) : nullptr;
    shown.text_length = nul != nullptr ? static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - text)
                                       : length - 1;
    shown.text_marks = marks_view{d.marks.data(), d.bytes.data()};
    shown.text_has_controls = any_marked(shown.text_marks, text, text + shown.text_length);
    return shown;
}

// Writes a record's text, its tabs expanded, behind what is written.
void write_text(output_stream& out, const record_buffer& record, column_rule columns) {
    if (record.text_has_controls) {
        if (columns == column_rule::bytes) {
            expand_tabs(out, record);
        } else {
            expand_tabs_by_characters(out, record);
        }
        return;
    }
    write_long_output(out, record.record + 1, record.text_length);
}

// ---- The carriage ----

// Where the paper stands, and where the movements owed take it: a form,
// and a line of it (1 to the form's length; 0 before anything).
struct carriage {
    const channel_rules* rules;
    bool started = false;        // something was printed
    bool open = false;           // text was printed on the current line
    std::uint64_t form = 0;
    std::uint32_t line = 0;
    std::uint64_t target_form = 0;
    std::uint32_t target_line = 0;
    bool fed = false;            // the movement owed began with a skip to
                                 // channel 1, a form feed
};

void space(carriage& c, std::uint32_t lines) {
    // No movement (a no-operation before anything was printed, when the
    // paper stands on no line yet) leaves the paper where it is.
    if (lines == 0) return;
    std::uint32_t length = c.rules->fcb.lines;
    std::uint64_t line = std::uint64_t{c.target_line} + lines;
    c.target_form += (line - 1) / length;
    c.target_line = static_cast<std::uint32_t>((line - 1) % length + 1);
}

// Skips to a channel; false when the FCB does not define it.
bool skip(carriage& c, unsigned channel) {
    std::uint32_t line = channel >= 1 && channel <= CHANNELS ? c.rules->fcb.channel_line[channel] : 0;
    if (line == 0) return false;
    if (channel == 1) {
        // A new form, whatever line the paper stands on.
        ++c.target_form;
        c.target_line = line;
        if (!c.fed && c.target_form == c.form + 1) c.fed = true;
    } else if (line > c.target_line) {
        c.target_line = line;
    } else {
        ++c.target_form;
        c.target_line = line;
    }
    return true;
}

void newlines(output_stream& out, std::uint64_t count) {
    for (; count > 0; --count) write_output(out, "\n", 1);
}

// Writes the movement owed, then the record's text, and the paper stands
// there.
void print(output_stream& out, carriage& c, const record_buffer& record, column_rule columns) {
    if (c.target_line == 0) c.target_line = 1;
    std::uint32_t length = c.rules->fcb.lines;
    if (c.target_form == c.form) {
        std::uint32_t from = c.line == 0 ? 1 : c.line;
        if (c.target_line <= from) {
            if (c.open) write_output(out, "\r", 1);
        } else {
            newlines(out, c.target_line - from);
        }
    } else if (c.fed || c.rules->form_feed_at_each_form) {
        // A new form: the line ends, a form feed for each form, and the
        // lines down to the target.
        if (c.started) write_output(out, "\n", 1);
        for (std::uint64_t f = c.form; f < c.target_form; ++f) write_output(out, "\f", 1);
        newlines(out, c.target_line - 1);
    } else {
        // Continuous paper: newlines to the line of the next form.
        std::uint64_t from = c.line == 0 ? 1 : c.line;
        newlines(out, (c.target_form - c.form) * length + c.target_line - from);
    }
    write_text(out, record, columns);
    c.form = c.target_form;
    c.line = c.target_line;
    c.started = true;
    c.open = true;
    c.fed = false;
}

// ---- The control sets ----

// An ANSI control character's movement before its record: returns false,
// with why, when the record is to be treated as a space of one line.
bool ansi_move(carriage& c, unsigned char control, const char*& why) {
    switch (control) {
        case ' ': space(c, 1); return true;
        case '0': space(c, 2); return true;
        case '-': space(c, 3); return true;
        case '+': return true;
        case 'V':
        case 'W': why = "selects a stacker, which puts nothing on paper"; break;
        default: {
            unsigned channel = control >= '1' && control <= '9'   ? control - '0'
                               : control >= 'A' && control <= 'C' ? 10u + (control - 'A')
                                                                  : 0u;
            if (channel == 0) {
                why = "is no ANSI control character";
                break;
            }
            if (skip(c, channel)) return true;
            why = "skips to a channel that the FCB does not define";
            break;
        }
    }
    space(c, 1);
    return false;
}

// What a machine control code does.
struct machine_action {
    bool prints;          // the record is printed
    bool immediate;       // the movement is made at once (before the next
                          // record), without printing
    std::uint32_t lines;  // a space of lines, or
    unsigned channel;     // a skip to a channel (0: none)
    const char* why;      // not done: why (then a space of one line)
};

machine_action machine_code(unsigned char code) {
    switch (code) {
        case 0x01: return {true, false, 0, 0, nullptr};
        case 0x09: return {true, false, 1, 0, nullptr};
        case 0x11: return {true, false, 2, 0, nullptr};
        case 0x19: return {true, false, 3, 0, nullptr};
        case 0x0b: return {false, true, 1, 0, nullptr};
        case 0x13: return {false, true, 2, 0, nullptr};
        case 0x1b: return {false, true, 3, 0, nullptr};
        case 0x03: return {false, true, 0, 0, nullptr};  // no operation
        case 0x5a: return {false, true, 1, 0, "marks page-mode data, which a line printer cannot print"};
        default: break;
    }
    if (code >= 0x89 && code <= 0xe1 && (code - 0x89) % 8 == 0) return {true, false, 0, (code - 0x89u) / 8 + 1, nullptr};
    if (code >= 0x8b && code <= 0xe3 && (code - 0x8b) % 8 == 0) return {false, true, 0, (code - 0x8bu) / 8 + 1, nullptr};
    return {true, false, 1, 0, "is no machine control code"};
}

// A movement of machine control: a space, or a skip.
void move(carriage& c, std::uint32_t lines, unsigned channel) {
    if (channel == 0) {
        space(c, lines);
    } else {
        skip(c, channel);
    }
}

}  // namespace

std::string describe_notice(control_kind control, unsigned code, const char* what) {
    char shown[32];
    if (control == control_kind::ansi && code > 0x20 && code < 0x7f) {
        std::snprintf(shown, sizeof shown, "control '%c'", static_cast<char>(code));
    } else {
        std::snprintf(shown, sizeof shown, "control X'%02X'", code);
    }
    return std::string(shown) + " " + what + ": a line is spaced instead";
}

const char* read_forms_control(const char* text, forms_control& fcb) {
    struct named_fcb {
        const char* name;
        forms_control fcb;
    };
    const named_fcb standard[] = {{"std1", STD1_FCB}, {"std2", STD2_FCB}, {"std3", STD3_FCB}};
    for (const named_fcb& named : standard) {
        if (same_name(text, named.name)) {
            fcb = named.fcb;
            return nullptr;
        }
    }
    forms_control read{};
    char* end = nullptr;
    long lines = std::strtol(text, &end, 10);
    if (end == text || lines < 1 || lines > 255) return "the form's length must come first, 1 to 255 lines";
    read.lines = static_cast<std::uint32_t>(lines);
    const char* at = end;
    while (*at == ',') {
        ++at;
        long channel = std::strtol(at, &end, 10);
        if (end == at || *end != ':' || channel < 1 || channel > static_cast<long>(CHANNELS)) {
            return "each channel must be 1 to 12, as CHANNEL:LINE";
        }
        at = end + 1;
        long line = std::strtol(at, &end, 10);
        if (end == at || line < 1 || line > lines) return "each channel's line must be on the form";
        read.channel_line[channel] = static_cast<std::uint32_t>(line);
        at = end;
    }
    if (*at != '\0') return "STD1, STD2, STD3, or LINES,CHANNEL:LINE,... (66,1:1,9:60,12:63)";
    fcb = read;
    return nullptr;
}

translation translate_channel_records(record_reader reader, record_buffer& buffer, std::int32_t& count,
                                      output_stream& out, const channel_rules& rules, control_notices notices,
                                      std::uint64_t limit) {
    decoded_record decoded;
    carriage c{&rules};
    // Fortran's rules, for records in a code page with its control.
    previous_kind previous = NONE_YET;
    // Machine control: the movement owed after the record printed last.
    std::uint32_t owed_lines = 0;
    unsigned owed_channel = 0;
    bool owed = false;
    translation done{read_result::record, 0};
    auto tell = [&](unsigned code, const char* what) {
        if (notices.notice != nullptr) notices.notice(notices.state, done.records + 1, code, what);
    };
    while (done.records < limit && (done.ended = reader(buffer, count)) == read_result::record) {
        bool keep_control = rules.control == control_kind::machine;
        const record_buffer& record =
            rules.page != code_page::none ? decode(buffer, rules.page, keep_control, decoded) : buffer;
        unsigned char control = record.record[0];
        switch (rules.control) {
            case control_kind::fortran: {
                const line_advance& advance = FORTRAN_CONTROL.after[previous][control];
                write_advance(out, advance);
                write_text(out, record, rules.columns);
                previous = FORTRAN_CONTROL.kind[control];
                c.started = true;
                break;
            }
            case control_kind::ansi: {
                const char* why = nullptr;
                if (!ansi_move(c, control, why)) tell(control, why);
                print(out, c, record, rules.columns);
                break;
            }
            case control_kind::machine: {
                machine_action action = machine_code(control);
                if (action.channel != 0 && rules.fcb.channel_line[action.channel] == 0) {
                    action.why = "skips to a channel that the FCB does not define";
                    action.channel = 0;
                    action.lines = 1;
                }
                if (action.why != nullptr) tell(control, action.why);
                if (owed) {
                    move(c, owed_lines, owed_channel);
                    owed = false;
                }
                if (action.immediate) {
                    move(c, action.lines, action.channel);
                } else {
                    print(out, c, record, rules.columns);
                    owed = true;
                    owed_lines = action.lines;
                    owed_channel = action.channel;
                }
                break;
            }
        }
        ++done.records;
    }
    // Line ends go before records, so the last line is still open.
    if (done.ended == read_result::end && c.started) write_output(out, "\n", 1);
    return done;
}

}  // namespace kaz
