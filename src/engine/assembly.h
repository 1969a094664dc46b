// The document a job prints into, put together from its settings: the
// fonts (the embedded type of an archival PDF, or the standard Courier),
// the archival part, the stationery, holes, text and fold marks as layers,
// and the document information.
#ifndef KAZ_ENGINE_ASSEMBLY_H
#define KAZ_ENGINE_ASSEMBLY_H

#include <string>

#include "engine/job.h"
#include "layers/stationery.h"
#include "layers/text_layer.h"
#include "outline/outline.h"
#include "pdf/document.h"
#include "pdf/information.h"
#include "type/embedded_font.h"

namespace kaz {

// What a job's document is made of.  Its parts point at one another, so
// it stays where it was made.
struct pdf_assembly {
    pdf_document document;
    document_information information;
    text_layer_state text;
    embedded_font_state embedded[WEIGHTS];
    stationery_state paper_drawing;
    outline_state outline;

    pdf_assembly() = default;
    // Its threads end with it, however the job ends.
    ~pdf_assembly() { release_document(document); }
    pdf_assembly(const pdf_assembly&) = delete;
    pdf_assembly& operator=(const pdf_assembly&) = delete;
};

// Puts the document together for settings, titled title.  Returns false,
// with a reason in error, when the embedded type cannot be read.
bool assemble_document(pdf_assembly& assembly, const job_settings& settings, const std::string& title,
                       const message_context& messages, std::string& error);

}  // namespace kaz

#endif
