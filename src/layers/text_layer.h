// The text layer of a page: every character struck, at its line and
// column, in the fonts registered for it.  Characters struck over one
// another are resolved as they looked on paper:
//  - each place shows its text character, the first struck there other
//    than an underscore (or the underscore, when nothing else was), bold
//    when it was struck more than once;
//  - every other character struck there is drawn over it, outside the
//    text, so that an underscore underlines it and a search or a copy of
//    the text finds each character once;
//  - a character the font lacks is drawn as the font's replacement, framed
//    where the font asks for it, and stays itself in the text.
#ifndef KAZ_LAYERS_TEXT_LAYER_H
#define KAZ_LAYERS_TEXT_LAYER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pdf/fonts.h"
#include "pdf/painter.h"
#include "printer/sheet.h"

namespace kaz {

// Up to this many empty columns between two characters of a line stay in
// one run of text as spaces; more start a new run at the next character,
// so that wide gaps cost nothing.
constexpr unsigned SPACES_KEPT_IN_A_RUN = 8;

// A character drawn over a place's text character: the first such of the
// place is in layer 0, the next in layer 1, and so on.
struct text_overlay {
    unsigned layer;
    std::uint64_t column;
    char32_t character;
    bool bold;
};

struct text_layer_state {
    font_registry* fonts = nullptr;
    std::size_t weights[WEIGHTS] = {0, 0};  // each weight's font in fonts
    // Room the drawing of a line works in, kept from line to line.
    std::string codes;
    std::vector<more_character> struck;
    std::vector<text_overlay> over;
    std::vector<char32_t> run;
    // The codes of the ASCII characters in each weight, once encoded (the
    // face has been told they are used): UNKNOWN_CODE until then.
    std::uint32_t ascii_codes[WEIGHTS][128];
    text_layer_state() {
        for (auto& weight : ascii_codes) {
            for (std::uint32_t& code : weight) code = UNKNOWN_CODE;
        }
    }
    static constexpr std::uint32_t UNKNOWN_CODE = ~std::uint32_t{0};
};

// The layer, painting with state, which must outlive it.
page_layer text_layer(text_layer_state& state);

}  // namespace kaz

#endif
