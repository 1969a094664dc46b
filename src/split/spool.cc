/*
 * Cuts a spool into jobs and prints each job to a file of its own as soon as the job ends, reading
 * either each named input in turn or a live connection. print_spool makes the directory and
 * allocates one spool_door and one job_run. It hands the door as untyped state to two callbacks:
 * print_cut_job receives each finished job from the splitter, and wait_for_bytes runs before each
 * read. read_files and follow_connection both pass every source through read_source. They then
 * call end_job_in_hand, so a job never spans two sources.
 */
#include "split/spool.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#ifndef _WIN32
#include <poll.h>
#endif

#include "engine/files.h"
#include "engine/reading.h"
#include "messages/exit_status.h"
#include "split/names.h"
#include "split/splitter.h"
#include "stream/system.h"

namespace kaz {

namespace {

// The door's state while it runs.
struct spool_door {
    // Borrowed, not owned: each cut job copies its settings, messages and streams from this model.
    const listing_job* model = nullptr;
    const spool_request* request = nullptr;
    std::string folder;                // the directory, with its separator
    std::string base;                  // the source's name, for {base}
    // read_files sets this back to 0 for each input, but follow_connection keeps counting across
    // reconnects.
    std::uint64_t number = 0;          // jobs printed from the source
    int status = STATUS_SUCCESS;
    spool_splitter splitter;
    // Owned by print_spool's unique_ptr; read_source reuses it for every source.
    job_run* run = nullptr;
    // Set by read_source for each source.
    bool regular = false;              // the source is a file: never waits
};

// ---- Each job as it ends ----

bool print_cut_job(void* state, const cut_job& cut) {
    auto& door = *static_cast<spool_door*>(state);
    const listing_job& model = *door.model;
    const std::string& name_template =
        door.request->name_template.empty() ? std::string(DEFAULT_JOB_NAME) : door.request->name_template;
    // The count is raised before naming, so a source's first job is number 1; job_in_hand names
    // the unfinished job as number + 1 to match.
    std::string name = job_file_name(name_template, cut, ++door.number, door.base);
    std::string stem = stem_of(name);
    listing_job job;
    job.settings = model.settings;
    job.settings.title = stem;
    job.settings.titled = true;
    job.messages = model.messages;
    // Points into stem, which lives until this function returns, so it outlasts the
    // print_listing_job call.
    job.messages.input = stem.c_str();
    job.streams = model.streams;
    job.translated_input = cut.descriptor;
    job.output = door.folder + name;
    job.keep_existing = true;
    job_outcome outcome = print_listing_job(job);
    // A failed job marks the whole run as failed, but splitting goes on.
    if (outcome.status != STATUS_SUCCESS) door.status = STATUS_FAILURE;
    if (outcome.written && model.settings.verbose) {
        note_formatted(model.messages, "job %llu: %s", static_cast<unsigned long long>(door.number),
                       outcome.path.c_str());
    }
    // Always true, so no job's outcome halts the spool.
    return true;
}

// ---- Reading a source ----

// Before each read: a stop ends the source; a live stream is waited for
// here, and a job in hand that has been quiet for the time asked ends.
bool wait_for_bytes(void* state, int descriptor) {
    if (stop_asked()) return false;
#ifndef _WIN32
    auto& door = *static_cast<spool_door*>(state);
    // Regular files are never polled, so the idle timeout never ends a job read from a file.
    if (door.regular) return true;
    int wake = stop_wake_descriptor();
    for (;;) {
        unsigned idle = door.request->idle_milliseconds;
        // A timeout is set only when an idle time was asked and a job has begun (first_ink is
        // set). Otherwise -1 makes poll wait until bytes arrive or a stop comes.
        int timeout = idle != 0 && door.splitter.first_ink != NO_INK ? static_cast<int>(idle) : -1;
        pollfd fds[2] = {{descriptor, POLLIN, 0}, {wake, POLLIN, 0}};
        // When the stop-wake descriptor exists, it is polled too, so a stop request cuts the wait
        // short.
        int ready = poll(fds, wake >= 0 ? 2 : 1, timeout);
        if (stop_asked()) return false;
        if (ready < 0) {
            if (errno == EINTR) continue;
            // Any poll error other than EINTR is left for the read that follows to report.
            return true;  // the read says what is wrong
        }
        if (ready > 0) return true;
        // Quiet for the time asked: the job in hand ends.
        if (!end_job_in_hand(door.splitter)) return false;
    }
#else
    (void)state;
    (void)descriptor;
    return true;
#endif
}

// Fills the receiver's two callback slots that the spool has no use for.
void nothing_to_do(void*) {}

// Reads a source of the spool through, cutting it into jobs as it goes.
// Returns the error of a read that failed, or 0.
int read_source(spool_door& door, int descriptor, const std::string& shown) {
    job_run& run = *door.run;
    // The run is shared across sources, so its input list and status are reset for each one.
    run.inputs.clear();
    listing_input input;
    input.shown = shown;
    input.descriptor = descriptor;
    run.inputs.push_back(input);
    run.status = STATUS_SUCCESS;
    door.regular = is_regular_file(descriptor);
    begin_spool_source(door.splitter);
    // Every byte read goes to split_translation with the splitter as its state.
    reading_receiver receiver{output_sink{split_translation, &door.splitter}, nothing_to_do, nothing_to_do, nullptr};
    read_first(run, receiver, false);
    if (run.status != STATUS_SUCCESS) door.status = STATUS_FAILURE;
    message_context named = door.model->messages;
    named.input = shown.c_str();
    // A splitter error means the scratch file holding the job in hand failed.
    if (door.splitter.error != 0) {
        std::string what = "cannot keep the job in hand in " + scratch_folder();
        report_system_error(named, what.c_str(), door.splitter.error);
        door.status = STATUS_FAILURE;
    }
    // An input error takes precedence; otherwise run.in.dropped is returned.
    return input_error(run.in) != 0 ? input_error(run.in) : run.in.dropped;
}

// The job in hand, as messages name it.
std::string job_in_hand(const spool_door& door) { return "job " + std::to_string(door.number + 1); }

void read_files(spool_door& door) {
    const listing_job& model = *door.model;
    std::vector<std::string> inputs = model.inputs;
    // With no inputs named, standard input is read.
    if (inputs.empty()) inputs.push_back("-");
    for (const std::string& name : inputs) {
        // A stop is checked between sources; a source already being read is cut short by
        // wait_for_bytes.
        if (stop_asked()) break;
        bool standard = name == "-";
        message_context named = model.messages;
        named.input = standard ? "standard input" : name.c_str();
        int descriptor = standard ? STANDARD_INPUT : open_to_read(name.c_str());
        if (descriptor < 0) {
            say(named, std::strerror(errno));
            door.status = STATUS_FAILURE;
            continue;
        }
        if (standard) {
            door.base = "stdin";
        } else {
            door.base = stem_of(name);
        }
        door.number = 0;
        int failed = read_source(door, descriptor, standard ? "standard input" : name);
        // This is read before end_job_in_hand clears the job, so the messages below can name it.
        bool in_hand = door.splitter.first_ink != NO_INK;
        if (failed != 0) {
            std::string what = "read error (" + job_in_hand(door) + " is written as it stands)";
            report_system_error(named, what.c_str(), failed);
            door.status = STATUS_FAILURE;
        } else if (stop_asked() && in_hand) {
            std::string said = "stopped: " + job_in_hand(door) + " is written as it stands";
            // A stopped file loses the rest of its spool, so the run fails; a stopped stream only
            // warns.
            if (door.regular) said += ", and the rest of the spool is not read";
            warn(named, said.c_str());
            if (door.regular) door.status = STATUS_FAILURE;
        }
        // Standard input is never closed.
        if (!standard) kaz_close(descriptor);
        end_job_in_hand(door.splitter);
    }
}

// Follows a live printer stream until stopped: a connection that drops
// ends the job in hand, said, and is made again, waiting longer each time
// it cannot be.
void follow_connection(spool_door& door) {
    const message_context& messages = door.model->messages;
    const peer_address& peer = door.request->peer;
    // Names made with {base} use host-port for every connection.
    door.base = peer.host + "-" + peer.port;
    unsigned delay = FIRST_RETRY_MILLISECONDS;
    bool said = false;
    int wake = stop_wake_descriptor();
    while (!stop_asked()) {
        std::string why;
        int descriptor = connect_to_peer(peer, wake, why);
        if (descriptor < 0) {
            if (stop_asked()) break;
            // The warning is given once per run of failed attempts; a successful connect clears
            // said.
            if (!said) {
                warn_formatted(messages, "cannot connect to %s: %s; trying again until stopped", peer.shown.c_str(),
                               why.c_str());
            }
            said = true;
            pause_for(delay, wake);
            // The delay doubles up to the cap: 250, 500, 1000, 2000, 4000, then 8000 for every
            // later attempt.
            delay = delay * 2 < LONGEST_RETRY_MILLISECONDS ? delay * 2 : LONGEST_RETRY_MILLISECONDS;
            continue;
        }
        note_formatted(messages, "connected to %s", peer.shown.c_str());
        said = false;
        delay = FIRST_RETRY_MILLISECONDS;
        int failed = read_source(door, descriptor, peer.shown);
        kaz_close(descriptor);
        bool in_hand = door.splitter.first_ink != NO_INK;
        // If no stop was asked, the connection dropped or failed, and the loop connects again.
        if (!stop_asked()) {
            std::string cause = failed != 0 ? std::string("failed: ") + std::strerror(failed) : "was closed";
            std::string job = in_hand ? "; " + job_in_hand(door) + " is written as it stands" : "";
            warn_formatted(messages, "the connection to %s %s%s; connecting again", peer.shown.c_str(), cause.c_str(),
                           job.c_str());
        } else if (in_hand) {
            warn_formatted(messages, "stopped: %s is written as it stands", job_in_hand(door).c_str());
        }
        end_job_in_hand(door.splitter);
    }
}

}  // namespace

int print_spool(const listing_job& model, const spool_request& request) {
    const message_context& messages = model.messages;
    if (int failed = make_directory(request.directory)) {
        report_system_error(messages, request.directory.c_str(), failed);
        return STATUS_FAILURE;
    }
    // nothrow allocation lets a failure be reported as out of memory instead of throwing.
    std::unique_ptr<spool_door> door(new (std::nothrow) spool_door);
    std::unique_ptr<job_run> run(new (std::nothrow) job_run);
    if (!door || !run || !allocate_record_buffer(run->buffer)) {
        report_out_of_memory(messages);
        return STATUS_FAILURE;
    }
    if (!stop_on_signals()) {
        report_system_error(messages, "cannot watch for a request to stop", errno);
        // The door and the run are freed by their unique_ptrs; only the record buffer needs an
        // explicit release.
        release_record_buffer(run->buffer);
        return STATUS_FAILURE;
    }
    door->model = &model;
    door->request = &request;
    door->folder = as_folder(request.directory);
    door->run = run.get();
    run->job = &model;
    run->messages = messages;
    run->waiter = input_waiter{wait_for_bytes, door.get(), true};
    run->spool_source = true;
    // Without a separator pattern, a null pattern is passed. Each ended job goes to print_cut_job,
    // with make_scratch_file as the scratch-file maker.
    start_splitter(door->splitter, request.separated ? &request.separator : nullptr,
                   job_taker{print_cut_job, door.get()}, make_scratch_file);
    // A bad_alloc thrown while reading is caught here, so the splitter and the buffer below are
    // still released.
    try {
        if (request.connect) {
            follow_connection(*door);
        } else {
            read_files(*door);
        }
    } catch (const std::bad_alloc&) {
        report_out_of_memory(messages);
        door->status = STATUS_FAILURE;
    }
    release_splitter(door->splitter);
    release_record_buffer(run->buffer);
    return door->status;
}

}  // namespace kaz
