// The printer's stationery, drawn as the background of every page, under
// the text: bands of colour alternating with white, half an inch tall at
// the printer's pitch (three lines at 6 lines to the inch, four at 8; three
// lines when the type is fitted to the listing), or a thin rule under every
// print line.  Like real continuous stationery it is ruled from the top
// edge of the sheet to the bottom, in step with the print lines: a
// coloured band begins at the first print line, and the margins above and
// below carry the pattern on.  The fills are opaque colours in the sRGB
// space.
#ifndef KAZ_LAYERS_STATIONERY_H
#define KAZ_LAYERS_STATIONERY_H

#include <cstdint>

#include "pdf/painter.h"

namespace kaz {

enum class stationery_kind { plain, green_bar, blue_bar, gray_bar, lined };

// Finds stationery by name: plain, green-bar, blue-bar, gray-bar, lined.
bool find_stationery(const char* name, stationery_kind& kind);

// The names of the stationery, for messages: "plain, green-bar, ... or
// lined", made from the table.
const char* stationery_names();

// An sRGB colour, each component in thousandths.
struct colour {
    unsigned red, green, blue;
};

// The colour of the bands of each kind of stationery, and of the rules of
// lined paper: light, so that text printed over them stays crisp.
colour stationery_colour(stationery_kind kind);

struct stationery_state {
    stationery_kind kind = stationery_kind::plain;
    std::uint32_t band_lines = 3;  // lines of a band
};

// The lines of a band: half an inch at lpi lines to the inch (thousandths),
// or three lines when lpi is 0 (the type fitted to the listing).
std::uint32_t band_lines_at(std::uint32_t lpi);

// The layer; state must outlive it.  Plain stationery draws nothing.
page_layer stationery_layer(stationery_state& state);

}  // namespace kaz

#endif
