// A model of the line printer: the translated bytes drive it as they would
// drive the printer, and it tells a receiver where each character is struck.
//
//   newline          the next line, column 0
//   carriage return  column 0 of the same line; what follows is struck
//                    over what is there
//   backspace        one column back, never below 0
//   form feed        a new form; one before anything was printed makes
//                    none, and a form left blank between two form feeds
//                    stays blank
//   vertical tab     the next line, same column
//   tab              the next tab stop (a printer's own stream: the
//                    translation has expanded every tab of a record)
//   other controls   nothing
//   other bytes      one character each, of one column: ASCII, UTF-8 where
//                    the bytes form it, code page 1252 otherwise
//
// A form is the page between two form feeds, however long; lines and forms
// never go back, so a receiver sees them in order.  Two receivers read the
// same printer: one measures the listing (measure.h), one puts each sheet
// of paper together (sheet.h).  A receiver R has
//
//   void strike(R&, std::uint32_t line, std::uint32_t column, char32_t c)
//       c struck at a column of a line of the current form
//   void start_form(R&)
//       a new form begins: every later strike is on it
//
//   void strike_run(R&, std::uint32_t line, std::uint32_t column,
//                   const unsigned char* characters, std::uint32_t count)
//       count characters of printable ASCII other than the space,
//       struck at consecutive columns from column
//
// and the printer is a template over it, so that a listing's millions of
// characters cost no call through a pointer.
#ifndef KAZ_PRINTER_PRINTER_H
#define KAZ_PRINTER_PRINTER_H

#include <cstddef>
#include <cstdint>

#include "layout/characters.h"
#include "stream/sizes.h"

namespace kaz {

// Where the printer stands.
struct printer {
    std::uint32_t line = 0;    // of the current form, from 0
    std::uint32_t column = 0;  // from 0
    bool form_inked = false;   // whether anything was struck on the form
    bool fresh_sheet = true;   // a form feed now makes no new form: nothing
                               // has been printed since the start of the
                               // input or of a file
    utf8_reader utf8 = {};     // a UTF-8 sequence not yet complete
};

namespace printing {

// Counts one more line or column.  A count stops at its largest value
// instead of going round to 0, so that lines never go back whatever the
// input (that would take more than four thousand million of them).
inline void step(std::uint32_t& count) {
    if (count != UINT32_MAX) ++count;
}

template <typename R>
void strike_character(printer& device, R& receiver, char32_t code_point) {
    if (!takes_column(code_point)) return;
    if (code_point != ' ') {
        strike(receiver, device.line, device.column, code_point);
        device.form_inked = true;
        device.fresh_sheet = false;
    }
    step(device.column);
}

template <typename R>
void new_form(printer& device, R& receiver) {
    start_form(receiver);
    device.line = 0;
    device.column = 0;
    device.form_inked = false;
}

// Reads out a pending UTF-8 sequence that a byte below 128 ends.
template <typename R>
void end_sequence(printer& device, R& receiver) {
    if (device.utf8.count != 0) {
        finish_utf8(device.utf8, [&](char32_t c) { strike_character(device, receiver, c); });
    }
}

}  // namespace printing

// Drives the printer with size translated bytes.
template <typename R>
void print_bytes(printer& device, R& receiver, const unsigned char* bytes, std::size_t size) {
    using namespace printing;
    for (std::size_t i = 0; i < size; ++i) {
        unsigned char byte = bytes[i];
        if (byte > ' ' && byte < 0x7f && device.utf8.count == 0) {
            // Most of a listing is words of plain ASCII: struck a word at a
            // time, without the look-up of each character.
            std::size_t end = i + 1;
            while (end < size && bytes[end] > ' ' && bytes[end] < 0x7f) ++end;
            std::size_t count = end - i;
            // Columns stop at their largest value (see step): a word that
            // would pass it goes a character at a time.
            std::uint32_t room = device.column < UINT32_MAX - 1 ? UINT32_MAX - 1 - device.column : 0;
            if (count > room) count = room;
            if (count == 0) {
                strike(receiver, device.line, device.column, byte);
                step(device.column);
                count = 1;
            } else {
                strike_run(receiver, device.line, device.column, bytes + i, static_cast<std::uint32_t>(count));
                device.column += static_cast<std::uint32_t>(count);
            }
            device.form_inked = true;
            device.fresh_sheet = false;
            i += count - 1;
            continue;
        }
        if (byte == ' ' && device.utf8.count == 0) {
            step(device.column);
            continue;
        }
        if (byte >= 0x80) {
            read_high_byte(device.utf8, byte, [&](char32_t c) { strike_character(device, receiver, c); });
            continue;
        }
        end_sequence(device, receiver);
        switch (byte) {
            case '\n':
                step(device.line);
                device.column = 0;
                break;
            case '\r':
                device.column = 0;
                break;
            case '\b':
                if (device.column > 0) --device.column;
                break;
            case '\t':
                device.column = device.column < UINT32_MAX - TAB_WIDTH
                                    ? static_cast<std::uint32_t>((device.column / TAB_WIDTH + 1) * TAB_WIDTH)
                                    : UINT32_MAX;
                break;
            case '\v':
                step(device.line);
                break;
            case '\f':
                if (device.fresh_sheet) {
                    // The top of the first sheet: no blank sheet before it.
                    device.line = 0;
                    device.column = 0;
                } else {
                    new_form(device, receiver);
                }
                device.fresh_sheet = false;
                break;
            default:
                strike_character(device, receiver, byte);
                break;
        }
    }
}

// The end of one input file: its unfinished characters are printed.
template <typename R>
void end_printed_file(printer& device, R& receiver) {
    printing::end_sequence(device, receiver);
}

// The start of the next input file, on a new form unless nothing has been
// printed on the current one.
template <typename R>
void start_printed_file(printer& device, R& receiver) {
    if (device.form_inked) printing::new_form(device, receiver);
    device.line = 0;
    device.column = 0;
    device.fresh_sheet = true;
    device.utf8 = utf8_reader{};
}

}  // namespace kaz

#endif
