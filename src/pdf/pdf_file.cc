#include "pdf/pdf_file.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace kaz {

namespace {

// ---- Objects and their numbers ----

constexpr std::uint64_t CATALOG = 1;
constexpr std::uint64_t PAGE_TREE = 2;
constexpr std::uint64_t INFORMATION = 3;
constexpr std::uint64_t REGULAR_FONT = 4;
constexpr std::uint64_t BOLD_FONT = 5;
// Page i has its contents in object FIRST_PAGE_OBJECT + 2 i and is object
// FIRST_PAGE_OBJECT + 2 i + 1.
constexpr std::uint64_t FIRST_PAGE_OBJECT = 6;

std::uint64_t contents_object(std::uint64_t page) { return FIRST_PAGE_OBJECT + 2 * page; }
std::uint64_t page_object(std::uint64_t page) { return FIRST_PAGE_OBJECT + 2 * page + 1; }

// How hard page contents are compressed: zlib's default, the usual
// balance of size and time.
constexpr int COMPRESSION = Z_DEFAULT_COMPRESSION;

// ---- Writing ----

struct pdf_writer {
    std::FILE* file;
    std::uint64_t offset = 0;             // bytes written so far
    std::vector<std::uint64_t> offsets;  // of each object, by its number
    bool failed = false;
};

void put(pdf_writer& writer, const char* bytes, std::size_t size) {
    if (size != 0 && std::fwrite(bytes, 1, size, writer.file) != size) writer.failed = true;
    writer.offset += size;
}

void put(pdf_writer& writer, const std::string& text) { put(writer, text.data(), text.size()); }

void begin_object(pdf_writer& writer, std::uint64_t number) {
    if (writer.offsets.size() <= number) writer.offsets.resize(number + 1, 0);
    writer.offsets[number] = writer.offset;
    put(writer, std::to_string(number) + " 0 obj\n");
}

void end_object(pdf_writer& writer) { put(writer, "endobj\n"); }

// A length in points, with up to three decimals and no trailing zeros.
std::string points(millipoints value) {
    std::string text = value < 0 ? "-" : "";
    millipoints magnitude = value < 0 ? -value : value;
    text += std::to_string(magnitude / 1000);
    millipoints rest = magnitude % 1000;
    if (rest != 0) {
        char fraction[8];
        std::snprintf(fraction, sizeof fraction, ".%03d", static_cast<int>(rest));
        std::size_t size = std::strlen(fraction);
        while (fraction[size - 1] == '0') --size;
        text.append(fraction, size);
    }
    return text;
}

// Appends bytes as a PDF literal string.
void append_literal(std::string& out, const unsigned char* bytes, std::size_t size) {
    out += '(';
    for (std::size_t i = 0; i < size; ++i) {
        unsigned char byte = bytes[i];
        if (byte == '(' || byte == ')' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
        } else if (byte < 0x20 || byte >= 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\%03o", byte);
            out += escaped;
        } else {
            out += static_cast<char>(byte);
        }
    }
    out += ')';
}

// Appends code points as a PDF text string in UTF-16BE, with its byte-order
// mark, in hexadecimal.
void append_utf16(std::string& out, const std::vector<char32_t>& code_points) {
    out += "<FEFF";
    char unit[8];
    for (char32_t code_point : code_points) {
        if (code_point >= 0x10000) {
            char32_t rest = code_point - 0x10000;
            std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(0xd800 + (rest >> 10)));
            out += unit;
            std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(0xdc00 + (rest & 0x3ff)));
        } else {
            std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(code_point));
        }
        out += unit;
    }
    out += '>';
}

// Bytes read as characters the way the printer reads them: UTF-8 where
// valid, code page 1252 otherwise.
std::vector<char32_t> characters_of(const std::string& bytes) {
    std::vector<char32_t> characters;
    utf8_reader reader = {};
    auto take = [&characters](char32_t c) { characters.push_back(c); };
    for (unsigned char byte : bytes) {
        if (byte < 0x80) {
            finish_utf8(reader, take);
            characters.push_back(byte);
        } else {
            read_high_byte(reader, byte, take);
        }
    }
    finish_utf8(reader, take);
    return characters;
}

