/*
 * Registers fonts under the resource names F1, F2, … by their position, and at the document's end
 * writes only the fonts marked used, each as an object number reserved then. font_resources lists
 * those numbers, so it must follow write_fonts, since a font's object is 0 until it is written.
 */
#include "pdf/fonts.h"

namespace kaz {

std::size_t register_font(font_registry& registry, const font_face& face) {
    registered_font font{face, "F" + std::to_string(registry.fonts.size() + 1), false, 0};
    registry.fonts.push_back(font);
    return registry.fonts.size() - 1;
}

void write_fonts(font_registry& registry, pdf_file& file) {
    for (registered_font& font : registry.fonts) {
        if (!font.used) continue;
        font.object = reserve_object(file);
        font.face.write(font.face.state, file, font.object);
    }
}

std::string font_resources(const font_registry& registry) {
    std::string entries;
    for (const registered_font& font : registry.fonts) {
        if (font.used) entries += " /" + font.resource + " " + reference(font.object);
    }
    return entries.empty() ? "" : "/Font <<" + entries + " >>";
}

}  // namespace kaz
