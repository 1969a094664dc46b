/*
 * Adds to a PDF document the objects that make it PDF/A-2u. xmp_packet builds the XML metadata
 * from a document_information, escaping its text with xml_text. add_archival_part sets the version
 * to 1.7 and hands add_part a part whose callback is write_archival and whose state is a pointer
 * to the information. write_archival writes the metadata stream, a deflated sRGB profile and an
 * output intent that refers to the profile, then appends /Metadata and /OutputIntents references
 * to the catalog text.
 */
#include "pdf/archival.h"

#include <cstdio>
#include <vector>

#include "layout/characters.h"
#include "pdf/deflate_stream.h"
#include "pdf/encoding.h"
#include "pdf/srgb_profile.h"

namespace kaz {

namespace {

// Text for XML: the bytes read as the printer reads them, in UTF-8, with
// the characters of markup escaped.
std::string xml_text(const std::string& bytes) {
    // Quotes are not escaped, because in this file the text only fills element content.
    std::string out;
    read_characters(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), [&out](char32_t c) {
        switch (c) {
            case '&': out += "&amp;"; return;
            case '<': out += "&lt;"; return;
            case '>': out += "&gt;"; return;
            default: break;
        }
        // What XML forbids is never written (title_text has made such
        // characters the replacement already).
        bool allowed = c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c != 0xfffe && c != 0xffff);
        append_utf8(out, allowed ? c : REPLACEMENT_CHARACTER);
    });
    return out;
}

// state is the pointer that add_archival_part stored, read back as const. The callback writes
// three objects and appends their references to catalog; it leaves the last string unused.
void write_archival(void* state, pdf_document& document, std::string& catalog, std::string&) {
    const auto& information = *static_cast<const document_information*>(state);
    pdf_file& file = document.file;
    // The metadata, as it stands: a reader finds it without decompressing.
    std::string packet = xmp_packet(information);
    std::uint64_t metadata = begin_new_object(file);
    // Length is the packet's byte count, because the stream is written as it is.
    put(file, "<< /Type /Metadata /Subtype /XML /Length " + std::to_string(packet.size()) + " >>\nstream\n");
    put(file, packet);
    put(file, "\nendstream\n");
    end_object(file);
    // The output intent and its profile.
    std::string profile = srgb_profile();
    deflater stream;
    // The profile's object number is reserved before its stream is written, so the output intent
    // can refer to it. /N 3 gives the ICC profile's three colour components.
    std::uint64_t profile_object = reserve_object(file);
    begin_deflate_stream(stream, file, profile_object, "/N 3");
    deflate_bytes(stream, profile.data(), profile.size());
    end_deflate_stream(stream);
    release_deflater(stream);
    // Parentheses make the description a PDF literal string, used as both the condition identifier
    // and its /Info.
    std::string condition = std::string("(") + SRGB_DESCRIPTION + ")";
    std::uint64_t intent = begin_new_object(file);
    put(file, "<< /Type /OutputIntent /S /GTS_PDFA1 /OutputConditionIdentifier " + condition + " /Info " + condition +
                  " /RegistryName (http://www.color.org) /DestOutputProfile " + reference(profile_object) + " >>\n");
    end_object(file);
    catalog += " /Metadata " + reference(metadata) + " /OutputIntents [" + reference(intent) + "]";
}

}  // namespace

// Fixed XML with the title and producer escaped by xml_text; a CreateDate description is added
// only when the information is dated.
std::string xmp_packet(const document_information& information) {
    std::string packet =
        "<?xpacket begin=\"\xef\xbb\xbf\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "  <rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n"
        "   <pdfaid:part>2</pdfaid:part>\n"
        "   <pdfaid:conformance>U</pdfaid:conformance>\n"
        "  </rdf:Description>\n"
        "  <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
        "   <dc:format>application/pdf</dc:format>\n"
        "   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" +
        xml_text(information.title) +
        "</rdf:li></rdf:Alt></dc:title>\n"
        "  </rdf:Description>\n"
        "  <rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
        "   <pdf:Producer>" +
        xml_text(information.producer) + "</pdf:Producer>\n  </rdf:Description>\n";
    if (information.dated) {
        civil_time t = civil_time_of(information.date);
        char date[64];
        // Each field is cast to long long to match %lld, whatever civil_time's field types are;
        // the trailing Z marks the time as UTC.
        std::snprintf(date, sizeof date, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", static_cast<long long>(t.year),
                      static_cast<long long>(t.month), static_cast<long long>(t.day), static_cast<long long>(t.hour),
                      static_cast<long long>(t.minute), static_cast<long long>(t.second));
        packet += "  <rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n   <xmp:CreateDate>" +
                  std::string(date) + "</xmp:CreateDate>\n  </rdf:Description>\n";
    }
    return packet + " </rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
}

void add_archival_part(pdf_document& document, const document_information& information) {
    // PDF/A-2 is built on PDF 1.7, so the document's version is set here.
    document.version = "1.7";
    // The part keeps a pointer to information, not a copy. The const_cast only fits that pointer
    // to the void* state, which write_archival reads as const.
    add_part(document, document_part{"archival", write_archival, const_cast<document_information*>(&information)});
}

}  // namespace kaz