// A text string for the document information: plain ASCII as a literal,
// anything else in UTF-16BE.
std::string text_string(const std::string& bytes) {
    std::vector<char32_t> characters = characters_of(bytes);
    bool plain = std::all_of(characters.begin(), characters.end(), [](char32_t c) { return c >= 0x20 && c < 0x7f; });
    std::string out;
    if (plain) {
        append_literal(out, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    } else {
        append_utf16(out, characters);
    }
    return out;
}

// A date in the form of PDF dates, in universal time; seconds from 0 up to
// the end of the year 9999.
std::string pdf_date(std::int64_t seconds) {
    std::int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    std::int64_t of_day = seconds - days * 86400;
    // The civil date of a day count from 1970-01-01 (proleptic Gregorian).
    std::int64_t z = days + 719468;
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    std::int64_t day_of_era = z - era * 146097;
    std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    std::int64_t month_index = (5 * day_of_year + 2) / 153;
    std::int64_t day = day_of_year - (153 * month_index + 2) / 5 + 1;
    std::int64_t month = month_index < 10 ? month_index + 3 : month_index - 9;
    std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
    char text[96];
    std::snprintf(text, sizeof text, "(D:%04lld%02lld%02lld%02lld%02lld%02lldZ)", static_cast<long long>(year),
                  static_cast<long long>(month), static_cast<long long>(day), static_cast<long long>(of_day / 3600),
                  static_cast<long long>(of_day / 60 % 60), static_cast<long long>(of_day % 60));
    return text;
}

// ---- Drawing a page ----

enum font_choice { NO_FONT, REGULAR, BOLD };

// A page's contents as they are put together.
struct page_drawing {
    const page_layout* layout;
    std::string text;                // the text object's operators
    std::string boxes;               // frames of replaced characters
    font_choice font = NO_FONT;      // the font last chosen
    bool placed = false;             // whether a line start has been set
    millipoints line_x = 0;          // the start of the text line last set,
    millipoints line_y = 0;          // which the next move is relative to
};

millipoints column_x(const page_layout& layout, std::uint64_t column) {
    return layout.margin + static_cast<millipoints>(column) * layout.type_size * CHARACTER_WIDTH / 1000;
}

// The baseline of a line of the sheet: a line is as high as the type, and
// its baseline stands 0.8 of that below its top.
millipoints line_y(const page_layout& layout, std::uint32_t line) {
    return layout.height - layout.margin - static_cast<millipoints>(line) * layout.type_size -
           layout.type_size * 8 / 10;
}

void choose_font(page_drawing& page, font_choice font) {
    if (page.font == font) return;
    page.text += font == BOLD ? "/F2 " : "/F1 ";
    page.text += points(page.layout->type_size);
    page.text += " Tf\n";
    page.font = font;
}

// Moves to a column of a line, relative to the start of the text line set
// last: most lines start where the line before started, one line lower,
// which T* says in two bytes (the leading is the type size).
void move_to(page_drawing& page, std::uint64_t column, std::uint32_t line) {
    millipoints x = column_x(*page.layout, column);
    millipoints y = line_y(*page.layout, line);
    if (page.placed && x == page.line_x && y == page.line_y - page.layout->type_size) {
        page.text += "T*\n";
    } else {
        page.text += points(page.placed ? x - page.line_x : x);
        page.text += ' ';
        page.text += points(page.placed ? y - page.line_y : y);
        page.text += " Td\n";
    }
    page.placed = true;
    page.line_x = x;
    page.line_y = y;
}

void show(page_drawing& page, const unsigned char* glyphs, std::size_t count) {
    if (count == 0) return;
    append_literal(page.text, glyphs, count);
    page.text += " Tj\n";
}

// Draws a frame around the cell of a line and column.
void frame_cell(page_drawing& page, std::uint64_t column, std::uint32_t line) {
    const page_layout& layout = *page.layout;
    millipoints size = layout.type_size;
    page.boxes += points(column_x(layout, column)) + ' ' + points(line_y(layout, line) - size / 5) + ' ' +
                  points(size * CHARACTER_WIDTH / 1000) + ' ' + points(size) + " re S\n";
}

// A character the fonts lack, at the current point: a question mark in a
// frame, whose text is the character itself.
void show_replacement(page_drawing& page, std::uint64_t column, std::uint32_t line, char32_t code_point) {
    page.text += "/Span <</ActualText ";
    append_utf16(page.text, {code_point});
    page.text += ">> BDC\n(?) Tj\nEMC\n";
    frame_cell(page, column, line);
}

// The code point of the foreign character at a place of the glyph store.
char32_t foreign_at(const printer& device, std::uint64_t place) {
    auto found = std::lower_bound(device.foreign.begin(), device.foreign.end(), place,
                                  [](const foreign_character& c, std::uint64_t p) { return c.glyph < p; });
    return found != device.foreign.end() && found->glyph == place ? found->code_point : REPLACEMENT_CHARACTER;
}

// Shows glyphs that stand at consecutive columns from column, the current
// point at the first; place_of(i) gives glyph i's place in the glyph store,
// for the characters the fonts lack.
template <typename PLACE_OF>
void show_glyphs(page_drawing& page, const printer& device, const unsigned char* glyphs, std::size_t count,
                 std::uint64_t column, std::uint32_t line, PLACE_OF place_of) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (glyphs[i] != MISSING_GLYPH) continue;
        show(page, glyphs + start, i - start);
        show_replacement(page, column + i, line, foreign_at(device, place_of(i)));
        start = i + 1;
    }
    show(page, glyphs + start, count - start);
}

