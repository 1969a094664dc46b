// What makes a document PDF/A-2u: XMP metadata in the catalog that says so
// (pdfaid part 2, conformance U) and repeats the document information, and
// an output intent with the sRGB profile.  The rest of the profile is kept
// by the parts themselves: the embedded type with a map to Unicode for
// every glyph (embedded_font.h), the file identifier, the binary comment,
// nothing after the end of the file, opaque colours in sRGB, no
// transparency, encryption, LZW or JavaScript.
#ifndef KAZ_PDF_ARCHIVAL_H
#define KAZ_PDF_ARCHIVAL_H

#include <string>

#include "pdf/document.h"
#include "pdf/information.h"

namespace kaz {

// The XMP packet of a document's information.
std::string xmp_packet(const document_information& information);

// Registers the archival part with document, for information, which must
// outlive the document, and makes the document a PDF 1.7 file.
void add_archival_part(pdf_document& document, const document_information& information);

}  // namespace kaz

#endif
