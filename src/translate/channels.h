// The carriage control of mainframe print datasets, translated as kaz
// translates Fortran's: ANSI control characters, which act before a record
// is printed (blank, "0" and "-" space one, two and three lines, "+" none,
// "1" to "9" and "A" to "C" skip to channel 1 to 12), and machine control
// codes, which mostly act after it (X'09', X'11', X'19' space one to three,
// X'89' + 8(n-1) skip to channel n; X'0B', X'13', X'1B' and X'8B' + 8(n-1)
// move at once, printing nothing).  A channel stands on a line of the form,
// as the forms control buffer (FCB) says.  Records may come in an EBCDIC
// code page, which is read as its characters, in UTF-8.
//
// Movements are written before the record they bring the paper to, as kaz
// writes Fortran's: newlines, a form feed for a skip to channel 1 (a new
// form), a carriage return for a record printed over the line before.  kaz
// writes every other movement as newlines, the paper being continuous;
// kazpdf's page begins a new form with a form feed wherever the paper
// passes the end of the form.
#ifndef KAZ_TRANSLATE_CHANNELS_H
#define KAZ_TRANSLATE_CHANNELS_H

#include <cstdint>
#include <string>

#include "input/code_pages.h"
#include "translate/translate.h"

namespace kaz {

// The carriage-control set of the records.
enum class control_kind {
    fortran,  // kaz's: blank, 0, 1, +, $ and NUL (translate.h)
    ansi,     // ANSI control characters
    machine,  // machine control codes
};

// The most channels a forms control buffer has.
constexpr unsigned CHANNELS = 12;

// A forms control buffer: the form's length in lines, and the line that
// each channel stands on (0: the channel is not defined).
struct forms_control {
    std::uint32_t lines;
    std::uint32_t channel_line[CHANNELS + 1];  // by channel, 1 to 12
};

// The standard images: STD1, 6 lines to the inch on a form of 8.5 inches
// (51 lines); STD2, 6 lines to the inch on 11 inches (66 lines); STD3, 8
// lines to the inch on 11 inches (88 lines).  Channel 1 stands on the
// first line, and by convention channels 9 and 12 near the bottom: six and
// three lines above it.
constexpr forms_control STD1_FCB = {51, {0, 1, 0, 0, 0, 0, 0, 0, 0, 45, 0, 0, 48}};
constexpr forms_control STD2_FCB = {66, {0, 1, 0, 0, 0, 0, 0, 0, 0, 60, 0, 0, 63}};
constexpr forms_control STD3_FCB = {88, {0, 1, 0, 0, 0, 0, 0, 0, 0, 82, 0, 0, 85}};

// Reads a forms control buffer: STD1, STD2 or STD3, or the form's length
// in lines and channel:line pairs, "66,1:1,9:60,12:63".  Returns null, or
// the reason it refuses the text.
const char* read_forms_control(const char* text, forms_control& fcb);

// How records are translated besides their control set: the control set,
// the code page, the FCB, tab stops, and whether a new form is a form feed.
struct channel_rules {
    control_kind control = control_kind::fortran;
    code_page page = code_page::none;
    forms_control fcb = STD2_FCB;
    column_rule columns = column_rule::bytes;
    bool form_feed_at_each_form = false;  // kazpdf: every new form begins
                                          // with a form feed
};

// Says what the translation could not do with a record: its number (from
// 1), its control code, and what.
struct control_notices {
    void (*notice)(void* state, std::uint64_t record, unsigned code, const char* what);
    void* state;
};

// A notice in words, behind its record's number: "control 'V' selects a
// stacker, which puts nothing on paper: a line is spaced instead", with the
// code as a character (ANSI) or in hexadecimal (machine).
std::string describe_notice(control_kind control, unsigned code, const char* what);

// Whether the rules need this translation, not translate_records.
inline bool needs_channels(const channel_rules& rules) {
    return rules.control != control_kind::fortran || rules.page != code_page::none;
}

// Reads records with reader and writes their translation by rules to out,
// at most limit of them; says through notices what it cannot do (a skip
// to a channel the FCB does not define, a stacker, page-mode data, a code
// it does not know), and treats such a record as a space of one line.
// When the input ends at a record boundary, ends the last line.
translation translate_channel_records(record_reader reader, record_buffer& buffer, std::int32_t& count,
                                      output_stream& out, const channel_rules& rules, control_notices notices,
                                      std::uint64_t limit = NO_RECORD_LIMIT);

}  // namespace kaz

#endif
