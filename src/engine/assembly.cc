#include "engine/assembly.h"

#include <cstdlib>

#include "layers/fold_marks.h"
#include "layers/tractor_holes.h"
#include "pdf/archival.h"
#include "pdf/encoding.h"
#include "stream/workers.h"
#include "version/version.h"

namespace kaz {

namespace {

// The creation date, from SOURCE_DATE_EPOCH when it is set: decimal digits
// only, up to the end of the year 9999.
void read_date(document_information& information, const message_context& messages) {
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (epoch == nullptr || *epoch == '\0') return;
    long long seconds = 0;
    bool digits = true;
    for (const char* c = epoch; *c != '\0' && digits; ++c) {
        digits = *c >= '0' && *c <= '9' && seconds <= LAST_DATE;
        if (digits) seconds = seconds * 10 + (*c - '0');
    }
    if (!digits || seconds > LAST_DATE) {
        say_formatted(messages, "SOURCE_DATE_EPOCH '%s' is not a count of seconds; no date is written", epoch);
        return;
    }
    information.dated = true;
    information.date = seconds;
}

// The threads that compress the pages beside the one that reads and draws
// them: one fewer than the job says, or KAZPDF_THREADS, or the
// processors.  With one thread in all, the writer compresses its pages
// itself.
unsigned compressing_threads(const job_settings& settings, const message_context& messages) {
    unsigned threads = settings.threads;
    const char* asked = std::getenv("KAZPDF_THREADS");
    if (threads == 0 && asked != nullptr && *asked != '\0') {
        char* end = nullptr;
        unsigned long value = std::strtoul(asked, &end, 10);
        if (*end == '\0' && value >= 1 && value <= MOST_COMPRESSING_THREADS && asked[0] != '-') {
            threads = static_cast<unsigned>(value);
        } else {
            warn_formatted(messages, "KAZPDF_THREADS '%s' is not a number from 1 to %u; using the processors", asked,
                           MOST_COMPRESSING_THREADS);
        }
    }
    if (threads == 0) threads = processors();
    return threads >= 2 ? threads - 1 : 0;
}

}  // namespace

bool assemble_document(pdf_assembly& assembly, const job_settings& settings, const std::string& title,
                       const message_context& messages, std::string& error) {
    pdf_document& document = assembly.document;
    assembly.information.title = title_text(title);
    assembly.information.producer = std::string("kazpdf ") + program_version();
    read_date(assembly.information, messages);

    // PDF/A-2u with the type embedded, unless the standard fonts are asked
    // for.
    assembly.text.fonts = &document.fonts;
    for (int weight = REGULAR; weight < WEIGHTS; ++weight) {
        font_face face = standard_courier(static_cast<font_weight>(weight));
        if (!settings.standard_fonts) {
            if (!load_embedded_font(assembly.embedded[weight], static_cast<font_weight>(weight), error)) return false;
            face = embedded_font(assembly.embedded[weight]);
        }
        assembly.text.weights[weight] = register_font(document.fonts, face);
    }
    if (!settings.standard_fonts) {
        add_archival_part(document, assembly.information);
        // Text in two-byte codes compresses slowly at zlib's default level;
        // its fastest level keeps a listing as quick to print as with the
        // standard fonts' one-byte codes, for about a tenth more bytes.
        document.content_compression = 1;
    }
    document.compressing_threads = compressing_threads(settings, messages);
    bool at_pitch = settings.cpi != 0 || settings.lpi != 0;
    assembly.paper_drawing = stationery_state{
        settings.stationery, band_lines_at(at_pitch ? (settings.lpi != 0 ? settings.lpi : PRINTER_LPI) : 0)};
    if (settings.stationery != stationery_kind::plain) {
        add_layer(document.painting, stationery_layer(assembly.paper_drawing));
    }
    if (settings.holes) add_layer(document.painting, tractor_holes_layer());
    add_layer(document.painting, text_layer(assembly.text));
    add_layer(document.painting, fold_marks_layer());
    add_part(document, information_part(assembly.information));
    if (settings.outline) {
        add_page_watcher(document, outline_watcher(assembly.outline));
        add_part(document, outline_part(assembly.outline));
    }
    return true;
}

}  // namespace kaz
