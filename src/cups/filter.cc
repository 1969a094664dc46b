/*
 * Runs the print system's filter: checks the argument count, applies the job's options from
 * argv[5], chooses the paper, takes the title from argv[3] and the optional file from argv[6],
 * then prints through print_listing_job and reports the sheet count in an INFO line. Every outcome
 * other than success becomes STATUS_FAILURE.
 */
#include "cups/filter.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "cups/options.h"
#include "engine/job.h"
#include "messages/exit_status.h"
#include "stream/standard_streams.h"

namespace kaz {

int run_kaztopdf(int argc, const char* const* argv) {
    listing_job job;
    job.streams = open_standard_streams();
    job.messages = message_context{"kaztopdf", nullptr, message_style::cups};
    if (argc < 6 || argc > 7) {
        say(job.messages, "usage: kaztopdf job-id user title copies options [file]");
        return STATUS_FAILURE;
    }
    job_settings& settings = job.settings;
    bool paper_given = apply_print_options(split_print_options(argv[5]), settings, job.messages);
    // The paper: the job's, then the printer's default, then the system's.
    if (!paper_given) {
        const char* description = std::getenv("PPD");
        std::string name;
        if (description != nullptr) {
            if (std::FILE* file = std::fopen(description, "r")) {
                name = default_page_size(file);
                std::fclose(file);
            }
        }
        // The PPD file named by the environment supplies its *DefaultPageSize; an empty or unknown
        // name falls back to default_paper.
        if (name.empty() || !find_paper(name.c_str(), settings.paper)) settings.paper = default_paper(job.messages);
    }
    if (argv[3][0] != '\0') {
        settings.title = argv[3];
        settings.titled = true;
    }
    // With six arguments no input is added, and the listing is read from standard input.
    if (argc == 7) job.inputs.push_back(argv[6]);
    job_outcome outcome = print_listing_job(job);
    if (outcome.written) {
        std::string line = "INFO: " + std::to_string(outcome.sheets) + (outcome.sheets == 1 ? " sheet" : " sheets") +
                           " of the listing printed\n";
        write_to_standard_error(line.data(), line.size());
    }
    return outcome.status == STATUS_SUCCESS ? STATUS_SUCCESS : STATUS_FAILURE;
}

}  // namespace kaz
