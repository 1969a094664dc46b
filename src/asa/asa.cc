/*
 * Runs asa: scans the command line for --help, --version, unknown options and file operands, then
 * passes each file in turn through the shared record reader and translator with asa's control
 * table, into one output stream on standard output. The previous_kind handed from file to file
 * makes the files one stream of lines, so a later file's first control character is read against
 * the last line of the file before it. finish_stream closes that stream once, after the last file.
 * Read faults mark the status but do not stop the run; an output failure stops the reading of
 * further files.
 */
#include "asa/asa.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "input/record_reader.h"
#include "messages/exit_status.h"
#include "messages/messages.h"
#include "stream/input.h"
#include "stream/output.h"
#include "stream/system.h"
#include "translate/translate.h"
#include "version/version.h"

namespace kaz {

namespace {

const char USAGE[] = "usage: asa [file...]\n";

const char HELP[] =
    "Usage: asa [FILE]...\n"
    "Interpret the carriage control of each line, as POSIX asa does: the first\n"
    "character of every line is removed, and\n"
    "  blank   the line follows the line before\n"
    "  0       one blank line comes first\n"
    "  1       the line begins a new page\n"
    "  +       the line prints over the line before (on the first line: as a\n"
    "          blank)\n"
    "and every other first character acts as a blank.  The rest of each line is\n"
    "written as it stands.  With no FILE, or when FILE is -, read standard\n"
    "input; several files are one stream of lines.\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and licence and exit\n"
    "\n"
    "Exit status: 0 on success; 1 when a file could not be read or the output\n"
    "failed (the other files are still translated); 2 for a command line asa\n"
    "refuses.\n"
    "\n"
    "Full documentation: man asa\n";

// What one run of asa holds.
struct asa_run {
    input_stream in;
    output_stream out;
    // Its written flag tells the end of run_asa whether standard output has to be closed to bring
    // out a late write error.
    descriptor_sink standard_output{STANDARD_OUTPUT};
    message_context messages;
    record_buffer buffer;
};

// Translates one file as the next part of the stream.  Returns false when
// it failed.
bool translate_file(asa_run& run, int descriptor, previous_kind& previous) {
    // Each file gets its own reader, in text-line form, over the run's one buffer and input
    // stream, writing into the shared output.
    record_reader reader = start_reading(run.buffer, run.in, input_form::text_lines, descriptor, &run.out);
    std::int32_t count = 0;
    // previous is passed by reference, so the kind of the last line written carries over into the
    // next file's call.
    translation done = continue_records(reader, run.buffer, count, run.out, translation_rules{&ASA_CONTROL}, previous);
    switch (done.ended) {
        case read_result::end:
            break;
        case read_result::out_of_memory:
            report_out_of_memory(run.messages);
            return false;
        // Any other ending is a read fault; it is reported only when the input stream holds an
        // error number, and otherwise the file fails without a message.
        default:
            if (input_error(run.in) != 0) report_system_error(run.messages, "read error", input_error(run.in));
            return false;
    }
    // A stream that ended early has a message of its own, said after the records already
    // translated.
    if (const char* cut = input_cut_short(run.in)) {
        say(run.messages, cut);
        return false;
    }
    return true;
}

// Writes the help or version text; a failed write is reported under a fresh context named asa and
// gives STATUS_FAILURE.
int write_text(const char* text) {
    int failed = write_all_to_standard_output(text, std::strlen(text));
    if (failed == 0) return STATUS_SUCCESS;
    report_system_error(message_context{"asa"}, "write error", failed);
    return STATUS_FAILURE;
}

}  // namespace

int run_asa(int argc, const char* const* argv) {
    message_context messages{"asa"};
    // The operands: files, "-" for standard input, "--" ending the
    // options; asa has no options but --help and --version.
    std::vector<std::string> files;
    // Once "--" is seen, every later argument is a file, even "-x" or "--help"; a lone "-" is
    // always a file, because its second character is the NUL.
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (!options_ended && std::strcmp(argument, "--") == 0) {
            options_ended = true;
        } else if (!options_ended && std::strcmp(argument, "--help") == 0) {
            // --help and --version answer at once, wherever they stand, and no file is read; an
            // unknown option standing before them wins instead, because the scan runs left to
            // right.
            return write_text(HELP);
        } else if (!options_ended && std::strcmp(argument, "--version") == 0) {
            return write_text((std::string("asa (kaz) ") + program_version() + "\n" + LICENCE_LINES).c_str());
        } else if (!options_ended && argument[0] == '-' && argument[1] != '\0') {
            say_formatted(messages, "unknown option %s", argument);
            write_to_standard_error(USAGE, sizeof USAGE - 1);
            return STATUS_USAGE;
        } else {
            files.push_back(argument);
        }
    }
    if (files.empty()) files.push_back("-");

    // The run's state is allocated with nothrow, so a failed allocation, like a failed record
    // buffer, ends with an out-of-memory message and STATUS_FAILURE rather than an exception.
    std::unique_ptr<asa_run> run(new (std::nothrow) asa_run);
    if (!run || !allocate_record_buffer(run->buffer)) {
        report_out_of_memory(messages);
        return STATUS_FAILURE;
    }
    run->messages = messages;
    use_output_sink(run->out, sink_to_descriptor(run->standard_output));
    int status = STATUS_SUCCESS;
    previous_kind previous = NONE_YET;
    for (const std::string& file : files) {
        bool standard = file == "-";
        int descriptor = standard ? STANDARD_INPUT : open_to_read(file.c_str());
        // The input name points into files, which outlives the loop; it is cleared before the
        // closing messages so that they name no file.
        run->messages.input = standard ? "standard input" : file.c_str();
        if (descriptor < 0) {
            say(run->messages, std::strerror(errno));
            status = STATUS_FAILURE;
            // A file that cannot be opened only sets the failing status; the next file is still
            // read.
            continue;
        }
        if (!translate_file(*run, descriptor, previous)) status = STATUS_FAILURE;
        // Standard input stays open; only the descriptors this loop opened are closed.
        if (!standard) kaz_close(descriptor);
        // Once the output has failed, no later file is read.
        if (output_failure(run->out) != 0) break;
    }
    run->messages.input = nullptr;
    // Ends the stream of lines once, after the last file, by the kind of its last line.
    finish_stream(run->out, previous);
    flush_output(run->out);
    if (int failed = output_failure(run->out)) {
        report_system_error(run->messages, "write error", failed);
        status = STATUS_FAILURE;
    } else if (run->standard_output.written && kaz_close(STANDARD_OUTPUT) != 0 && errno != EINTR) {
        report_system_error(run->messages, "write error", errno);
        status = STATUS_FAILURE;
    }
    release_record_buffer(run->buffer);
    return status;
}

}  // namespace kaz
