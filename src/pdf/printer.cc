#include "pdf/printer.h"

#include <cstdint>
#include <new>

#include "stream/output.h"

namespace kaz {

namespace {

// Counts one more line, column or form.  A count stops at its largest
// value instead of going round to 0, so that lines and forms never go back
// whatever the input (that would take more than four thousand million of
// them).
void step(std::uint32_t& count) {
    if (count != UINT32_MAX) ++count;
}

// Ends the run being struck: the next character starts a new one.
void close_run(printer& device) {
    device.run_open = false;
    device.spaces_pending = 0;
}

// Appends a glyph struck at column to the open run, or starts a run there.
// A run never crosses into a new chunk of the store.
void append_glyph(printer& device, unsigned char glyph, std::uint32_t column) {
    std::uint64_t place = device.glyph_count;
    if ((place & (GLYPH_CHUNK - 1)) == 0) {
        device.glyph_chunks.emplace_back(new (std::nothrow) unsigned char[GLYPH_CHUNK]);
        if (device.glyph_chunks.back() == nullptr) fail_out_of_memory();
        device.run_open = false;
    }
    if (!device.run_open) {
        device.runs.push_back(strike_run{device.form, device.line, column, 0, place});
        device.run_open = true;
    }
    device.glyph_chunks.back()[place & (GLYPH_CHUNK - 1)] = glyph;
    ++device.glyph_count;
    ++device.runs.back().length;
}

// A space: the next column, without ink.
void pass_space(printer& device) {
    step(device.column);
    step(device.spaces_pending);
}

// Puts the glyph of a character at the current column and moves on.  The
// spaces since the open run's last glyph stay in the run when they are few;
// after more, a new run starts here.  A character that the fonts lack is
// kept beside its glyph.
void put_glyph(printer& device, unsigned char glyph, char32_t code_point) {
    if (device.run_open && device.spaces_pending <= SPACES_KEPT_IN_A_RUN) {
        for (std::uint32_t k = device.spaces_pending; k > 0; --k) append_glyph(device, ' ', device.column - k);
    } else {
        device.run_open = false;
    }
    device.spaces_pending = 0;
    if (glyph == MISSING_GLYPH) device.foreign.push_back(foreign_character{device.glyph_count, code_point});
    append_glyph(device, glyph, device.column);
    step(device.column);
}

// Notes ink on the current line, in the columns before column.
void note_ink(printer& device, std::uint32_t column) {
    device.fresh_sheet = false;
    std::uint32_t lines = device.line;
    step(lines);
    if (device.form_lines[device.form] < lines) device.form_lines[device.form] = lines;
    if (device.widest < column) device.widest = column;
}

// Strikes one character at the current column and moves on.
void strike(printer& device, char32_t code_point) {
    page_character character = character_of(code_point);
    if (!character.prints) return;
    if (character.glyph == ' ') {
        pass_space(device);
        return;
    }
    put_glyph(device, character.glyph, code_point);
    note_ink(device, device.column);
}

// Strikes the plain ASCII characters (spaces included) from bytes[i] on,
// as strike does each, and returns where they end.  Most of a listing is
// such text, so it goes without the look-up of each character.
std::size_t strike_plain(printer& device, const unsigned char* bytes, std::size_t i, std::size_t size) {
    std::uint32_t inked = 0;  // the column after the last ink struck here
    for (; i < size && bytes[i] >= ' ' && bytes[i] < 0x7f; ++i) {
        if (bytes[i] == ' ') {
            pass_space(device);
        } else {
            put_glyph(device, bytes[i], bytes[i]);
            inked = device.column;
        }
    }
    if (inked != 0) note_ink(device, inked);
    return i;
}

void new_form(printer& device) {
    if (device.form == UINT32_MAX) return;
    ++device.form;
    device.form_lines.push_back(0);
    device.line = 0;
    device.column = 0;
}

// Reads out a pending UTF-8 sequence that a byte below 128 ends.
void end_sequence(printer& device) {
    if (device.utf8.count != 0) finish_utf8(device.utf8, [&device](char32_t c) { strike(device, c); });
}

}  // namespace

void print_bytes(printer& device, const unsigned char* bytes, std::size_t size) {
    if (device.form_lines.empty()) device.form_lines.push_back(0);
    for (std::size_t i = 0; i < size; ++i) {
        unsigned char byte = bytes[i];
        if (byte >= ' ' && byte < 0x7f && device.utf8.count == 0) {
            i = strike_plain(device, bytes, i, size) - 1;
            continue;
        }
        if (byte >= 0x80) {
            read_high_byte(device.utf8, byte, [&device](char32_t c) { strike(device, c); });
            continue;
        }
        end_sequence(device);
        switch (byte) {
            case '\n':
                step(device.line);
                device.column = 0;
                close_run(device);
                break;
            case '\r':
                device.column = 0;
                close_run(device);
                break;
            case '\b':
                if (device.column > 0) --device.column;
                close_run(device);
                break;
            case '\v':
                step(device.line);
                close_run(device);
                break;
            case '\f':
                if (device.fresh_sheet) {
                    // The top of the first sheet: no blank sheet before it.
                    device.line = 0;
                    device.column = 0;
                } else {
                    new_form(device);
                }
                device.fresh_sheet = false;
                close_run(device);
                break;
            default:
                strike(device, byte);
                break;
        }
    }
}

void end_printed_file(printer& device) {
    if (device.form_lines.empty()) device.form_lines.push_back(0);
    end_sequence(device);
    close_run(device);
}

void start_printed_file(printer& device) {
    if (device.form_lines.empty()) device.form_lines.push_back(0);
    close_run(device);
    // A form that nothing was printed on yet is the new file's first sheet.
    if (device.form_lines[device.form] != 0) new_form(device);
    device.line = 0;
    device.column = 0;
    device.fresh_sheet = true;
}

std::uint32_t longest_form(const printer& device) {
    std::uint32_t longest = 0;
    std::size_t forms = forms_to_print(device);
    for (std::size_t form = 0; form < forms && form < device.form_lines.size(); ++form) {
        if (device.form_lines[form] > longest) longest = device.form_lines[form];
    }
    return longest;
}

std::size_t forms_to_print(const printer& device) {
    std::size_t forms = device.form_lines.size();
    if (forms > 1 && device.form_lines[forms - 1] == 0) --forms;
    return forms == 0 ? 1 : forms;
}

}  // namespace kaz
