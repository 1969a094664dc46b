#include "layers/text_layer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "pdf/encoding.h"

namespace kaz {

namespace {

// Where the drawing of a page's text stands.
struct text_drawing {
    text_layer_state* state;
    const page_layout* layout;
    page_content* content;
    std::string operators;           // of the line being drawn
    int font = -1;                   // the weight chosen last, or -1
    bool placed = false;             // whether a line start has been set
    millipoints line_x = 0;          // the start of the text line set last,
    millipoints line_y = 0;          // which the next move is relative to
    std::vector<std::pair<std::uint64_t, std::uint32_t>> frames;  // (column,
                                     // line) of framed replacements
};

const registered_font& font_of(const text_drawing& d, int weight) {
    return d.state->fonts->fonts[d.state->weights[weight]];
}

void choose_font(text_drawing& d, int weight) {
    if (d.font == weight) return;
    use_font(*d.state->fonts, d.state->weights[weight]);
    d.operators += "/" + font_of(d, weight).resource + " " + points(d.layout->type_size) + " Tf\n";
    d.font = weight;
}

// Moves to a column of a line, relative to the start of the text line set
// last: most lines start where the line before started, one line lower,
// which T* says in two bytes.
void place_text(text_drawing& d, std::uint64_t column, std::uint32_t line) {
    millipoints x = column_x(*d.layout, column);
    millipoints y = line_baseline(*d.layout, line);
    if (d.placed && x == d.line_x && y == d.line_y - d.layout->line_height) {
        d.operators += "T*\n";
    } else {
        d.operators += points(d.placed ? x - d.line_x : x);
        d.operators += ' ';
        d.operators += points(d.placed ? y - d.line_y : y);
        d.operators += " Td\n";
    }
    d.placed = true;
    d.line_x = x;
    d.line_y = y;
}

// The codes of a run of characters in the chosen font, gathered in room
// kept from line to line: at most two bytes for each character.
struct code_run {
    std::string& room;
    std::size_t used = 0;
    unsigned code_bytes;
};

inline void append_code(code_run& codes, std::uint32_t code) {
    if (codes.code_bytes == 2) codes.room[codes.used++] = static_cast<char>(code >> 8);
    codes.room[codes.used++] = static_cast<char>(code & 0xff);
}

// Shows the codes gathered, and empties them.
void show_codes(text_drawing& d, code_run& codes) {
    if (codes.used == 0) return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(codes.room.data());
    if (codes.code_bytes == 2) {
        append_raw_literal(d.operators, bytes, codes.used);
    } else {
        append_literal(d.operators, bytes, codes.used);
    }
    d.operators += " Tj\n";
    codes.used = 0;
}

// Shows characters at consecutive columns from column, in the chosen font,
// the current point at the first.  In the text (in_text), a character the
// font lacks keeps itself as the replacement's actual text.
void show(text_drawing& d, const char32_t* characters, std::size_t count, std::uint64_t column, std::uint32_t line,
          bool in_text) {
    const font_face& face = font_of(d, d.font).face;
    std::uint32_t* ascii = d.state->ascii_codes[d.font];
    if (d.state->codes.size() < 2 * count) d.state->codes.resize(2 * count);
    code_run codes{d.state->codes, 0, face.code_bytes == 2 ? 2u : 1u};
    for (std::size_t i = 0; i < count; ++i) {
        char32_t character = characters[i];
        if (face.ascii_as_is && character >= 0x20 && character < 0x7f) {
            codes.room[codes.used++] = static_cast<char>(character);
            continue;
        }
        // ASCII once encoded is known: the face has been told of it.
        if (character < 128 && ascii[character] != text_layer_state::UNKNOWN_CODE) {
            append_code(codes, ascii[character]);
            continue;
        }
        glyph_code glyph = face.encode(face.state, character);
        if (!glyph.missing) {
            if (character < 128) ascii[character] = glyph.code;
            append_code(codes, glyph.code);
            continue;
        }
        if (face.frames_replacements) d.frames.emplace_back(column + i, line);
        if (!in_text) {
            append_code(codes, glyph.code);
            continue;
        }
        show_codes(d, codes);
        d.operators += "/Span <</ActualText ";
        append_utf16(d.operators, {character});
        d.operators += ">> BDC\n";
        append_code(codes, glyph.code);
        show_codes(d, codes);
        d.operators += "EMC\n";
    }
    show_codes(d, codes);
}

// The characters struck in a place, in the order first struck.
void characters_of(const sheet& page, const sheet_place& place, std::vector<more_character>& struck) {
    struck.clear();
    struck.push_back(more_character{place.character, place.times, 0});
    for (std::uint32_t link = place.more; link != 0; link = page.more[link - 1].next) struck.push_back(page.more[link - 1]);
}

// Draws the characters struck over the text, outside it.  Each layer goes
// in runs of consecutive columns and one weight.
void draw_overlays(text_drawing& d, std::vector<text_overlay>& over, std::uint32_t line) {
    d.operators += "/Span <</ActualText ()>> BDC\n";
    std::stable_sort(over.begin(), over.end(), [](const text_overlay& a, const text_overlay& b) { return a.layer < b.layer; });
    // The line's own run is drawn by now: its room serves the layers.
    std::vector<char32_t>& run = d.state->run;
    for (std::size_t k = 0; k < over.size();) {
        std::size_t end = k + 1;
        while (end < over.size() && over[end].layer == over[k].layer && over[end].bold == over[k].bold &&
               over[end].column == over[end - 1].column + 1) {
            ++end;
        }
        choose_font(d, over[k].bold ? BOLD : REGULAR);
        place_text(d, over[k].column, line);
        run.clear();
        for (std::size_t i = k; i < end; ++i) run.push_back(over[i].character);
        show(d, run.data(), run.size(), over[k].column, line, false);
        k = end;
    }
    d.operators += "EMC\n";
}

// Draws one line of the sheet.
void draw_line(text_drawing& d, const sheet& page, std::uint32_t line) {
    std::vector<more_character>& struck = d.state->struck;
    std::vector<text_overlay>& over = d.state->over;
    std::vector<char32_t>& run = d.state->run;
    over.clear();
    run.clear();
    std::uint64_t run_column = 0;
    int run_weight = REGULAR;
    auto flush = [&]() {
        if (run.empty()) return;
        choose_font(d, run_weight);
        place_text(d, run_column, line);
        show(d, run.data(), run.size(), run_column, line, true);
        run.clear();
    };
    for_each_struck(page, page.lines[line], [&](std::uint32_t column, const sheet_place& place) {
        char32_t shown_character = place.character;
        int weight = place.times > 1 ? BOLD : REGULAR;
        if (place.more != 0) {
            // Struck over: the text character is the first other than an
            // underscore, and the others are drawn over it.
            characters_of(page, place, struck);
            std::size_t shown = 0;
            while (shown < struck.size() && struck[shown].character == '_') ++shown;
            if (shown == struck.size()) shown = 0;
            shown_character = struck[shown].character;
            weight = struck[shown].times > 1 ? BOLD : REGULAR;
            unsigned layer = 0;
            for (std::size_t k = 0; k < struck.size(); ++k) {
                if (k != shown) over.push_back(text_overlay{layer++, column, struck[k].character, struck[k].times > 1});
            }
        }
        std::uint64_t run_end = run_column + run.size();
        if (!run.empty() && (weight != run_weight || column - run_end > SPACES_KEPT_IN_A_RUN)) flush();
        if (run.empty()) {
            run_column = column;
            run_weight = weight;
        } else {
            run.insert(run.end(), column - (run_column + run.size()), U' ');
        }
        run.push_back(shown_character);
    });
    flush();
    if (!over.empty()) draw_overlays(d, over, line);
    draw(*d.content, d.operators);
    d.operators.clear();
}

void paint_text(void* state, const sheet& page, page_content& content) {
    const page_layout& layout = *page.layout;
    text_drawing d{static_cast<text_layer_state*>(state), &layout, &content, {}, -1, false, 0, 0, {}};
    if (!page.inked) return;
    // Black, said in sRGB like every colour of the page.
    draw(content, "0 0 0 rg\nBT\n" + points(layout.line_height) + " TL\n");
    // Where the printer's pitch is not the type's own, the characters are
    // scaled across to it.
    millipoints own_pitch = layout.type_size * CHARACTER_WIDTH / 1000;
    if (own_pitch != layout.pitch && own_pitch > 0) draw(content, points(layout.pitch * 100000 / own_pitch) + " Tz\n");
    for (std::uint32_t line = 0; line < page.lines.size(); ++line) {
        if (line_struck(page.lines[line])) draw_line(d, page, line);
    }
    draw(content, "ET\n");
    if (d.frames.empty()) return;
    std::string frames = "0 0 0 RG 0.4 w\n";
    for (const auto& frame : d.frames) {
        frames += points(column_x(layout, frame.first)) + ' ' +
                  points(line_baseline(layout, frame.second) - layout.type_size / 5) + ' ' + points(layout.pitch) +
                  ' ' + points(layout.type_size) + " re S\n";
        if (frames.size() > 60000) {
            draw(content, frames);
            frames.clear();
        }
    }
    draw(content, frames);
}

}  // namespace

page_layer text_layer(text_layer_state& state) { return page_layer{"text", TEXT, false, paint_text, &state}; }

}  // namespace kaz
