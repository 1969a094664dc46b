// Work side by side: a number of workers, each running one function until
// it returns, on threads of the system's own (POSIX threads, or Windows'
// threads, which every Windows build has whatever its compiler's thread
// model).  The function takes work from a shared counter itself.
#ifndef KAZ_STREAM_WORKERS_H
#define KAZ_STREAM_WORKERS_H

namespace kaz {

// The processors this process may run on, at least 1.
unsigned processors();

// Runs work(state) on count workers at once (the calling thread is one of
// them) and returns when all have returned.  Where a thread cannot be
// started, its share is done by the others: work must take its work from a
// shared counter.
void run_workers(unsigned count, void (*work)(void* state), void* state);

}  // namespace kaz

#endif
