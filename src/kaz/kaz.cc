#include "kaz/kaz.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "input/record_reader.h"
#include "messages/exit_status.h"
#include "messages/messages.h"
#include "options/options.h"
#include "stream/input.h"
#include "stream/output.h"
#include "stream/system.h"
#include "translate/channels.h"
#include "translate/translate.h"
#include "version/version.h"

namespace kaz {

namespace {

const char USAGE[] =
    "usage:   \"kaz\" or \"kaz /v\" or \"kaz /f recordsize\"\n"
    "example: \"type fort.7 | kaz\"  or  \"kaz < fort.7\" \n";

const char HELP[] =
    "Usage: kaz [-v | -f RECORDSIZE] < INPUT > OUTPUT\n"
    "Translate the carriage control of a Fortran program's printed output into\n"
    "plain text: newlines, form feeds and carriage returns, tabs expanded to\n"
    "stops every 8 columns.  Reads standard input, writes standard output.\n"
    "\n"
    "Input forms:\n"
    "  (none)          text lines: each line is a record (formatted output)\n"
    "  -v              length-framed records: a 4-byte little-endian length,\n"
    "                  the record, the length again (unformatted sequential)\n"
    "  -f RECORDSIZE   fixed-length records of RECORDSIZE bytes, a decimal\n"
    "                  number (unformatted direct access; 133 for a line\n"
    "                  printer's 132 columns)\n"
    "Options begin with - or /; letters may be combined, as in -vf 80.\n"
    "\n"
    "Mainframe print datasets:\n"
    "  --rdw           records behind record descriptor words (VB, VBA, VBM),\n"
    "                  blocks behind block descriptor words passed over\n"
    "  --bdw           the same, and the records stand in such blocks\n"
    "  --ebcdic[=CP]   records in an EBCDIC code page: 037 (the default), 1047,\n"
    "                  500, 1140 or 1148; the text is written as UTF-8\n"
    "  --control=SET   fortran (the default), ansi (control characters, with\n"
    "                  channel skips) or machine (control codes)\n"
    "  --fcb=IMAGE     the channels' lines: STD1, STD2 (the default), STD3, or\n"
    "                  LINES,CHANNEL:LINE,... as in 66,1:1,9:60,12:63\n"
    "\n"
    "Other options:\n"
    "  -V              print the program's identification and exit\n"
    "  -h, -?          print the short usage text and exit\n"
    "  --help          print this help and exit\n"
    "  --version       print the version and licence and exit\n"
    "\n"
    "Exit status:\n"
    "  0    the input was translated\n"
    "  1    a malformed record (its message follows the text on standard\n"
    "       output), or a failing standard stream\n"
    "  255  (-1) the usage or version text was written (-h, -?, -V,\n"
    "       or a command-line fault)\n"
    "\n"
    "Full documentation: man kaz\n";

// One run of kaz: its input, its output, its messages and its record
// buffer, which it owns.
struct kaz_run {
    input_stream in;
    output_stream out;
    descriptor_sink standard_output{STANDARD_OUTPUT};
    message_context messages;
    record_buffer buffer;
    control_kind channels = control_kind::fortran;  // the records' control set
};

// Whether what goes to standard output is seen where standard error is: on
// a terminal, or in the same file.
bool output_seen_with_errors() {
    if (kaz_isatty(STANDARD_OUTPUT)) return true;
    return same_file(STANDARD_OUTPUT, STANDARD_ERROR);
}

// Writes a fault's text (the usage text of a refused command line, a
// malformed record's diagnostic) to the output, behind the text before it,
// and also to standard error behind "kaz: ", unless standard output is a
// terminal or the same file as standard error: there the person already
// sees it once.
void write_fault(kaz_run& run, const char* text, std::size_t size) {
    write_output(run.out, text, size);
    if (output_seen_with_errors()) return;
    say(run.messages, std::string(text, size).c_str());
}

// Ends the run: hands on the output, and says what failed, if anything,
// after what the run said itself.  Returns the status to exit with.
int end_run(kaz_run& run, int status) {
    flush_output(run.out);
    if (int failed = output_failure(run.out)) {
        report_system_error(run.messages, "write error", failed);
        return STATUS_FAILURE;
    }
    // Some file systems report a failed write only when the file is closed.
    if (run.standard_output.written && kaz_close(STANDARD_OUTPUT) != 0 && errno != EINTR) {
        report_system_error(run.messages, "write error", errno);
        return STATUS_FAILURE;
    }
    // An input that a text-mode stream cut short is a failure too, said
    // after everything translated before it.
    if (const char* cut = input_cut_short(run.in)) {
        say(run.messages, cut);
        if (status == STATUS_SUCCESS) status = STATUS_FAILURE;
    }
    return status;
}

// Writes the text that the command line asks for instead of a run, and
// returns the status to end with.  A refused command line is first said
// in one line on standard error.
int answer_request(kaz_run& run, option_request request, const option_fault& fault) {
    output_stream& out = run.out;
    switch (request) {
        case option_request::fault: {
            char reason[512];
            describe_fault(fault, "kaz", reason, sizeof reason);
            say(run.messages, reason);
            write_fault(run, USAGE, sizeof USAGE - 1);
            return STATUS_COMMAND_LINE;
        }
        case option_request::usage:
            write_output(out, USAGE, sizeof USAGE - 1);
            return STATUS_COMMAND_LINE;
        case option_request::version:
            write_string(out, "\nProgram: ");
            write_string(out, IDENTIFICATION_STRING + IDENTIFICATION_MARKER_LENGTH);
            write_string(out, "\n");
            return STATUS_COMMAND_LINE;
        case option_request::help:
            write_output(out, HELP, sizeof HELP - 1);
            return STATUS_SUCCESS;
        case option_request::long_version:
            write_string(out, "kaz ");
            write_string(out, program_version());
            write_string(out, "\n");
            write_string(out, LICENCE_LINES);
            return STATUS_SUCCESS;
        case option_request::run:
            break;
    }
    return STATUS_SUCCESS;
}

// Says how the translation ended, when it did not end at the end of the
// input, and returns the status.
int report_translation(kaz_run& run, const translation& done) {
    if (done.ended == read_result::end) return STATUS_SUCCESS;
    // What was translated goes out first; should that fail, the write error
    // is all there is to say.
    if (!flush_output(run.out)) return STATUS_FAILURE;
    switch (done.ended) {
        case read_result::malformed:
            write_fault(run, run.buffer.diagnostic, run.buffer.diagnostic_size);
            break;
        case read_result::read_error:
            if (input_error(run.in) != 0) report_system_error(run.messages, "read error", input_error(run.in));
            break;
        case read_result::out_of_memory:
            report_out_of_memory(run.messages);
            break;
        case read_result::end:
        case read_result::record:
            break;
    }
    return STATUS_FAILURE;
}

// Says what the translation could not do with a record of the mainframe's
// control sets.
void say_notice(void* state, std::uint64_t record, unsigned code, const char* what) {
    auto& run = *static_cast<kaz_run*>(state);
    std::string text = describe_notice(run.channels, code, what);
    say(run.messages, text.c_str(), record);
}

}  // namespace

int run_kaz(int argc, const char* const* argv) {
    // The run's buffers, allocated before anything else, as the run
    // settings' defaults are set.
    std::unique_ptr<kaz_run> run(new (std::nothrow) kaz_run);
    if (!run || !allocate_record_buffer(run->buffer)) {
        report_out_of_memory(message_context{});
        return STATUS_FAILURE;
    }
    use_output_sink(run->out, sink_to_descriptor(run->standard_output));
    record_options decided;
    option_fault fault;
    option_request request = scan_options(argc, argv, PLAIN_GRAMMAR, decided, fault);
    int status;
    if (request != option_request::run) {
        status = end_run(*run, answer_request(*run, request, fault));
    } else {
        record_reader reader = start_reading(run->buffer, run->in, decided.form, STANDARD_INPUT, &run->out);
        run->channels = decided.channels.control;
        // The count: the record size for fixed-length records; the other
        // readers store each record's length in it.
        std::int32_t count = decided.record_size;
        run->buffer.framing.blocks_asked = decided.blocks;
        translation done = needs_channels(decided.channels)
                               ? translate_channel_records(reader, run->buffer, count, run->out, decided.channels,
                                                           control_notices{say_notice, run.get()})
                               : translate_records(reader, run->buffer, count, run->out);
        status = end_run(*run, report_translation(*run, done));
    }
    release_record_buffer(run->buffer);
    return status;
}

}  // namespace kaz
