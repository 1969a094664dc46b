#include "kazpdf/run.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <zlib.h>

#include "input/record_reader.h"
#include "kazpdf/files.h"
#include "kazpdf/hints.h"
#include "kazpdf/options.h"
#include "messages/exit_status.h"
#include "messages/messages.h"
#include "pdf/archival.h"
#include "pdf/document.h"
#include "pdf/embedded_font.h"
#include "pdf/encoding.h"
#include "pdf/fold_marks.h"
#include "pdf/information.h"
#include "pdf/measure.h"
#include "pdf/printer.h"
#include "pdf/sheet.h"
#include "pdf/stationery.h"
#include "pdf/text_layer.h"
#include "pdf/tractor_holes.h"
#include "stream/input.h"
#include "stream/output.h"
#include "stream/standard_streams.h"
#include "stream/system.h"
#include "translate/translate.h"
#include "version/version.h"

namespace kaz {

namespace {

// ---- The inputs ----

// An input of the listing, as both passes read it.
struct listing_input {
    std::string shown;                   // in messages: the name, or
                                         // "standard input"
    int descriptor = -1;                 // -1: it could not be opened
    bool read_in_place = false;          // a regular file, read again where
                                         // it stands; otherwise its copy is
    long long start = 0;                 // where its reading starts
    unsigned long long copy_start = 0;   // where its copy starts in the spool
    unsigned long long bytes = 0;        // read in the first pass
    std::uint64_t records = 0;           // translated in the first pass
    first_block first;                   // what its first block showed
    bool failed = false;                 // could not be read: left out
    file_stamp stamp;                    // a file read in place: its size
                                         // and time when first read
    std::uint32_t sums[2] = {1, 1};      // the checksum of what each reading
    unsigned long long summed[2] = {0, 0};  // saw, and of how many bytes
};

// The checksum of what a reading of a file sees, so that a file that
// changed between the two readings is found even at the same size and
// time.
struct reading_sum {
    std::uint32_t* sum;
    unsigned long long* bytes;
};

int add_to_sum(void* state, const unsigned char* bytes, std::size_t size) {
    auto& reading = *static_cast<reading_sum*>(state);
    *reading.sum = static_cast<std::uint32_t>(adler32_z(*reading.sum, bytes, size));
    *reading.bytes += size;
    return 0;
}

// A UTF-8 byte-order mark, which some editors put at the start of a file.
constexpr unsigned char BYTE_ORDER_MARK[] = {0xef, 0xbb, 0xbf};

// The copy of the inputs that cannot be read twice (standard input that is
// a pipe or a terminal), made as the first pass reads them.
struct spool {
    int descriptor = -1;
    unsigned long long size = 0;   // bytes copied
    int error = 0;                 // of the first failure to copy
};

int copy_to_spool(void* state, const unsigned char* bytes, std::size_t size) {
    auto& copy = *static_cast<spool*>(state);
    if (copy.descriptor < 0) {
        copy.descriptor = make_scratch_file();
        if (copy.descriptor < 0) copy.error = errno;
    }
    if (copy.error == 0) copy.error = write_to_descriptor(copy.descriptor, bytes, size);
    copy.size += size;
    return copy.error;
}

// The title of an input: the file's own name, without its folders.
std::string base_name(const std::string& path) {
    std::string base = base_of(path);
    return base.empty() ? path : base;
}

// ---- The two passes ----

// The first pass: the printer drives a measurer.
struct measuring {
    printer device;
    measurer measures;
};

int take_for_measuring(void* state, const unsigned char* bytes, std::size_t size) {
    auto& pass = *static_cast<measuring*>(state);
    print_bytes(pass.device, pass.measures, bytes, size);
    return 0;
}

// The second pass: the printer drives the sheets, and each finished sheet
// becomes a page.  The PDF is begun only when the first sheet with ink on
// it arrives, the blank sheets before it kept as a count: a listing that
// prints nothing makes no PDF and replaces nothing.
struct printing {
    printer device;
    sheet_printer sheets;
    pdf_document* document = nullptr;
    output_target* target = nullptr;
    bool begun = false;               // the output is open, the PDF begun
    std::uint64_t blank_before = 0;   // blank sheets before the first with ink
    int open_error = 0;               // the output could not be opened
};

int take_for_printing(void* state, const unsigned char* bytes, std::size_t size) {
    auto& pass = *static_cast<printing*>(state);
    print_bytes(pass.device, pass.sheets, bytes, size);
    return pass.open_error != 0 ? pass.open_error : pass.document->file.error;
}

int make_scratch(void*) { return make_scratch_file(); }

// Opens the output and begins the PDF in it, with the blank sheets that
// came before.
bool begin_output(printing& pass, const page_layout& layout) {
    pass.open_error = open_output(*pass.target);
    if (pass.open_error != 0) return false;
    pass.begun = true;
    begin_document(*pass.document, pass.target->descriptor, scratch_maker{make_scratch, nullptr});
    if (pass.blank_before == 0) return true;
    sheet blank;
    blank.layout = &layout;
    blank.lines.resize(layout.lines);
    for (; pass.blank_before > 0; --pass.blank_before) {
        if (!add_page(*pass.document, blank)) return false;
    }
    return true;
}

bool take_sheet(void* state, const sheet& page) {
    auto& pass = *static_cast<printing*>(state);
    if (!pass.begun) {
        if (!page.inked) {
            ++pass.blank_before;
            return true;
        }
        if (!begin_output(pass, *page.layout)) return false;
    }
    return add_page(*pass.document, page);
}

// What one run of kazpdf holds.
struct run_state {
    kazpdf_options options;
    standard_streams streams;
    std::vector<listing_input> inputs;
    spool copy;
    reading_sum summing{nullptr, nullptr};
    output_target target;
    bool changed = false;            // a file changed between the readings
    int status = STATUS_SUCCESS;
};

void fail_run(run_state& run) { run.status = STATUS_FAILURE; }

// Says how the translation of an input ended, when not at its end; an
// input that could not be read is left out.  Returns false when the run
// cannot go on (memory).
bool report_translation(run_state& run, listing_input& input, const translation& done, const record_buffer& buffer) {
    switch (done.ended) {
        case read_result::end:
        case read_result::record:
            return true;
        case read_result::malformed:
            say(std::string(buffer.diagnostic, buffer.diagnostic_size).c_str(), done.records + 1);
            break;
        case read_result::read_error:
            if (run.copy.error != 0) {
                std::string what = "cannot keep a copy of it to read it twice in " + scratch_folder();
                report_system_error(what.c_str(), run.copy.error);
            } else if (input_error() != 0) {
                report_system_error("read error", input_error());
            }
            say("left out of the PDF");
            input.failed = true;
            break;
        case read_result::out_of_memory:
            report_out_of_memory();
            fail_run(run);
            return false;
    }
    fail_run(run);
    return true;
}

// Starts reading an input for a pass: in place, from its start, or its
// copy in the spool; the second pass reads no more than the first did.  A
// first reading that will be followed by a second keeps a copy of an input
// that cannot be read twice; a file read in place is summed each time.  A
// byte-order mark at the start of text lines is passed over.
record_reader start_input_pass(run_state& run, listing_input& input, bool again, bool keep_copy) {
    input_form form = run.options.forms.form;
    record_reader reader;
    if (!input.read_in_place && again) {
        move_to(run.copy.descriptor, static_cast<long long>(input.copy_start));
        // The copy holds the bytes as they were read: no text mode again.
        input_mode mode{form == input_form::text_lines, true};
        start_input(run.copy.descriptor, mode, input.bytes);
        reader = reader_for(form);
    } else {
        if (again) move_to(input.descriptor, input.start);
        // A stream that maps line ends (Windows' text mode) counts what it
        // delivers, not what it reads, so there the count of records alone
        // stops the second reading where the first stopped.
#ifdef _WIN32
        bool counted_exactly = read_in_binary(form);
#else
        bool counted_exactly = true;
#endif
        reading_extras extras{again && counted_exactly ? input.bytes : NO_INPUT_LIMIT, input_copy{nullptr, nullptr}};
        int reading = again ? 1 : 0;
        if (input.read_in_place) {
            input.sums[reading] = static_cast<std::uint32_t>(adler32_z(0, nullptr, 0));
            input.summed[reading] = 0;
            run.summing = reading_sum{&input.sums[reading], &input.summed[reading]};
            extras.copy = input_copy{add_to_sum, &run.summing};
        } else if (keep_copy) {
            input.copy_start = run.copy.size;
            extras.copy = input_copy{copy_to_spool, &run.copy};
        }
        reader = start_reading(form, input.descriptor, extras);
    }
    if (form == input_form::text_lines && input_available() >= sizeof BYTE_ORDER_MARK &&
        std::memcmp(input_next, BYTE_ORDER_MARK, sizeof BYTE_ORDER_MARK) == 0) {
        input_next += sizeof BYTE_ORDER_MARK;
        if (!again) say("a UTF-8 byte-order mark at its start is passed over");
    }
    return reader;
}

// The first reading of every input, driving receiver (the measures, or
// the sheets when the geometry is fixed and one reading is all): says what
// is wrong with each input.  Returns false when the run must stop (a PDF
// given as a listing, memory).
template <typename R>
bool read_listing(run_state& run, record_buffer& buffer, printer& device, R& receiver, output_sink sink,
                  bool read_again) {
    use_output_sink(sink);
    for (listing_input& input : run.inputs) {
        if (input.descriptor < 0) continue;
        set_input_name(input.shown.c_str());
        start_printed_file(device, receiver);
        if (input.read_in_place) input.stamp = stamp_of(input.descriptor);
        record_reader reader = start_input_pass(run, input, false, read_again);
        // The first block, before a record of it is read.
        if (input_available() != 0) input.first = look_at_first_block(input_next, input_end - input_next);
        if (input.first.is_pdf) {
            say("is a PDF, not a listing");
            fail_run(run);
            return false;
        }
        std::int32_t count = run.options.forms.record_size;
        translation done = translate_records(reader, buffer, count, NO_RECORD_LIMIT, column_rule::characters);
        flush_output();
        end_printed_file(device, receiver);
        if (output_failure() != 0) break;
        input.bytes = input_bytes_read();
        input.records = done.records;
        if (!report_translation(run, input, done, buffer)) return false;
        if (const char* cut = input_cut_short()) {
            write_message_prefix();
            write_to_standard_error(cut, std::strlen(cut));
            fail_run(run);
        }
        if (done.ended == read_result::end && input.bytes == 0) say("warning: the input is empty");
        char hint[200];
        if (run.options.forms.form == input_form::text_lines &&
            text_lines_hint(input.first, input.bytes, hint, sizeof hint) != nullptr) {
            say_formatted("warning: %s", hint);
        }
    }
    set_input_name(nullptr);
    return true;
}

// The second pass over every input: prints the listing into the document.
void print_listing(run_state& run, record_buffer& buffer, printing& pass) {
    use_output_sink(output_sink{take_for_printing, &pass});
    for (listing_input& input : run.inputs) {
        if (input.descriptor < 0 || input.failed) continue;
        set_input_name(input.shown.c_str());
        start_printed_file(pass.device, pass.sheets);
        record_reader reader = start_input_pass(run, input, true, false);
        std::int32_t count = run.options.forms.record_size;
        translation done = translate_records(reader, buffer, count, input.records, column_rule::characters);
        flush_output();
        end_printed_file(pass.device, pass.sheets);
        if (output_failure() != 0) break;
        // The second reading gives what the first gave, unless the file
        // changed in between: fewer records, another size or time, or other
        // bytes where both readings read the same number.
        if (done.records < input.records && done.ended == read_result::read_error && input_error() != 0) {
            report_system_error("read error", input_error());
            fail_run(run);
            continue;
        }
        bool same = done.records == input.records;
        if (input.read_in_place) {
            file_stamp now = stamp_of(input.descriptor);
            same = same && same_stamp(now, input.stamp) &&
                   (input.summed[1] != input.summed[0] || input.sums[1] == input.sums[0]);
        }
        if (!same) {
            say(run.target.replaces ? "changed between the two readings of it: no PDF is written"
                                    : "changed between the two readings of it: the PDF may hold some of each");
            run.changed = true;
            fail_run(run);
        }
    }
    set_input_name(nullptr);
}

// ---- Before the inputs are read ----

// Opens every input, and refuses an output that is one of them.  Returns
// STATUS_SUCCESS, or the status to end with at once.
int open_inputs(run_state& run) {
    if (run.options.files.empty()) run.options.files.push_back("-");
    for (const std::string& name : run.options.files) {
        listing_input input;
        bool standard = name == "-";
        input.shown = standard ? "standard input" : name;
        if (standard) {
            input.descriptor = STANDARD_INPUT;
        } else {
            input.descriptor = open_to_read(name);
            if (input.descriptor < 0) {
                say_formatted("%s: %s", name.c_str(), std::strerror(errno));
                fail_run(run);
            }
        }
        run.inputs.push_back(input);
    }
    // Never over an input: the same file by any path, link or redirection.
    file_identity output = run.target.path.empty() ? identity_of_descriptor(STANDARD_OUTPUT) : run.target.identity;
    for (listing_input& input : run.inputs) {
        if (input.descriptor < 0) continue;
        if (same_identity(identity_of_descriptor(input.descriptor), output)) {
            if (run.target.path.empty()) {
                say_formatted("standard output is the input %s: will not write the PDF over it", input.shown.c_str());
            } else {
                say_formatted("%s: is the input %s: will not write the PDF over it", run.target.shown.c_str(),
                              input.shown.c_str());
            }
            return STATUS_USAGE;
        }
        input.read_in_place = is_regular_file(input.descriptor);
        input.start = input.read_in_place ? position_of(input.descriptor) : 0;
        if (input.start < 0) input.read_in_place = false;
    }
    if (run.options.files.size() == 1 && run.options.files[0] == "-" && kaz_isatty(STANDARD_INPUT)) {
#ifdef _WIN32
        say("reading the listing from the terminal; end it with Ctrl-Z, then Enter");
#else
        say("reading the listing from the terminal; end it with Ctrl-D");
#endif
    }
    return STATUS_SUCCESS;
}

// The creation date, from SOURCE_DATE_EPOCH when it is set: decimal digits
// only, up to the end of the year 9999.
void read_date(document_information& information) {
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (epoch == nullptr || *epoch == '\0') return;
    long long seconds = 0;
    bool digits = true;
    for (const char* c = epoch; *c != '\0' && digits; ++c) {
        digits = *c >= '0' && *c <= '9' && seconds <= LAST_DATE;
        if (digits) seconds = seconds * 10 + (*c - '0');
    }
    if (!digits || seconds > LAST_DATE) {
        say_formatted("SOURCE_DATE_EPOCH '%s' is not a count of seconds; no date is written", epoch);
        return;
    }
    information.dated = true;
    information.date = seconds;
}

int print_help_or_version(option_request request) {
    std::string text;
    if (request == option_request::help || request == option_request::usage) {
        text = KAZPDF_HELP;
    } else {
        text = std::string("kazpdf ") + program_version() + "\n" + LICENCE_LINES;
    }
    int failed = write_to_descriptor(STANDARD_OUTPUT, text.data(), text.size());
    if (failed == 0 && kaz_close(STANDARD_OUTPUT) != 0 && errno != EINTR) failed = errno;
    if (failed != 0) {
        report_system_error("write error", failed);
        return STATUS_FAILURE;
    }
    return STATUS_SUCCESS;
}

// Says what the layout did to the listing.
void report_layout(const run_state& run, const page_layout& layout, const paper_size& paper,
                   const sheet_printer& printed) {
    if (printed.folded_lines != 0) {
        bool one = printed.folded_lines == 1;
        say_formatted("warning: %llu %s wider than %u columns %s onto the lines below (the widest has %u)",
                      static_cast<unsigned long long>(printed.folded_lines), one ? "line" : "lines", layout.columns,
                      one ? "folds" : "fold", printed.widest);
    }
    if (printed.lost != 0) {
        say_formatted("warning: %llu characters struck over a folded line's part on an earlier sheet are not printed",
                      static_cast<unsigned long long>(printed.lost));
    }
    if (printed.crowded != 0) {
        say_formatted("warning: %llu characters struck where %u others already were are not printed",
                      static_cast<unsigned long long>(printed.crowded), MOST_CHARACTERS_IN_A_PLACE);
    }
    if (run.options.verbose) {
        say_formatted("%s %s, type %s points, %u lines a sheet, %llu sheets, %llu folded lines", paper.name,
                      layout.width > layout.height ? "landscape" : "portrait", points(layout.type_size).c_str(), layout.lines,
                      static_cast<unsigned long long>(printed.sheets),
                      static_cast<unsigned long long>(printed.folded_lines));
    }
}

// Whether any input was read.
bool any_input_read(const run_state& run) {
    for (const listing_input& input : run.inputs) {
        if (input.descriptor >= 0 && !input.failed) return true;
    }
    return false;
}

// Whether a file that will be read once, where it stands, begins as a PDF:
// looked at before the output is opened.
bool begins_as_pdf(const listing_input& input) {
    if (!input.read_in_place) return false;
    unsigned char head[5];
    auto got = kaz_read(input.descriptor, head, sizeof head);
    move_to(input.descriptor, input.start);
    return got > 0 && look_at_first_block(head, static_cast<std::size_t>(got)).is_pdf;
}

// Checks the command line's geometry against the paper.  Returns
// STATUS_SUCCESS, or the status to end with.
int check_geometry(const layout_request& request) {
    if (!paper_holds_type(request)) {
        say_formatted("%s paper of %s by %s points is smaller than its margins: it holds no line of type",
                      request.paper.name, points(request.paper.width).c_str(), points(request.paper.height).c_str());
        return STATUS_USAGE;
    }
    if (request.lines == 0) return STATUS_SUCCESS;
    if (fixed_geometry(request)) {
        // At the printer's pitch the sheet is the paper's height at most.
        layout_request whole = request;
        whole.lines = 0;
        std::uint32_t most = lay_out_at_pitch(whole).lines;
        if (request.lines <= most) return STATUS_SUCCESS;
        say_formatted("--lines=%u does not fit %s paper at that pitch: it holds %u lines", request.lines,
                      request.paper.name, most);
        return STATUS_USAGE;
    }
    bool portrait = lines_fit(request.paper, PORTRAIT, request.lines);
    bool landscape = lines_fit(request.paper, LANDSCAPE, request.lines);
    bool fits = request.turn == orientation::portrait    ? portrait
                : request.turn == orientation::landscape ? landscape
                                                         : portrait || landscape;
    if (fits) return STATUS_SUCCESS;
    say_formatted("--lines=%u needs type smaller than 6 points on %s paper", request.lines, request.paper.name);
    return STATUS_USAGE;
}

// Says why the output could not be opened.
void report_output_failure(const output_target& target, int failed) {
    if (target.in_folder) {
        say_formatted("%s: cannot make a temporary file beside it, in its folder: %s", target.shown.c_str(),
                      std::strerror(failed));
    } else {
        say_formatted("%s: %s", target.shown.c_str(), std::strerror(failed));
    }
}

// Everything after the command line, reading records into buffer.
int run_listing(run_state& run, record_buffer& buffer) {
    const kazpdf_options& options = run.options;
    std::string output = options.output == "-" ? "" : options.output;
    if (int failed = look_at_output(output, run.target)) {
        if (run.target.read_only) {
            say_formatted("%s: is read-only: will not replace it", output.c_str());
        } else {
            say_formatted("%s: %s", output.c_str(), std::strerror(failed));
        }
        return STATUS_FAILURE;
    }
    if (output.empty() && run.streams.closed[STANDARD_OUTPUT]) {
        say("standard output is closed: no PDF is written; use -o FILE");
        return STATUS_FAILURE;
    }
    if (output.empty() && kaz_isatty(STANDARD_OUTPUT)) {
        say("will not write a PDF to a terminal; use -o FILE, or redirect standard output");
        return STATUS_USAGE;
    }
    layout_request request{options.paper_given ? options.paper : default_paper(), options.turn, options.lines,
                           options.cpi, options.lpi};
    if (int refused = check_geometry(request)) return refused;
    int opened = open_inputs(run);
    if (opened != STATUS_SUCCESS) return opened;
    bool fixed = fixed_geometry(request);

    document_information information;
    std::string first = options.files.front();
    information.title = title_text(options.titled ? options.title : first == "-" ? "standard input" : base_name(first));
    information.producer = std::string("kazpdf ") + program_version();
    read_date(information);

    // With the geometry fitted to the listing, a first reading measures it,
    // and nothing is written before it is over.  At the printer's pitch the
    // geometry is known, and one reading prints: the files that will be read
    // are looked at first for a PDF.
    page_layout layout;
    if (fixed) {
        layout = lay_out_at_pitch(request);
        for (listing_input& input : run.inputs) {
            if (input.descriptor >= 0 && begins_as_pdf(input)) {
                set_input_name(input.shown.c_str());
                say("is a PDF, not a listing");
                return STATUS_FAILURE;
            }
        }
    } else {
        measuring measured;
        start_measuring(measured.measures, request.paper);
        if (!read_listing(run, buffer, measured.device, measured.measures,
                          output_sink{take_for_measuring, &measured}, true)) {
            return run.status;
        }
        finish_measuring(measured.measures);
        layout = lay_out(request, measured.measures.measures);
        // With no input read, or nothing in it that prints, there is nothing
        // to print, and an existing file stays as it was.
        if (!any_input_read(run)) {
            say("no input could be read: no PDF is written");
            return STATUS_FAILURE;
        }
        if (!measured.measures.measures.inked) {
            say("nothing in the listing prints: no PDF is written");
            return STATUS_FAILURE;
        }
    }

    pdf_document document;
    text_layer_state text;
    text.fonts = &document.fonts;
    // PDF/A-2u with the type embedded, unless the standard fonts are asked
    // for.
    embedded_font_state embedded[WEIGHTS];
    for (int weight = REGULAR; weight < WEIGHTS; ++weight) {
        font_face face = standard_courier(static_cast<font_weight>(weight));
        if (!options.standard_fonts) {
            std::string error;
            if (!load_embedded_font(embedded[weight], static_cast<font_weight>(weight), error)) {
                say_formatted("the embedded type cannot be read: %s", error.c_str());
                return STATUS_FAILURE;
            }
            face = embedded_font(embedded[weight]);
        }
        text.weights[weight] = register_font(document.fonts, face);
    }
    if (!options.standard_fonts) {
        add_archival_part(document, information);
        // Text in two-byte codes compresses slowly at zlib's default level;
        // its fastest level keeps a listing as quick to print as with the
        // standard fonts' one-byte codes, for about a tenth more bytes.
        document.content_compression = 1;
    }
    stationery_state paper_drawing{options.stationery, band_lines_at(fixed ? (options.lpi != 0 ? options.lpi : PRINTER_LPI) : 0)};
    if (options.stationery != stationery_kind::plain) add_layer(document.painting, stationery_layer(paper_drawing));
    if (options.holes) add_layer(document.painting, tractor_holes_layer());
    add_layer(document.painting, text_layer(text));
    add_layer(document.painting, fold_marks_layer());
    add_part(document, information_part(information));

    printing printed;
    printed.document = &document;
    printed.target = &run.target;
    start_sheets(printed.sheets, layout, sheet_consumer{take_sheet, &printed});
    if (fixed) {
        bool went_on = read_listing(run, buffer, printed.device, printed.sheets,
                                    output_sink{take_for_printing, &printed}, false);
        if (!went_on || !any_input_read(run)) {
            if (went_on) say("no input could be read: no PDF is written");
            release_document(document);
            abandon_output(run.target);
            return STATUS_FAILURE;
        }
    } else {
        print_listing(run, buffer, printed);
    }
    finish_sheets(printed.sheets);
    if (!printed.begun) {
        // Nothing was written, and nothing replaced.
        release_document(document);
        if (printed.open_error != 0) {
            report_output_failure(run.target, printed.open_error);
        } else if (!run.changed) {
            say("nothing in the listing prints: no PDF is written");
        }
        return STATUS_FAILURE;
    }
    bool written = end_document(document);
    release_document(document);
    if (!written) {
        const char* cause = document.file.error_cause;
        say_formatted("%s: %s%s%s", run.target.shown.c_str(), cause != nullptr ? cause : "write error",
                      cause != nullptr ? " failed: " : ": ", std::strerror(document.file.error));
        abandon_output(run.target);
        return STATUS_FAILURE;
    }
    if (run.changed && run.target.replaces) {
        // A file that changed under the two readings gives no PDF to keep.
        abandon_output(run.target);
        return STATUS_FAILURE;
    }
    if (int failed = commit_output(run.target)) {
        say_formatted("%s: write error: %s", run.target.shown.c_str(), std::strerror(failed));
        return STATUS_FAILURE;
    }
    if (run.target.folder_sync_error != 0) {
        say_formatted("warning: %s: its folder could not be synced, so a crash could still lose it: %s",
                      run.target.shown.c_str(), std::strerror(run.target.folder_sync_error));
    }
    report_layout(run, layout, request.paper, printed.sheets);
    return run.status;
}

}  // namespace

int run_kazpdf(int argc, const char* const* argv) {
    set_program_name("kazpdf");
    run_state run;
    // Before any file is opened, so that none takes a standard stream's
    // place.
    run.streams = open_standard_streams();
    record_buffer buffer;
    if (!allocate_record_buffer(buffer)) {
        report_out_of_memory();
        return STATUS_FAILURE;
    }
    int status;
    try {
        option_request request = read_kazpdf_options(argc, argv, run.options);
        switch (request) {
            case option_request::run: status = run_listing(run, buffer); break;
            case option_request::fault: status = STATUS_USAGE; break;
            default: status = print_help_or_version(request); break;
        }
    } catch (const std::bad_alloc&) {
        // Memory ran out below: nothing half-made stays behind.
        set_input_name(nullptr);
        report_out_of_memory();
        abandon_output(run.target);
        status = STATUS_FAILURE;
    }
    release_record_buffer(buffer);
    return status;
}

}  // namespace kaz
