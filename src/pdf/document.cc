#include "pdf/document.h"

#include "pdf/encoding.h"

namespace kaz {

namespace {

// Writes a node of the page tree.
void write_node(pdf_document& document, const page_tree_node& node, std::uint64_t parent) {
    std::string body = "<< /Type /Pages";
    if (parent != 0) body += " /Parent " + reference(parent);
    body += " /Count " + std::to_string(node.pages) + " /Kids [";
    for (std::size_t i = 0; i < node.kids.size(); ++i) {
        body += (i % 10 == 0 ? "\n" : " ") + reference(node.kids[i]);
    }
    body += "\n] >>";
    write_object(document.file, node.number, body);
}

// The open node at a level, opened when there is none.
page_tree_node& open_node(pdf_document& document, std::size_t level) {
    if (document.tree.size() <= level) document.tree.resize(level + 1);
    page_tree_node& node = document.tree[level];
    if (node.number == 0) node.number = reserve_object(document.file);
    return node;
}

// The node at a level that has room for one more kid: a full one is
// written first, as a kid of the level above.
std::uint64_t parent_with_room(pdf_document& document, std::size_t level);

void close_node(pdf_document& document, std::size_t level) {
    page_tree_node node = document.tree[level];
    std::uint64_t parent = parent_with_room(document, level + 1);
    write_node(document, node, parent);
    page_tree_node& above = document.tree[level + 1];
    above.kids.push_back(node.number);
    above.pages += node.pages;
    document.tree[level] = page_tree_node{};
}

std::uint64_t parent_with_room(pdf_document& document, std::size_t level) {
    if (document.tree.size() > level && document.tree[level].kids.size() >= PAGE_TREE_FANOUT) close_node(document, level);
    return open_node(document, level).number;
}

}  // namespace

void add_part(pdf_document& document, const document_part& part) { document.parts.push_back(part); }

void add_page_watcher(pdf_document& document, const page_watcher& watcher) { document.watchers.push_back(watcher); }

void begin_document(pdf_document& document, int descriptor, scratch_maker scratch) {
    start_pdf_file(document.file, descriptor, scratch);
    // With threads to spare (two compressing, at least), the file's bytes
    // are digested and written beside the rest too; with fewer, a thread
    // of their own only takes turns with the others.
    if (document.compressing_threads >= 2) write_beside(document.file);
    // The second line's bytes above 127 tell programs that the file holds
    // binary data.
    put(document.file, std::string("%PDF-") + document.version + "\n%\xe2\xe3\xcf\xd3\n");
    document.catalog = reserve_object(document.file);
    document.resources = reserve_object(document.file);
    plan_forms(document.painting);
    start_pipeline(document.pipeline, document.compressing_threads, document.content_compression);
}

namespace {

// Writes the forms of the layers that are the same on every sheet, for the
// first sheet, and names them among the resources.
void write_forms(pdf_document& document, const sheet& page) {
    pdf_file& file = document.file;
    const page_layout& layout = *page.layout;
    std::string entries;
    for (layer_form& form : document.painting.forms) {
        form.object = reserve_object(file);
        stream_content(document.content, &document.stream);
        begin_deflate_stream(document.stream, file, form.object,
                             "/Type /XObject /Subtype /Form /BBox [0 0 " + points(layout.width) + ' ' +
                                 points(layout.height) + "] /Resources << >>",
                             document.content_compression);
        paint_form(document.painting, form, page, document.content);
        flush_content(document.content);
        end_deflate_stream(document.stream);
        entries += " /" + form.name + ' ' + reference(form.object);
    }
    if (!entries.empty()) document.resource_entries.push_back("/XObject <<" + entries + " >>");
    document.forms_written = true;
}

}  // namespace

namespace {

// Writes a page's object, its contents written before as object contents,
// into the page tree, and tells the watchers where it stands.
void place_page(pdf_document& document, std::uint64_t index, std::uint64_t contents, millipoints width,
                millipoints height) {
    pdf_file& file = document.file;
    std::uint64_t parent = parent_with_room(document, 0);
    std::uint64_t number = begin_new_object(file);
    put(file, "<< /Type /Page /Parent " + reference(parent) + " /MediaBox [0 0 " + points(width) + ' ' +
                  points(height) + "] /Resources " + reference(document.resources) + " /Contents " +
                  reference(contents) + " >>\n");
    end_object(file);
    page_tree_node& leaf = document.tree[0];
    leaf.kids.push_back(number);
    ++leaf.pages;
    ++document.pages;
    for (const page_watcher& watcher : document.watchers) {
        if (watcher.placed != nullptr) watcher.placed(watcher.state, index, number);
    }
}

// Writes the pages of the oldest batch in flight, once it is compressed;
// with wait, waits for it.  Returns false when there is none to write.
bool write_oldest(pdf_document& document, bool wait) {
    piped_batch* batch = next_to_write(document.pipeline, wait);
    if (batch == nullptr) return false;
    if (batch->error != 0 && document.file.error == 0) {
        document.file.error = batch->error;
        document.file.error_cause = "the compressor";
    }
    for (const piped_page& page : batch->pages) {
        std::uint64_t contents = reserve_object(document.file);
        const unsigned char* packed = batch->packed.data() + (batch->error == 0 ? page.packed_start : 0);
        write_packed_stream(document.file, contents, "", packed, batch->error == 0 ? page.packed_size : 0);
        place_page(document, page.index, contents, page.width, page.height);
    }
    batch_written(document.pipeline);
    return true;
}

// Writes the pages whose turn has come and that are compressed; with wait,
// every page in flight, the batch being gathered included.
void write_piped_pages(pdf_document& document, bool wait) {
    if (wait && !batch_empty(document.pipeline)) {
        while (!pipeline_has_room(document.pipeline)) write_oldest(document, true);
        hand_in_batch(document.pipeline);
    }
    while (write_oldest(document, wait)) {
    }
}

// A page too large for the pipeline: once the pages before it are written,
// its content goes to a stream of its own, compressed as it is drawn.
struct large_page {
    pdf_document* document;
    std::uint64_t contents = 0;
};

void stream_large_page(void* state) {
    auto& large = *static_cast<large_page*>(state);
    pdf_document& document = *large.document;
    write_piped_pages(document, true);
    large.contents = reserve_object(document.file);
    begin_deflate_stream(document.stream, document.file, large.contents, "", document.content_compression);
    stream_content(document.content, &document.stream);
}

}  // namespace

bool add_page(pdf_document& document, const sheet& page) {
    pdf_file& file = document.file;
    if (file.error != 0) return false;
    if (!document.forms_written) write_forms(document, page);
    std::uint64_t index = document.drawn++;
    for (const page_watcher& watcher : document.watchers) watcher.page(watcher.state, page, index);
    const page_layout& layout = *page.layout;
    // The content is gathered whole for the pipeline, unless it grows too
    // large for it.
    large_page large{&document};
    gather_content(document.content, LARGEST_PIPED_PAGE, stream_large_page, &large);
    paint_sheet(document.painting, page, document.content);
    if (document.content.stream != nullptr) {
        flush_content(document.content);
        end_deflate_stream(document.stream);
        place_page(document, index, large.contents, layout.width, layout.height);
        return file.error == 0;
    }
    gather_page(document.pipeline, document.content.pending, index, layout.width, layout.height);
    document.content.pending.clear();
    if (batch_full(document.pipeline)) {
        write_piped_pages(document, false);
        while (!pipeline_has_room(document.pipeline)) write_oldest(document, true);
        hand_in_batch(document.pipeline);
        write_piped_pages(document, false);
    }
    return file.error == 0;
}

bool end_document(pdf_document& document) {
    pdf_file& file = document.file;
    write_piped_pages(document, true);
    // The page tree, from the leaves up: each open node becomes a kid of
    // the one above, and the last one standing is the root.
    std::uint64_t root = 0;
    for (std::size_t level = 0; level < document.tree.size(); ++level) {
        if (document.tree[level].number == 0) continue;
        if (level + 1 < document.tree.size()) {
            close_node(document, level);
        } else {
            write_node(document, document.tree[level], 0);
            root = document.tree[level].number;
        }
    }
    write_fonts(document.fonts, file);
    std::string resources = "<< " + font_resources(document.fonts);
    for (const std::string& entry : document.resource_entries) resources += " " + entry;
    write_object(file, document.resources, resources + " >>");
    std::string catalog = "<< /Type /Catalog /Pages " + reference(root);
    std::string trailer = "/Root " + reference(document.catalog);
    for (const document_part& part : document.parts) part.write(part.state, document, catalog, trailer);
    write_object(file, document.catalog, catalog + " >>");
    return finish_pdf_file(file, trailer);
}

void release_document(pdf_document& document) {
    stop_pipeline(document.pipeline);
    stop_writing_beside(document.file);
    release_deflater(document.stream);
}

}  // namespace kaz
