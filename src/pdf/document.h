// The document room of the PDF writer: the file's header, each sheet as a
// page in order, and at the end the page tree, the fonts, the resources,
// the registered parts (document information, and whatever a feature adds
// to the catalog or the trailer) and the catalog.
//
// Pages are written as they come and forgotten: the page tree is built of
// nodes of at most PAGE_TREE_FANOUT kids, each written when it is full, so
// that a document of a million pages keeps only a few nodes in memory.
#ifndef KAZ_PDF_DOCUMENT_H
#define KAZ_PDF_DOCUMENT_H

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/deflate_stream.h"
#include "pdf/fonts.h"
#include "pdf/objects.h"
#include "pdf/page_pipeline.h"
#include "pdf/painter.h"
#include "printer/sheet.h"

namespace kaz {

struct pdf_document;

// A part of the document written at its end: it writes its objects, and
// adds entries to the catalog and the trailer.
struct document_part {
    const char* name;
    void (*write)(void* state, pdf_document& document, std::string& catalog_entries, std::string& trailer_entries);
    void* state;
};

// Told of each page: as it is drawn, the sheet it shows and its place
// among the pages (from 0); as it is written, in the same order, its
// object.  A feature that needs to know the pages (the outline) watches
// them; the document does not change for it.
struct page_watcher {
    const char* name;
    void (*page)(void* state, const sheet& shown, std::uint64_t index);
    void (*placed)(void* state, std::uint64_t index, std::uint64_t object);
    void* state;
};

// The most kids of a node of the page tree.
constexpr std::size_t PAGE_TREE_FANOUT = 32;

// A node of the page tree being filled.
struct page_tree_node {
    std::uint64_t number = 0;          // 0 while none is open at its level
    std::vector<std::uint64_t> kids;   // object numbers
    std::uint64_t pages = 0;           // pages below it
};

struct pdf_document {
    const char* version = "1.5";       // of the file's header
    int content_compression = DEFAULT_COMPRESSION;  // zlib's level for the
                                       // pages' contents
    unsigned compressing_threads = 0;  // beside the writer; 0: none
    pdf_file file;
    deflater stream;                   // compresses the forms, and a page
                                       // too large for the pipeline
    page_pipeline pipeline;            // compresses the pages
    std::uint64_t drawn = 0;           // pages drawn (handed in or written)
    page_content content;
    font_registry fonts;
    painter painting;
    std::vector<document_part> parts;  // written in the order registered
    std::vector<page_watcher> watchers;  // told in the order registered
    std::vector<std::string> resource_entries;  // besides the fonts
    std::vector<page_tree_node> tree;  // tree[0]: the parents of pages
    std::uint64_t catalog = 0;
    std::uint64_t resources = 0;
    std::uint64_t pages = 0;
    bool forms_written = false;        // the painter's forms, at the first
                                       // page
};

// Registers a part.
void add_part(pdf_document& document, const document_part& part);

// Registers a page watcher.
void add_page_watcher(pdf_document& document, const page_watcher& watcher);

// Writes the header and reserves the catalog, the resources and the fonts
// (so every font and part is registered before).
void begin_document(pdf_document& document, int descriptor, scratch_maker scratch);

// Paints a sheet as the next page, which is written once it is compressed
// and the pages before it are.  Returns false when the file has failed.
bool add_page(pdf_document& document, const sheet& page);

// Writes everything that follows the pages, and hands every byte to the
// descriptor.  Returns false when the file has failed (document.file.error
// says why).
bool end_document(pdf_document& document);

// Releases what the document holds (the compressors and their threads).
void release_document(pdf_document& document);

}  // namespace kaz

#endif
