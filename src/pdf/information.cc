/*
 * Writes the title, producer and, when asked for, the creation date as one dictionary object, and
 * points the trailer at it. It also builds a title from raw name bytes by decoding them into
 * characters, cleaning each one and writing it back out as UTF-8.
 */
#include "pdf/information.h"

#include "layout/characters.h"
#include "pdf/encoding.h"

namespace kaz {

namespace {

void write_information(void* state, pdf_document& document, std::string&, std::string& trailer) {
    const auto& information = *static_cast<const document_information*>(state);
    std::string dictionary =
        "<< /Title " + text_string(information.title) + " /Producer " + text_string(information.producer);
    if (information.dated) dictionary += " /CreationDate " + pdf_date(information.date);
    // The dictionary's object takes the next number as it is written, and the trailer's /Info
    // entry then refers to that number.
    std::uint64_t number = begin_new_object(document.file);
    put(document.file, dictionary + " >>\n");
    end_object(document.file);
    trailer += " /Info " + reference(number);
}

}  // namespace

std::string title_text(const std::string& bytes) {
    std::string text;
    read_characters(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), [&text](char32_t c) {
        if (!takes_column(c)) c = ' ';
        if (c == 0xfffe || c == 0xffff) c = REPLACEMENT_CHARACTER;
        append_utf8(text, c);
    });
    return text;
}

document_part information_part(const document_information& information) {
    return document_part{"information", write_information, const_cast<document_information*>(&information)};
}

}  // namespace kaz
