#include "split/splitter.h"

#include <cerrno>
#include <vector>

#include "engine/files.h"
#include "stream/output.h"
#include "stream/system.h"

namespace kaz {

namespace {

// The controls that end a printed line.
inline bool ends_line(unsigned char byte) { return byte == '\n' || byte == '\f' || byte == '\r' || byte == '\v'; }

// A byte that puts ink on the page: not a blank, not a control.
inline bool prints(unsigned char byte) { return byte > ' ' && byte != 0x7f; }

std::string trimmed(const std::string& line, long long begin, long long end) {
    if (begin < 0 || end < begin) return "";
    auto first = static_cast<std::size_t>(begin);
    auto last = static_cast<std::size_t>(end);
    while (first < last && line[first] == ' ') ++first;
    while (last > first && line[last - 1] == ' ') --last;
    return line.substr(first, last - first);
}

// Makes the job in hand's scratch file, at its first byte.
int open_scratch(spool_splitter& splitter, int& descriptor) {
    if (descriptor >= 0) return 0;
    errno = 0;
    descriptor = splitter.make_scratch();
    if (descriptor < 0) splitter.error = errno != 0 ? errno : EIO;
    return splitter.error;
}

// Writes bytes to the job in hand's scratch file.
int keep(spool_splitter& splitter, const unsigned char* bytes, std::size_t size) {
    if (size == 0 || splitter.error != 0) return splitter.error;
    if (open_scratch(splitter, splitter.job.descriptor) != 0) return splitter.error;
    splitter.error = write_to_descriptor(splitter.job.descriptor, bytes, size);
    if (splitter.error == 0) splitter.job.bytes += size;
    return splitter.error;
}

// Lets the job in hand go, and starts an empty one.
void drop_job(spool_splitter& splitter) {
    if (splitter.job.descriptor >= 0) kaz_close(splitter.job.descriptor);
    splitter.job = cut_job{};
    splitter.page = 0;
    splitter.page_start = 0;
    splitter.line_start = 0;
    splitter.first_ink = NO_INK;
    splitter.last_ink = NO_INK;
}

// Hands the job in hand on, if it prints, and starts an empty one.
bool hand_on(spool_splitter& splitter) {
    bool went_on = true;
    if (splitter.job.inked && splitter.error == 0 && splitter.job.descriptor >= 0) {
        went_on = splitter.taker.take(splitter.taker.state, splitter.job);
    }
    drop_job(splitter);
    if (!went_on) splitter.stopped = true;
    return went_on && splitter.error == 0;
}

// Marks a job as begun at a separator, its fields taken from the match.
void name_from_match(cut_job& job, const spool_splitter& splitter, const pattern_match& found) {
    job.separated = true;
    for (unsigned g = 0; g <= splitter.separator->groups; ++g) {
        job.fields[g] = trimmed(splitter.line, found.begin[g], found.end[g]);
    }
}

// Cuts the job in hand at cut: what comes before is handed on, and what
// follows begins a new job, at a separator whose match is found.
bool cut_at(spool_splitter& splitter, std::uint64_t cut, const pattern_match& found) {
    cut_job next;
    name_from_match(next, splitter, found);
    std::uint64_t total = splitter.job.bytes;
    // The part of the page that begins the new job, copied to a scratch
    // file of its own.
    if (total > cut) {
        if (open_scratch(splitter, next.descriptor) != 0) return false;
        std::vector<unsigned char> piece(64 * 1024);
        for (std::uint64_t at = cut; at < total && splitter.error == 0;) {
            std::size_t wanted = total - at < piece.size() ? static_cast<std::size_t>(total - at) : piece.size();
            auto got = move_to(splitter.job.descriptor, static_cast<long long>(at))
                           ? kaz_read(splitter.job.descriptor, piece.data(), static_cast<unsigned>(wanted))
                           : -1;
            if (got <= 0) {
                splitter.error = got < 0 ? errno : EIO;
                break;
            }
            splitter.error = write_to_descriptor(next.descriptor, piece.data(), static_cast<std::size_t>(got));
            at += static_cast<std::uint64_t>(got);
        }
        if (splitter.error == 0 && !cut_file(splitter.job.descriptor, static_cast<long long>(cut))) {
            splitter.error = errno;
        }
        if (splitter.error != 0) {
            kaz_close(next.descriptor);
            return false;
        }
        next.bytes = total - cut;
    }
    splitter.job.bytes = cut;
    std::uint64_t last = splitter.last_ink;
    splitter.job.inked = splitter.first_ink < cut;
    std::uint64_t page_start = splitter.page_start >= cut ? splitter.page_start - cut : 0;
    std::uint64_t line_start = splitter.line_start - cut;
    if (!hand_on(splitter)) {
        if (next.descriptor >= 0) kaz_close(next.descriptor);
        return false;
    }
    next.inked = last != NO_INK && last >= cut;
    splitter.job = next;
    splitter.first_ink = next.inked ? 0 : NO_INK;
    splitter.last_ink = next.inked ? last - cut : NO_INK;
    splitter.page_start = page_start;
    splitter.line_start = line_start;
    return true;
}

// What a printed line that ended does to the jobs.
enum class line_verdict { nothing, names_job, begins_job };

// Whether the line in hand begins a job, and where: the job begins at its
// page's form feed, or, with none since the job in hand began, at the line
// itself; a match on the page where the job in hand began (at its
// separator) begins none.  A job that holds nothing before the line is the
// new one: the line names it.
line_verdict look_at_line(spool_splitter& splitter, pattern_match& found, std::uint64_t& cut) {
    if (!match_pattern(*splitter.separator, reinterpret_cast<const unsigned char*>(splitter.line.data()),
                       splitter.line.size(), splitter.room, found)) {
        return line_verdict::nothing;
    }
    if (splitter.page > 0) {
        cut = splitter.page_start;
    } else if (!splitter.job.separated) {
        cut = splitter.line_start;
    } else {
        return line_verdict::nothing;
    }
    // Nothing that prints before the cut: the job in hand is the new one.
    if (splitter.first_ink == NO_INK || splitter.first_ink >= cut) return line_verdict::names_job;
    return line_verdict::begins_job;
}

void name_job(spool_splitter& splitter, const pattern_match& found) {
    name_from_match(splitter.job, splitter, found);
    splitter.page = 0;
}

}  // namespace

void start_splitter(spool_splitter& splitter, const pattern* separator, job_taker taker, int (*make_scratch)()) {
    release_splitter(splitter);
    splitter.separator = separator;
    splitter.taker = taker;
    splitter.make_scratch = make_scratch;
    splitter.line.reserve(SEPARATOR_LINE_BYTES);
    splitter.stopped = false;
    splitter.error = 0;
}

void begin_spool_source(spool_splitter& splitter) {
    splitter.line.clear();
    splitter.line_start = splitter.job.bytes;
    splitter.line_end_owed = false;
}

int split_translation(void* state, const unsigned char* bytes, std::size_t size) {
    auto& splitter = *static_cast<spool_splitter*>(state);
    if (splitter.stopped) return EINTR;
    if (splitter.error != 0) return splitter.error;
    std::size_t kept = 0;  // bytes[0, kept) are in the job's scratch file
    std::size_t i = 0;
    if (splitter.line_end_owed && size > 0) {
        // The newline that ends the last line of a job ended before it.
        if (bytes[0] == '\n') kept = i = 1;
        splitter.line_end_owed = false;
    }
    while (i < size) {
        // A run of the line's bytes.
        std::size_t start = i;
        std::uint64_t at = splitter.job.bytes + (i - kept);
        while (i < size && !ends_line(bytes[i])) {
            if (prints(bytes[i])) {
                std::uint64_t place = at + (i - start);
                if (splitter.first_ink == NO_INK) splitter.first_ink = place;
                splitter.last_ink = place;
            }
            ++i;
        }
        if (i > start && splitter.separator != nullptr && splitter.line.size() < SEPARATOR_LINE_BYTES) {
            std::size_t room = SEPARATOR_LINE_BYTES - splitter.line.size();
            splitter.line.append(reinterpret_cast<const char*>(bytes + start), i - start < room ? i - start : room);
        }
        if (i == size) break;
        // The line ends.
        if (splitter.separator != nullptr && !splitter.line.empty()) {
            pattern_match found;
            std::uint64_t cut = 0;
            switch (look_at_line(splitter, found, cut)) {
                case line_verdict::nothing: break;
                case line_verdict::names_job: name_job(splitter, found); break;
                case line_verdict::begins_job:
                    // A cut reads the job's scratch file: it is brought up
                    // to here first.
                    if (keep(splitter, bytes + kept, i - kept) != 0) return splitter.error;
                    kept = i;
                    if (!cut_at(splitter, cut, found)) return splitter.stopped ? EINTR : splitter.error;
                    break;
            }
        }
        splitter.line.clear();
        std::uint64_t here = splitter.job.bytes + (i - kept);
        if (bytes[i] == '\f') {
            splitter.page_start = here;
            ++splitter.page;
        }
        splitter.line_start = here + 1;
        ++i;
    }
    if (keep(splitter, bytes + kept, size - kept) != 0) return splitter.error;
    splitter.job.inked = splitter.first_ink != NO_INK;
    return 0;
}

bool end_job_in_hand(spool_splitter& splitter) {
    splitter.job.inked = splitter.first_ink != NO_INK;
    splitter.line.clear();
    splitter.line_end_owed = true;
    return hand_on(splitter);
}

void release_splitter(spool_splitter& splitter) {
    drop_job(splitter);
    splitter.line.clear();
    splitter.line_end_owed = false;
}

}  // namespace kaz
