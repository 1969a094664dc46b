#include "kazpdf/archive.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "engine/files.h"
#include "messages/exit_status.h"
#include "stream/system.h"
#include "stream/workers.h"

namespace kaz {

namespace {

// The jobs of an archive, taken in turn by the workers.
struct archive_work {
    std::vector<listing_job> jobs;
    std::vector<int> statuses;
    std::atomic<std::size_t> next{0};
};

void convert_files(void* state) {
    auto& work = *static_cast<archive_work*>(state);
    for (;;) {
        std::size_t index = work.next.fetch_add(1);
        if (index >= work.jobs.size()) return;
        work.statuses[index] = print_listing_job(work.jobs[index]).status;
    }
}

// Names that are one file in the directory: on Windows, whatever their
// case.
std::string folded(const std::string& name) {
#ifdef _WIN32
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
#else
    return name;
#endif
}

}  // namespace

std::string archive_name(const std::string& input) {
    return stem_of(input) + ".pdf";
}

int print_archive(const kazpdf_command& command) {
    const message_context& messages = command.job.messages;
    if (command.job.inputs.empty()) {
        say(messages, "-d names each PDF after its input: name the files to convert");
        return STATUS_USAGE;
    }
    std::string directory = as_folder(command.directory);
    // Every name is settled before anything is written: two inputs of one
    // name, or standard input, are refused.
    archive_work work;
    std::map<std::string, std::string> taken;
    for (const std::string& input : command.job.inputs) {
        if (input == "-") {
            say(messages, "-d names each PDF after its input: standard input has no name");
            return STATUS_USAGE;
        }
        std::string name = archive_name(input);
        auto [place, fresh] = taken.emplace(folded(name), input);
        if (!fresh) {
            say_formatted(messages, "%s and %s would both be written as %s%s: rename one, or convert them apart",
                          place->second.c_str(), input.c_str(), directory.c_str(), name.c_str());
            return STATUS_USAGE;
        }
        listing_job job = command.job;
        job.inputs = {input};
        // Files side by side keep the processors busy: each job compresses
        // its own pages, unless told otherwise.
        if (command.jobs != 1 && job.settings.threads == 0 && std::getenv("KAZPDF_THREADS") == nullptr) {
            job.settings.threads = 1;
        }
        job.output = directory + name;
        // The folder is synced once, after the last rename.
        job.sync_folder = false;
        work.jobs.push_back(job);
    }
    if (int failed = make_directory(command.directory)) {
        report_system_error(messages, command.directory.c_str(), failed);
        return STATUS_FAILURE;
    }
    // The strings the jobs name themselves by live in the jobs.
    for (listing_job& job : work.jobs) job.messages.input = job.inputs.front().c_str();
    work.statuses.assign(work.jobs.size(), STATUS_SUCCESS);
    unsigned workers = command.jobs != 0 ? command.jobs : processors();
    if (workers > work.jobs.size()) workers = static_cast<unsigned>(work.jobs.size());
    run_workers(workers, convert_files, &work);
    if (int failed = sync_folder(command.directory)) {
        warn_formatted(messages, "%s: the folder could not be synced, so a crash could still lose its new files: %s",
                       command.directory.c_str(), std::strerror(failed));
    }
    for (int each : work.statuses) {
        if (each != STATUS_SUCCESS) return STATUS_FAILURE;
    }
    return STATUS_SUCCESS;
}

}  // namespace kaz
