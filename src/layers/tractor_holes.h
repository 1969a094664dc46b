// Tractor-feed holes: a column of holes in each side margin, half an inch
// apart, and the perforation that parts the margin strip from the page,
// drawn as the background of every page, under the text.
#ifndef KAZ_LAYERS_TRACTOR_HOLES_H
#define KAZ_LAYERS_TRACTOR_HOLES_H

#include "pdf/encoding.h"
#include "pdf/painter.h"

namespace kaz {

// Holes are this far apart, and the first is half this far from the top.
constexpr millipoints HOLE_SPACING = 36000;

// Where the holes of a page stand: the middle of each side margin, and
// their radius.
struct hole_places {
    millipoints left_x;
    millipoints right_x;
    millipoints radius;
};
hole_places holes_of(const page_layout& layout);

page_layer tractor_holes_layer();

}  // namespace kaz

#endif
