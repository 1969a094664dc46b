// The document information dictionary: the title, the program that made
// the file, and a creation date only when one is asked for, so that the
// same listing always gives the same file.
#ifndef KAZ_PDF_INFORMATION_H
#define KAZ_PDF_INFORMATION_H

#include <cstdint>
#include <string>

#include "pdf/document.h"

namespace kaz {

struct document_information {
    std::string title;      // UTF-8, as title_text makes it
    std::string producer;   // the program and its version
    bool dated = false;     // whether the file carries a creation date
    std::int64_t date = 0;  // seconds since 1970 (0 to LAST_DATE)
};

// A title for the document from the bytes of a name, read as the printer
// reads them (UTF-8 where valid, code page 1252 otherwise), in UTF-8: a
// control character becomes a space, and a character that XML forbids
// (U+FFFE, U+FFFF) the replacement character U+FFFD, so that the metadata
// stays well-formed and says the same as the document information.
std::string title_text(const std::string& bytes);

// The part that writes it; information must outlive the document.
document_part information_part(const document_information& information);

}  // namespace kaz

#endif