// A line struck in one run: its glyphs as they stand in the store (a run
// lies within one chunk of it).
void draw_plain_line(page_drawing& page, const printer& device, const strike_run& run, std::uint32_t line) {
    const unsigned char* glyphs = &device.glyph_chunks[run.glyphs >> GLYPH_CHUNK_BITS][run.glyphs & (GLYPH_CHUNK - 1)];
    choose_font(page, REGULAR);
    move_to(page, run.column, line);
    show_glyphs(page, device, glyphs, run.length, run.column, line,
                [&run](std::size_t i) { return run.glyphs + i; });
}

// One strike of a glyph at a column.
struct strike {
    std::uint64_t column;
    unsigned char glyph;
    std::uint64_t place;  // in the glyph store
};

// A glyph drawn over a column's first: the first such of the column is in
// layer 0, the next in layer 1, and so on.
struct overlay {
    unsigned layer;
    std::uint64_t column;
    unsigned char glyph;
    bool bold;
};

// What one column of a line shows: the glyphs struck there, each once, and
// how often.
struct struck_glyph {
    unsigned char glyph;
    unsigned times;
    std::uint64_t place;
};

// The strikes of a line's runs, in the order of their columns, each
// column's in the order struck.
void collect_strikes(const printer& device, const strike_run* first, const strike_run* last,
                     std::vector<strike>& strikes) {
    strikes.clear();
    for (const strike_run* run = first; run != last; ++run) {
        for (std::uint32_t i = 0; i < run->length; ++i) {
            unsigned char glyph = glyph_at(device, run->glyphs + i);
            if (glyph != ' ') strikes.push_back(strike{run->column + i, glyph, run->glyphs + i});
        }
    }
    std::stable_sort(strikes.begin(), strikes.end(), [](const strike& a, const strike& b) { return a.column < b.column; });
}

// Tallies the strikes of one column, from strikes[i] on, into cell; returns
// where the next column's begin.
std::size_t tally_column(const std::vector<strike>& strikes, std::size_t i, std::vector<struck_glyph>& cell) {
    cell.clear();
    std::uint64_t column = strikes[i].column;
    for (; i < strikes.size() && strikes[i].column == column; ++i) {
        std::size_t k = 0;
        while (k < cell.size() && cell[k].glyph != strikes[i].glyph) ++k;
        if (k < cell.size()) {
            ++cell[k].times;
        } else {
            cell.push_back(struck_glyph{strikes[i].glyph, 1, strikes[i].place});
        }
    }
    return i;
}

// The glyph of a column that goes into the text: the first struck other
// than an underscore, or the underscore when nothing else was.
std::size_t text_glyph(const std::vector<struck_glyph>& cell) {
    std::size_t shown = 0;
    while (shown < cell.size() && cell[shown].glyph == '_') ++shown;
    return shown == cell.size() ? 0 : shown;
}

