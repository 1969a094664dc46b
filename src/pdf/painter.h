// The painter of the PDF writer: a page is drawn in layers, each a
// function that paints the sheet into the page's content, in the order of
// their depth: the background (stationery), the text, and the rules drawn
// over it.  A new kind of mark on the page is a new layer, registered; the
// painter and the document do not change.
//
// A layer that draws the same on every sheet (it reads nothing of the
// sheet but its layout: the stationery, the holes) is drawn once, into a
// form that every page places: consecutive such layers share one form.
#ifndef KAZ_PDF_PAINTER_H
#define KAZ_PDF_PAINTER_H

#include <string>
#include <string_view>
#include <vector>

#include "pdf/deflate_stream.h"
#include "printer/sheet.h"

namespace kaz {

// Operators gathered before they are compressed, as a page is drawn into
// a stream.
constexpr std::size_t CONTENT_PIECE = 64 * 1024;

// A page's content as it is drawn: operators gathered a piece at a time
// and compressed as they go into stream; or, without a stream, gathered
// whole (to be compressed beside the drawing), until they reach
// overflow_at: then overflow is called, which gives them a stream.
struct page_content {
    std::string pending;              // operators not yet compressed
    deflater* stream = nullptr;
    std::size_t flush_at = CONTENT_PIECE;  // pending's size that flushes it
    void (*overflow)(void* state) = nullptr;
    void* overflow_state = nullptr;
};

// Draws into stream from now on, a piece at a time.
void stream_content(page_content& content, deflater* stream);

// Gathers the content whole from now on, calling overflow when it grows
// to overflow_at bytes.
void gather_content(page_content& content, std::size_t overflow_at, void (*overflow)(void* state), void* state);

// Appends operators to a page's content.
void draw(page_content& content, std::string_view operators);

// Compresses what is pending.
void flush_content(page_content& content);

// Where a layer lies.
enum layer_depth { BACKGROUND, TEXT, RULES };

// A layer of every page.
struct page_layer {
    const char* name;
    layer_depth depth;
    bool same_on_every_sheet;         // drawn once, into a form
    void (*paint)(void* state, const sheet& page, page_content& content);
    void* state;
};

// A form that consecutive layers the same on every sheet are drawn into.
struct layer_form {
    std::size_t first;                // the layers it holds: [first, end)
    std::size_t end;
    std::string name;                 // its resource name: "B1", ...
    std::uint64_t object = 0;         // 0 until it is written
};

struct painter {
    std::vector<page_layer> layers;   // in the order of their depth, and of
                                      // registration within one depth
    std::vector<layer_form> forms;    // made by plan_forms
};

// Registers a layer.
void add_layer(painter& painting, const page_layer& layer);

// Groups the layers that are the same on every sheet into forms, once
// every layer is registered.
void plan_forms(painter& painting);

// Paints the layers of a form, for a sheet of the document's layout.
void paint_form(const painter& painting, const layer_form& form, const sheet& page, page_content& content);

// Paints a sheet with every layer, placing each form (written before)
// where its layers lie.
void paint_sheet(const painter& painting, const sheet& page, page_content& content);

// ---- Where things stand on a page ----

// The left edge of a column.
millipoints column_x(const page_layout& layout, std::uint64_t column);

// The top of a line of the sheet, and its baseline, 0.8 of the line's
// height below its top.
millipoints line_top(const page_layout& layout, std::uint32_t line);
millipoints line_baseline(const page_layout& layout, std::uint32_t line);

}  // namespace kaz

#endif
