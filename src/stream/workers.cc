#include "stream/workers.h"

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
    return info.dwNumberOfProcessors > 0 ? static_cast<unsigned>(info.dwNumberOfProcessors) : 1;
#else
#ifdef CPU_COUNT
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
#endif
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1;
#endif
}

void run_workers(unsigned count, void (*work)(void* state), void* state) {
    worker_call call{work, state};
#ifdef _WIN32
    std::vector<HANDLE> started;
    for (unsigned i = 1; i < count; ++i) {
        HANDLE thread = CreateThread(nullptr, 0, start_worker, &call, 0, nullptr);
        if (thread != nullptr) started.push_back(thread);
    }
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

}  // namespace kaz
