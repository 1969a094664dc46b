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

// Threads that run beside the caller until it joins them: each runs
// work(state) until it returns.  Returns null when none could be started
// (then the caller does the work itself); started says how many were.
struct background_threads;
background_threads* start_threads(unsigned count, void (*work)(void* state), void* state, unsigned& started);
void join_threads(background_threads* threads);

// A guard for work shared between threads: a lock, and one condition that
// every waiter sleeps on and every change wakes.
struct work_guard;
work_guard* make_work_guard();  // null when the system gives none
void free_work_guard(work_guard* guard);
void lock_work(work_guard* guard);
void unlock_work(work_guard* guard);
// Sleeps until woken, the lock given up meanwhile and held again after.
void wait_for_work(work_guard* guard);
void wake_workers(work_guard* guard);

}  // namespace kaz

#endif
