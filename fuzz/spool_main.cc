// A fuzzing driver for the separator pattern and the splitter together.
// Its standard input holds the pattern up to the first newline, and behind
// it the translation of a spool, which the splitter cuts into jobs (fed in
// pieces of 1 to 7 bytes at first, then in whole blocks), each job read
// back whole.  A pattern that does not compile ends the run, as kazpdf
// would refuse it.
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver_input.h"
#include "engine/files.h"
#include "split/splitter.h"
#include "stream/system.h"

namespace {

// Reads a job back: its bytes are all there.
bool read_job(void*, const kaz::cut_job& job) {
    if (!kaz::move_to(job.descriptor, 0)) std::abort();
    unsigned char buffer[4096];
    unsigned long long total = 0;
    for (long got; (got = kaz_read(job.descriptor, buffer, sizeof buffer)) > 0;) total += static_cast<unsigned long long>(got);
    if (total != job.bytes) std::abort();
    return true;
}

int scratch() { return kaz::make_scratch_file(); }

}  // namespace

using kaz_fuzz::data;

int main() {
    std::size_t size = kaz_fuzz::read_everything();
    const unsigned char* newline = static_cast<const unsigned char*>(std::memchr(data, '\n', size));
    if (newline == nullptr) return 0;
    std::string text(reinterpret_cast<const char*>(data), static_cast<std::size_t>(newline - data));
    kaz::pattern separator;
    if (kaz::compile_pattern(text, separator) != nullptr) return 0;
    kaz::spool_splitter splitter;
    kaz::start_splitter(splitter, &separator, kaz::job_taker{read_job, nullptr}, scratch);
    kaz::begin_spool_source(splitter);
    const unsigned char* bytes = newline + 1;
    std::size_t left = size - static_cast<std::size_t>(bytes - data);
    for (std::size_t piece = 1; left > 0; piece = piece < 7 ? piece + 1 : 4096) {
        std::size_t part = piece < left ? piece : left;
        if (kaz::split_translation(&splitter, bytes, part) != 0) std::abort();
        bytes += part;
        left -= part;
    }
    kaz::end_job_in_hand(splitter);
    kaz::release_splitter(splitter);
    return 0;
}
