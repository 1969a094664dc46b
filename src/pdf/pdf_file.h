// Writing the printed listing as a PDF file: one page for each sheet, the
// text in the standard Courier fonts (bold where a character was struck
// twice), characters struck over one another drawn over one another, and
// a text layer that gives each line's characters back at their columns.
// The same listing always gives the same bytes.
#ifndef KAZ_PDF_PDF_FILE_H
#define KAZ_PDF_PDF_FILE_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "pdf/geometry.h"
#include "pdf/printer.h"

namespace kaz {

// The document information of the file.
struct pdf_information {
    std::string title;     // bytes of a name, read as UTF-8 or code page 1252
    std::string producer;  // the program and its version
    bool dated = false;    // whether the file carries a creation date
    std::int64_t date = 0;  // seconds since 1970 (from SOURCE_DATE_EPOCH)
};

// Writes the PDF to file.  Returns false when a write failed.
bool write_pdf(const printer& device, const page_layout& layout, const pdf_information& information,
               std::FILE* file);

}  // namespace kaz

#endif