// Draws the glyphs struck over the text, outside it: a search or a copy of
// the text finds the characters of the text alone.  Each layer goes in runs
// of consecutive columns and one font.
void draw_overlays(page_drawing& page, std::vector<overlay>& over, std::uint32_t line) {
    page.text += "/Span <</ActualText ()>> BDC\n";
    std::stable_sort(over.begin(), over.end(), [](const overlay& a, const overlay& b) { return a.layer < b.layer; });
    std::vector<unsigned char> glyphs;
    for (std::size_t k = 0; k < over.size();) {
        std::size_t end = k + 1;
        while (end < over.size() && over[end].layer == over[k].layer && over[end].bold == over[k].bold &&
               over[end].column == over[end - 1].column + 1) {
            ++end;
        }
        choose_font(page, over[k].bold ? BOLD : REGULAR);
        move_to(page, over[k].column, line);
        glyphs.clear();
        for (std::size_t i = k; i < end; ++i) {
            unsigned char glyph = over[i].glyph;
            if (glyph == MISSING_GLYPH) {
                glyph = '?';
                frame_cell(page, over[i].column, line);
            }
            glyphs.push_back(glyph);
        }
        show(page, glyphs.data(), glyphs.size());
        k = end;
    }
    page.text += "EMC\n";
}

// A line struck in several runs, over one another: each column shows its
// text glyph, bold when struck more than once; every other glyph struck
// there is drawn over it, so that an underscore underlines it.
void draw_struck_line(page_drawing& page, const printer& device, const strike_run* first, const strike_run* last,
                      std::uint32_t line) {
    static std::vector<strike> strikes;
    static std::vector<struck_glyph> cell;
    static std::vector<overlay> over;
    // The text, in runs of consecutive columns of one font.
    static std::vector<unsigned char> glyphs;
    static std::vector<std::uint64_t> places;
    std::uint64_t run_column = 0;
    font_choice run_font = NO_FONT;
    auto flush = [&]() {
        if (glyphs.empty()) return;
        choose_font(page, run_font);
        move_to(page, run_column, line);
        show_glyphs(page, device, glyphs.data(), glyphs.size(), run_column, line,
                    [](std::size_t i) { return places[i]; });
        glyphs.clear();
        places.clear();
    };
    collect_strikes(device, first, last, strikes);
    over.clear();
    for (std::size_t i = 0; i < strikes.size();) {
        std::uint64_t column = strikes[i].column;
        i = tally_column(strikes, i, cell);
        std::size_t shown = text_glyph(cell);
        font_choice font = cell[shown].times > 1 ? BOLD : REGULAR;
        if (glyphs.empty() || run_column + glyphs.size() != column || font != run_font) {
            flush();
            run_column = column;
            run_font = font;
        }
        glyphs.push_back(cell[shown].glyph);
        places.push_back(cell[shown].place);
        unsigned layer = 0;
        for (std::size_t k = 0; k < cell.size(); ++k) {
            if (k != shown) over.push_back(overlay{layer++, column, cell[k].glyph, cell[k].times > 1});
        }
    }
    flush();
    if (!over.empty()) draw_overlays(page, over, line);
}

// ---- The file ----

