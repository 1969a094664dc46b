/*
 * Collects page operators and sends them either to a deflater a piece at a time or into one whole
 * buffer, whose overflow callback switches it to a stream. It also keeps the registered layers in
 * depth order and groups runs of sheet-independent layers into forms, which paint_sheet places by
 * name. plan_forms must run after the last add_layer, because forms hold layer indexes.
 */
#include "pdf/painter.h"

#include <algorithm>

namespace kaz {

void draw(page_content& content, std::string_view operators) {
    content.pending += operators;
    // In gather mode flush_at is the overflow threshold, so reaching it hands the page to a
    // stream.
    if (content.pending.size() >= content.flush_at) flush_content(content);
}

void flush_content(page_content& content) {
    if (content.stream == nullptr) {
        // Gathered whole: only a page too large for that goes to a stream.
        if (content.pending.size() < content.flush_at || content.overflow == nullptr) return;
        content.overflow(content.overflow_state);
        // If overflow gave no stream, pending is kept and goes on growing.
        if (content.stream == nullptr) return;
    }
    deflate_bytes(*content.stream, content.pending.data(), content.pending.size());
    content.pending.clear();
}

void stream_content(page_content& content, deflater* stream) {
    content.stream = stream;
    content.flush_at = CONTENT_PIECE;
}

void gather_content(page_content& content, std::size_t overflow_at, void (*overflow)(void* state), void* state) {
    content.stream = nullptr;
    content.flush_at = overflow_at;
    content.overflow = overflow;
    content.overflow_state = state;
}

void add_layer(painter& painting, const page_layer& layer) {
    // upper_bound places the layer after every layer of equal depth, so registration order is
    // kept: adding TEXT to [BACKGROUND, TEXT] inserts it at index 2, and adding BACKGROUND inserts
    // it at index 1.
    auto after = std::upper_bound(painting.layers.begin(), painting.layers.end(), layer.depth,
                                  [](layer_depth depth, const page_layer& other) { return depth < other.depth; });
    painting.layers.insert(after, layer);
}

void plan_forms(painter& painting) {
    painting.forms.clear();
    const std::vector<page_layer>& layers = painting.layers;
    for (std::size_t i = 0; i < layers.size();) {
        if (!layers[i].same_on_every_sheet) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < layers.size() && layers[end].same_on_every_sheet) ++end;
        // Layers [same, same, other, same] give form B1 over [0, 2) and form B2 over [3, 4).
        painting.forms.push_back(layer_form{i, end, "B" + std::to_string(painting.forms.size() + 1), 0});
        i = end;
    }
}

void paint_form(const painter& painting, const layer_form& form, const sheet& page, page_content& content) {
    for (std::size_t i = form.first; i < form.end; ++i) {
        const page_layer& layer = painting.layers[i];
        layer.paint(layer.state, page, content);
    }
}

void paint_sheet(const painter& painting, const sheet& page, page_content& content) {
    auto form = painting.forms.begin();
    for (std::size_t i = 0; i < painting.layers.size();) {
        // Forms lie in increasing order of first, so one iterator moving along with i meets each
        // form's start.
        if (form != painting.forms.end() && form->first == i) {
            draw(content, "/" + form->name + " Do\n");
            i = form->end;
            ++form;
            continue;
        }
        const page_layer& layer = painting.layers[i++];
        layer.paint(layer.state, page, content);
    }
}

millipoints column_x(const page_layout& layout, std::uint64_t column) {
    return layout.margin_x + static_cast<millipoints>(column) * layout.pitch;
}

millipoints line_top(const page_layout& layout, std::uint32_t line) {
    return layout.height - layout.margin_y - static_cast<millipoints>(line) * layout.line_height;
}

millipoints line_baseline(const page_layout& layout, std::uint32_t line) {
    // This is integer arithmetic: a line_height of 12000 puts the baseline 9600 below the top.
    return line_top(layout, line) - layout.line_height * 8 / 10;
}

}  // namespace kaz
