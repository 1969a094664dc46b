#include "pdf/information.h"

#include "pdf/encoding.h"

namespace kaz {

namespace {

void write_information(void* state, pdf_document& document, std::string&, std::string& trailer) {
    const auto& information = *static_cast<const document_information*>(state);
    std::string dictionary =
        "<< /Title " + text_string(information.title) + " /Producer " + text_string(information.producer);
    if (information.dated) dictionary += " /CreationDate " + pdf_date(information.date);
    std::uint64_t number = begin_new_object(document.file);
    put(document.file, dictionary + " >>\n");
    end_object(document.file);
    trailer += " /Info " + reference(number);
}

}  // namespace

document_part information_part(const document_information& information) {
    return document_part{"information", write_information, const_cast<document_information*>(&information)};
}

}  // namespace kaz
