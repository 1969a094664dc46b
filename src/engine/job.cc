#include "engine/job.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "engine/assembly.h"
#include "engine/reading.h"
#include "messages/exit_status.h"
#include "pdf/encoding.h"
#include "printer/measure.h"
#include "printer/printer.h"
#include "printer/sheet.h"
#include "stream/system.h"

namespace kaz {

namespace {

// ---- The first reading: the printer drives a measurer ----

struct measuring {
    printer device;
    measurer measures;
};

int take_for_measuring(void* state, const unsigned char* bytes, std::size_t size) {
    auto& pass = *static_cast<measuring*>(state);
    print_bytes(pass.device, pass.measures, bytes, size);
    return 0;
}
void start_measured_file(void* state) {
    auto& pass = *static_cast<measuring*>(state);
    start_printed_file(pass.device, pass.measures);
}
void end_measured_file(void* state) {
    auto& pass = *static_cast<measuring*>(state);
    end_printed_file(pass.device, pass.measures);
}

// ---- The printing reading: the printer drives the sheets ----

// The title of an input, in the document and the outline: the file's own
// name, without its folders.
std::string base_name(const std::string& path) {
    std::string base = base_of(path);
    return base.empty() ? path : base;
}

// Each finished sheet becomes a page.  The PDF is begun only when the first
// sheet with ink on it arrives, the blank sheets before it kept as a count:
// a listing that prints nothing makes no PDF and replaces nothing.
struct printing {
    printer device;
    sheet_printer sheets;
    pdf_document* document = nullptr;
    output_target* target = nullptr;
    bool begun = false;               // the output is open, the PDF begun
    std::uint64_t blank_before = 0;   // blank sheets before the first with ink
    int open_error = 0;               // the output could not be opened
    const job_run* run = nullptr;
    outline_state* outline = nullptr; // null when the PDF has none
};

int take_for_printing(void* state, const unsigned char* bytes, std::size_t size) {
    auto& pass = *static_cast<printing*>(state);
    print_bytes(pass.device, pass.sheets, bytes, size);
    return pass.open_error != 0 ? pass.open_error : pass.document->file.error;
}
void start_printed(void* state) {
    auto& pass = *static_cast<printing*>(state);
    start_printed_file(pass.device, pass.sheets);
    begin_sheets_file(pass.sheets);
    if (pass.outline != nullptr) {
        // A job cut from a spool is one file, named by the job.
        const listing_job& job = *pass.run->job;
        bool cut = job.translated_input >= 0;
        begin_outline_file(*pass.outline, cut ? job.settings.title : base_name(pass.run->messages.input));
    }
}
void end_printed(void* state) {
    auto& pass = *static_cast<printing*>(state);
    end_printed_file(pass.device, pass.sheets);
}

int make_scratch(void*) { return make_scratch_file(); }

// Opens the output and begins the PDF in it, with the blank sheets that
// came before first, the first with ink.  Those of first's form before it
// are its form's first sheets; the others are taken for blank forms.
bool begin_output(printing& pass, const sheet& first) {
    pass.open_error = open_output(*pass.target);
    if (pass.open_error != 0) return false;
    pass.begun = true;
    begin_document(*pass.document, pass.target->descriptor, scratch_maker{make_scratch, nullptr});
    if (pass.blank_before == 0) return true;
    sheet blank;
    blank.layout = first.layout;
    blank.lines.resize(first.layout->lines);
    blank.file = first.file;
    std::uint64_t of_form = first.form_sheet < pass.blank_before ? first.form_sheet : pass.blank_before;
    for (std::uint64_t i = 0; i < pass.blank_before; ++i) {
        std::uint64_t left = pass.blank_before - i;
        blank.form_sheet = left <= of_form ? first.form_sheet - left : 0;
        if (!add_page(*pass.document, blank)) return false;
    }
    pass.blank_before = 0;
    return true;
}

bool take_sheet(void* state, const sheet& page) {
    auto& pass = *static_cast<printing*>(state);
    if (!pass.begun) {
        if (!page.inked) {
            ++pass.blank_before;
            return true;
        }
        if (!begin_output(pass, page)) return false;
    }
    return add_page(*pass.document, page);
}

// ---- Before and after ----

// Checks the job's geometry against the paper.  Returns 0, or the status
// to end with.
int check_geometry(const layout_request& request, const message_context& messages) {
    if (!paper_holds_type(request)) {
        say_formatted(messages, "%s paper of %s by %s points is smaller than its margins: it holds no line of type",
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
        say_formatted(messages, "--lines=%u does not fit %s paper at that pitch: it holds %u lines", request.lines,
                      request.paper.name, most);
        return STATUS_USAGE;
    }
    bool portrait = lines_fit(request.paper, PORTRAIT, request.lines);
    bool landscape = lines_fit(request.paper, LANDSCAPE, request.lines);
    bool fits = request.turn == orientation::portrait    ? portrait
                : request.turn == orientation::landscape ? landscape
                                                         : portrait || landscape;
    if (fits) return STATUS_SUCCESS;
    say_formatted(messages, "--lines=%u needs type smaller than 6 points on %s paper", request.lines,
                  request.paper.name);
    return STATUS_USAGE;
}

// Says what the layout did to the listing.
void report_layout(const job_run& run, const page_layout& layout, const paper_size& paper,
                   const sheet_printer& printed) {
    const message_context& messages = run.messages;
    if (printed.folded_lines != 0) {
        bool one = printed.folded_lines == 1;
        warn_formatted(messages, "%llu %s wider than %u columns %s onto the lines below (the widest has %u)",
                       static_cast<unsigned long long>(printed.folded_lines), one ? "line" : "lines", layout.columns,
                       one ? "folds" : "fold", printed.widest);
    }
    if (printed.lost != 0) {
        warn_formatted(messages, "%llu characters struck over a folded line's part on an earlier sheet are not printed",
                       static_cast<unsigned long long>(printed.lost));
    }
    if (printed.crowded != 0) {
        warn_formatted(messages, "%llu characters struck where %u others already were are not printed",
                       static_cast<unsigned long long>(printed.crowded), MOST_CHARACTERS_IN_A_PLACE);
    }
    if (run.job->settings.verbose) {
        std::string said = std::string(paper.name) + ' ' + (layout.width > layout.height ? "landscape" : "portrait") +
                           ", type " + points(layout.type_size) + " points, " + std::to_string(layout.lines) +
                           " lines a sheet, " + std::to_string(printed.sheets) + " sheets, " +
                           std::to_string(printed.folded_lines) + " folded lines";
        note(messages, said.c_str());
    }
}

// Says why the output could not be opened.
void report_output_failure(const job_run& run, int failed) {
    if (run.target.in_folder) {
        say_formatted(run.messages, "%s: cannot make a temporary file beside it, in its folder: %s",
                      run.target.shown.c_str(), std::strerror(failed));
    } else {
        say_formatted(run.messages, "%s: %s", run.target.shown.c_str(), std::strerror(failed));
    }
}

// The job, from its output on; the inputs are opened here, and closed by
// the caller.
job_outcome run_job(job_run& run) {
    const listing_job& job = *run.job;
    const job_settings& settings = job.settings;
    const message_context& messages = run.messages;
    job_outcome outcome = ended_with(STATUS_FAILURE);
    std::string output = job.output == "-" ? "" : job.output;
    if (job.keep_existing && !output.empty()) output = free_name(output);
    int failed_look = look_at_output(output, run.target);
    run.target.sync_folder = job.sync_folder;
    run.target.keep_existing = job.keep_existing;
    if (int failed = failed_look) {
        if (run.target.read_only) {
            say_formatted(messages, "%s: is read-only: will not replace it", output.c_str());
        } else {
            say_formatted(messages, "%s: %s", output.c_str(), std::strerror(failed));
        }
        return outcome;
    }
    if (output.empty() && job.streams.closed[STANDARD_OUTPUT]) {
        say(messages, "standard output is closed: no PDF is written; use -o FILE");
        return outcome;
    }
    if (output.empty() && kaz_isatty(STANDARD_OUTPUT)) {
        say(messages, "will not write a PDF to a terminal; use -o FILE, or redirect standard output");
        return ended_with(STATUS_USAGE);
    }
    layout_request request{settings.paper, settings.turn, settings.lines, settings.cpi, settings.lpi};
    if (int refused = check_geometry(request, messages)) return ended_with(refused);
    if (int refused = open_inputs(run)) return ended_with(refused);
    bool fixed = fixed_geometry(request);

    // With the geometry fitted to the listing, a first reading measures it,
    // and nothing is written before it is over.  At the printer's pitch the
    // geometry is known, and one reading prints: the files that will be read
    // are looked at first for a PDF.
    page_layout layout;
    if (fixed) {
        layout = lay_out_at_pitch(request);
        for (listing_input& input : run.inputs) {
            if (input.descriptor >= 0 && begins_as_pdf(input)) {
                message_context named = messages;
                named.input = input.shown.c_str();
                say(named, "is a PDF, not a listing");
                return outcome;
            }
        }
    } else {
        measuring measured;
        start_measuring(measured.measures, request.paper);
        reading_receiver receiver{output_sink{take_for_measuring, &measured}, start_measured_file, end_measured_file,
                                  &measured};
        if (!read_first(run, receiver, true)) return ended_with(run.status);
        finish_measuring(measured.measures);
        layout = lay_out(request, measured.measures.measures);
        // With no input read, or nothing in it that prints, there is nothing
        // to print, and an existing file stays as it was.
        if (!any_input_read(run)) {
            say(messages, "no input could be read: no PDF is written");
            return outcome;
        }
        if (!measured.measures.measures.inked) {
            say(messages, "nothing in the listing prints: no PDF is written");
            return outcome;
        }
    }

    std::unique_ptr<pdf_assembly> assembly(new pdf_assembly);
    std::string first = job.inputs.empty() || job.translated_input >= 0 ? "-" : job.inputs.front();
    std::string title = settings.titled ? settings.title : first == "-" ? "standard input" : base_name(first);
    std::string error;
    if (!assemble_document(*assembly, settings, title, messages, error)) {
        say_formatted(messages, "the embedded type cannot be read: %s", error.c_str());
        return outcome;
    }
    pdf_document& document = assembly->document;

    printing printed;
    printed.document = &document;
    printed.target = &run.target;
    printed.run = &run;
    if (settings.outline) {
        printed.outline = &assembly->outline;
        assembly->outline.entry_above = job.translated_input >= 0;
    }
    start_sheets(printed.sheets, layout, sheet_consumer{take_sheet, &printed});
    reading_receiver receiver{output_sink{take_for_printing, &printed}, start_printed, end_printed, &printed};
    if (fixed) {
        bool went_on = read_first(run, receiver, false);
        if (!went_on || !any_input_read(run)) {
            if (went_on) say(messages, "no input could be read: no PDF is written");
            release_document(document);
            abandon_output(run.target);
            return outcome;
        }
    } else {
        read_again(run, receiver);
    }
    finish_sheets(printed.sheets);
    if (!printed.begun) {
        // Nothing was written, and nothing replaced.
        release_document(document);
        if (printed.open_error != 0) {
            report_output_failure(run, printed.open_error);
        } else if (!run.changed) {
            say(messages, "nothing in the listing prints: no PDF is written");
        }
        return outcome;
    }
    bool written = end_document(document);
    release_document(document);
    if (!written) {
        const char* cause = document.file.error_cause;
        say_formatted(messages, "%s: %s%s%s", run.target.shown.c_str(), cause != nullptr ? cause : "write error",
                      cause != nullptr ? " failed: " : ": ", std::strerror(document.file.error));
        abandon_output(run.target);
        return outcome;
    }
    if (run.changed && run.target.replaces) {
        // A file that changed under the two readings gives no PDF to keep.
        abandon_output(run.target);
        return outcome;
    }
    if (int failed = commit_output(run.target)) {
        say_formatted(messages, "%s: write error: %s", run.target.shown.c_str(), std::strerror(failed));
        return outcome;
    }
    if (run.target.folder_sync_error != 0) {
        warn_formatted(messages, "%s: its folder could not be synced, so a crash could still lose it: %s",
                       run.target.shown.c_str(), std::strerror(run.target.folder_sync_error));
    }
    report_layout(run, layout, request.paper, printed.sheets);
    outcome.status = run.status;
    outcome.written = !run.changed;
    outcome.sheets = printed.sheets.sheets;
    if (outcome.written) outcome.path = run.target.final_path;
    return outcome;
}

}  // namespace

job_outcome print_listing_job(const listing_job& job) {
    std::unique_ptr<job_run> run(new (std::nothrow) job_run);
    if (!run || !allocate_record_buffer(run->buffer)) {
        report_out_of_memory(job.messages);
        return ended_with(STATUS_FAILURE);
    }
    run->job = &job;
    run->messages = job.messages;
    job_outcome outcome = ended_with(STATUS_FAILURE);
    try {
        outcome = run_job(*run);
    } catch (const std::bad_alloc&) {
        // Memory ran out below: nothing half-made stays behind.
        run->messages.input = job.messages.input;
        report_out_of_memory(run->messages);
        abandon_output(run->target);
        outcome = ended_with(STATUS_FAILURE);
    }
    close_inputs(*run);
    release_record_buffer(run->buffer);
    return outcome;
}

std::string read_papersize_file(std::FILE* file) {
    char line[256];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        char word[256];
        char* hash = std::strchr(line, '#');
        if (hash != nullptr) *hash = '\0';
        if (std::sscanf(line, "%255s", word) == 1) return word;
    }
    return "";
}

paper_size default_paper(const message_context& messages) {
    paper_size paper{};
    const char* environment = std::getenv("PAPERSIZE");
    if (environment != nullptr && *environment != '\0') {
        if (find_paper(environment, paper)) return paper;
        say_formatted(messages, "paper '%s' from PAPERSIZE is not one kazpdf knows; asking /etc/papersize",
                      environment);
    }
#ifndef _WIN32
    // Debian's convention: the first word of /etc/papersize that is not a
    // comment.
    if (std::FILE* file = std::fopen("/etc/papersize", "r")) {
        std::string name = read_papersize_file(file);
        std::fclose(file);
        if (!name.empty()) {
            if (find_paper(name.c_str(), paper)) return paper;
            say_formatted(messages, "paper '%s' from /etc/papersize is not one kazpdf knows; using a4", name.c_str());
        }
    }
#endif
    find_paper("a4", paper);
    return paper;
}

}  // namespace kaz
