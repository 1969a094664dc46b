/*
 * Wraps the platform's threads and locks, Win32 or POSIX, behind plain functions. A work function
 * and its state are packed into one worker_call, and every thread of a batch reads it through the
 * same pointer, so it must outlive them. run_workers counts the caller as a worker and joins the
 * others before it returns. start_threads leaves its threads running until join_threads waits for
 * them and frees their record. The work_guard functions pair one lock with one condition.
 */
#include "stream/workers.h"

#include <new>
#include <vector>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <pthread.h>
#include <sched.h>
#include <unistd.h>
#endif

namespace kaz {

namespace {

// One function and its state, read by every thread of a batch.
struct worker_call {
    void (*work)(void* state);
    void* state;
};

#ifdef _WIN32
DWORD WINAPI start_worker(LPVOID call) {
    auto* job = static_cast<worker_call*>(call);
    job->work(job->state);
    return 0;
}
#else
void* start_worker(void* call) {
    auto* job = static_cast<worker_call*>(call);
    job->work(job->state);
    return nullptr;
}
#endif

}  // namespace

unsigned processors() {
#ifdef _WIN32
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    // A reported count of 0 becomes 1.
    return info.dwNumberOfProcessors > 0 ? static_cast<unsigned>(info.dwNumberOfProcessors) : 1;
#else
#ifdef CPU_COUNT
    cpu_set_t set;
    // The affinity mask counts only the processors this process may use, say 4 of 16; if the call
    // fails, the online count is used.
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
#endif
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1;
#endif
}

void run_workers(unsigned count, void (*work)(void* state), void* state) {
    // call lives in this frame, which stays alive because each started thread is joined below
    // before the return.
    worker_call call{work, state};
#ifdef _WIN32
    std::vector<HANDLE> started;
    // Starts at 1 because the caller is a worker: count 4 starts 3 threads, and count 0 or 1
    // starts none. A failed start is skipped.
    for (unsigned i = 1; i < count; ++i) {
        HANDLE thread = CreateThread(nullptr, 0, start_worker, &call, 0, nullptr);
        if (thread != nullptr) started.push_back(thread);
    }
    // The caller runs its share before waiting, so the work still gets done if no thread started.
    work(state);
    for (HANDLE thread : started) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
#else
    std::vector<pthread_t> started;
    for (unsigned i = 1; i < count; ++i) {
        pthread_t thread;
        if (pthread_create(&thread, nullptr, start_worker, &call) == 0) started.push_back(thread);
    }
    work(state);
    for (pthread_t thread : started) pthread_join(thread, nullptr);
#endif
}

struct background_threads {
    // Each thread is given this member's address, so it stays on the heap until join_threads
    // deletes the record.
    worker_call call;
#ifdef _WIN32
    std::vector<HANDLE> threads;
#else
    std::vector<pthread_t> threads;
#endif
};

background_threads* start_threads(unsigned count, void (*work)(void* state), void* state, unsigned& started) {
    started = 0;
    auto* running = new (std::nothrow) background_threads;
    if (running == nullptr) return nullptr;
    running->call = worker_call{work, state};
    // Stops at the first failure: asked for 4, with the third failing, started is 2.
    for (unsigned i = 0; i < count; ++i) {
#ifdef _WIN32
        HANDLE thread = CreateThread(nullptr, 0, start_worker, &running->call, 0, nullptr);
        if (thread == nullptr) break;
#else
        pthread_t thread;
        if (pthread_create(&thread, nullptr, start_worker, &running->call) != 0) break;
#endif
        running->threads.push_back(thread);
    }
    started = static_cast<unsigned>(running->threads.size());
    // No thread means nothing to join, so the record is freed here.
    if (started == 0) {
        delete running;
        return nullptr;
    }
    return running;
}

void join_threads(background_threads* threads) {
    if (threads == nullptr) return;
#ifdef _WIN32
    for (HANDLE thread : threads->threads) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
#else
    for (pthread_t thread : threads->threads) pthread_join(thread, nullptr);
#endif
    // Deleted only after every thread has returned, since they read call.
    delete threads;
}

struct work_guard {
#ifdef _WIN32
    SRWLOCK lock;
    CONDITION_VARIABLE changed;
#else
    pthread_mutex_t lock;
    pthread_cond_t changed;
#endif
};

work_guard* make_work_guard() {
    auto* guard = new (std::nothrow) work_guard;
    if (guard == nullptr) return nullptr;
#ifdef _WIN32
    InitializeSRWLock(&guard->lock);
    InitializeConditionVariable(&guard->changed);
#else
    if (pthread_mutex_init(&guard->lock, nullptr) != 0) {
        delete guard;
        return nullptr;
    }
    if (pthread_cond_init(&guard->changed, nullptr) != 0) {
        // The mutex already exists, so it is destroyed before the guard is freed.
        pthread_mutex_destroy(&guard->lock);
        delete guard;
        return nullptr;
    }
#endif
    return guard;
}

void free_work_guard(work_guard* guard) {
    if (guard == nullptr) return;
#ifndef _WIN32
    // SRW locks and Windows condition variables need no destroy call.
    pthread_cond_destroy(&guard->changed);
    pthread_mutex_destroy(&guard->lock);
#endif
    delete guard;
}

void lock_work(work_guard* guard) {
#ifdef _WIN32
    AcquireSRWLockExclusive(&guard->lock);
#else
    pthread_mutex_lock(&guard->lock);
#endif
}

void unlock_work(work_guard* guard) {
#ifdef _WIN32
    ReleaseSRWLockExclusive(&guard->lock);
#else
    pthread_mutex_unlock(&guard->lock);
#endif
}

void wait_for_work(work_guard* guard) {
#ifdef _WIN32
    SleepConditionVariableSRW(&guard->changed, &guard->lock, INFINITE, 0);
#else
    // The caller must hold the lock. The wait may return without a wake, so shared state should be
    // checked again.
    pthread_cond_wait(&guard->changed, &guard->lock);
#endif
}

void wake_workers(work_guard* guard) {
#ifdef _WIN32
    WakeAllConditionVariable(&guard->changed);
#else
    // Wakes every waiter, since all of them sleep on one condition.
    pthread_cond_broadcast(&guard->changed);
#endif
}

}  // namespace kaz
