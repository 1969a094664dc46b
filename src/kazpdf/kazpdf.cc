/*
 * Reads the command line into one kazpdf_command whose job carries the standard streams, messages
 * and settings, then answers a help, usage or version request by writing its text, or runs. A run
 * fills in the default paper unless one was given, and then hands the command to exactly one of
 * three paths: spool splitting, the -d archive, or a single listing job.
 */
#include "kazpdf/kazpdf.h"

#include <string>

#include "engine/job.h"
#include "kazpdf/archive.h"
#include "kazpdf/options.h"
#include "messages/exit_status.h"
#include "messages/messages.h"
#include "stream/output.h"
#include "stream/standard_streams.h"
#include "stream/system.h"
#include "version/version.h"

namespace kaz {

namespace {

// Usage gets the full help text too; any other request reaching here gets the version and licence
// lines.
int print_help_or_version(option_request request, const message_context& messages) {
    std::string text;
    if (request == option_request::help || request == option_request::usage) {
        text = KAZPDF_HELP;
    } else {
        text = std::string("kazpdf ") + program_version() + "\n" + LICENCE_LINES;
    }
    int failed = write_all_to_standard_output(text.data(), text.size());
    if (failed != 0) {
        report_system_error(messages, "write error", failed);
        return STATUS_FAILURE;
    }
    return STATUS_SUCCESS;
}

}  // namespace

int run_kazpdf(int argc, const char* const* argv) {
    kazpdf_command command;
    // Before any file is opened, so that none takes a standard stream's
    // place.
    command.job.streams = open_standard_streams();
    command.job.messages.program = "kazpdf";
    const message_context& messages = command.job.messages;
    option_request request = read_kazpdf_options(argc, argv, command, messages);
    switch (request) {
        case option_request::run: break;
        case option_request::fault: return STATUS_USAGE;
        default: return print_help_or_version(request, messages);
    }
    // Set before dispatch, so every path below sees the settled paper.
    if (!command.paper_given) command.job.settings.paper = default_paper(messages);
    // Spool splitting is checked first, so it wins over -d when both are given.
    if (command.spool.split) return print_spool(command.job, command.spool);
    if (!command.directory.empty()) return print_archive(command);
    return print_listing_job(command.job).status;
}

}  // namespace kaz