void write_header(pdf_writer& writer) {
    // The second line's bytes above 127 tell programs that the file holds
    // binary data.
    put(writer, "%PDF-1.5\n%\xe2\xe3\xcf\xd3\n");
    begin_object(writer, CATALOG);
    put(writer, "<< /Type /Catalog /Pages 2 0 R >>\n");
    end_object(writer);
    begin_object(writer, REGULAR_FONT);
    put(writer, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>\n");
    end_object(writer);
    begin_object(writer, BOLD_FONT);
    put(writer, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier-Bold /Encoding /WinAnsiEncoding >>\n");
    end_object(writer);
}

void write_information(pdf_writer& writer, const pdf_information& information) {
    begin_object(writer, INFORMATION);
    std::string dictionary = "<< /Title " + text_string(information.title) + " /Producer " +
                             text_string(information.producer);
    if (information.dated) dictionary += " /CreationDate " + pdf_date(information.date);
    put(writer, dictionary + " >>\n");
    end_object(writer);
}

// Writes one page: its contents, compressed, and the page object.
void write_page(pdf_writer& writer, const page_drawing& drawing, std::uint64_t page) {
    std::string contents = "BT\n" + points(drawing.layout->type_size) + " TL\n" + drawing.text + "ET\n";
    if (!drawing.boxes.empty()) contents += "0.4 w\n" + drawing.boxes;
    static std::vector<Bytef> packed;
    uLongf packed_size = compressBound(static_cast<uLong>(contents.size()));
    packed.resize(packed_size);
    if (compress2(packed.data(), &packed_size, reinterpret_cast<const Bytef*>(contents.data()),
                  static_cast<uLong>(contents.size()), COMPRESSION) != Z_OK) {
        writer.failed = true;
        return;
    }
    begin_object(writer, contents_object(page));
    put(writer, "<< /Length " + std::to_string(packed_size) + " /Filter /FlateDecode >>\nstream\n");
    put(writer, reinterpret_cast<const char*>(packed.data()), packed_size);
    put(writer, "\nendstream\n");
    end_object(writer);
    const page_layout& layout = *drawing.layout;
    begin_object(writer, page_object(page));
    put(writer, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + points(layout.width) + ' ' + points(layout.height) +
                    "] /Resources << /Font << /F1 4 0 R /F2 5 0 R >> >> /Contents " +
                    std::to_string(contents_object(page)) + " 0 R >>\n");
    end_object(writer);
}

void write_page_tree(pdf_writer& writer, std::uint64_t pages) {
    begin_object(writer, PAGE_TREE);
    put(writer, "<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [");
    // Ten pages to a line, written a line at a time.
    for (std::uint64_t page = 0; page < pages; ++page) {
        put(writer, (page % 10 == 0 ? "\n" : " ") + std::to_string(page_object(page)) + " 0 R");
    }
    put(writer, "\n] >>\n");
    end_object(writer);
}

void write_trailer(pdf_writer& writer) {
    std::uint64_t xref = writer.offset;
    std::uint64_t objects = writer.offsets.size();
    put(writer, "xref\n0 " + std::to_string(objects) + "\n0000000000 65535 f \n");
    char entry[32];
    for (std::uint64_t number = 1; number < objects; ++number) {
        std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(writer.offsets[number]));
        put(writer, entry, 20);
    }
    put(writer, "trailer\n<< /Size " + std::to_string(objects) + " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" +
                    std::to_string(xref) + "\n%%EOF\n");
}

// The sheets of a form of lines lines: a blank form is one blank sheet.
std::uint64_t sheets_of(std::uint32_t lines, std::uint32_t per_sheet) {
    return lines == 0 ? 1 : (std::uint64_t{lines} + per_sheet - 1) / per_sheet;
}

}  // namespace

bool write_pdf(const printer& device, const page_layout& layout, const pdf_information& information,
               std::FILE* file) {
    pdf_writer writer{file, 0, {}, false};
    write_header(writer);
    write_information(writer, information);
    std::size_t forms = forms_to_print(device);
    const strike_run* run = device.runs.data();
    const strike_run* runs_end = run + device.runs.size();
    std::uint64_t page = 0;
    for (std::size_t form = 0; form < forms && !writer.failed; ++form) {
        std::uint32_t lines = form < device.form_lines.size() ? device.form_lines[form] : 0;
        std::uint64_t sheets = sheets_of(lines, layout.lines);
        for (std::uint64_t sheet = 0; sheet < sheets && !writer.failed; ++sheet) {
            page_drawing drawing{&layout, {}, {}};
            std::uint64_t end_line = (sheet + 1) * layout.lines;
            while (run != runs_end && run->form == form && run->line < end_line) {
                const strike_run* last = run + 1;
                while (last != runs_end && last->form == form && last->line == run->line) ++last;
                auto line = static_cast<std::uint32_t>(run->line - sheet * layout.lines);
                if (last - run == 1) {
                    draw_plain_line(drawing, device, *run, line);
                } else {
                    draw_struck_line(drawing, device, run, last, line);
                }
                run = last;
            }
            write_page(writer, drawing, page++);
        }
    }
    write_page_tree(writer, page);
    write_trailer(writer);
    return !writer.failed;
}

}  // namespace kaz
