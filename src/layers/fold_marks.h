// The fold marks: a line too wide for the sheet goes on on the lines below
// it, and each of those lines gets a small arrowhead in the left margin,
// pointing at the text, so that a reader sees that it continues the line
// above.  The marks are drawn, not text: a search or a copy of the text
// does not meet them.
#ifndef KAZ_LAYERS_FOLD_MARKS_H
#define KAZ_LAYERS_FOLD_MARKS_H

#include "pdf/painter.h"

namespace kaz {

page_layer fold_marks_layer();

}  // namespace kaz

#endif
