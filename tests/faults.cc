// Faults on demand, for the tests: a library preloaded into a program
// (LD_PRELOAD) that makes one system call go wrong, as the environment
// says:
//
//   KAZ_FAULT=realloc            every realloc fails, as when memory is
//                                exhausted at the first allocation
//   KAZ_FAULT=change:PATH:HOW    at the first move to a position of the
//                                file PATH (the second reading's start),
//                                the file changes: HOW is append (a line
//                                more) or rewrite (one byte other, its
//                                size and time as they were)
//   KAZ_FAULT=deflate:N          the Nth call of zlib's deflate fails, on
//                                whichever thread makes it
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if __has_include(<zlib.h>)
#include <zlib.h>
#define KAZ_FAULTS_ZLIB 1
#endif

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* fault() {
    const char* text = std::getenv("KAZ_FAULT");
    return text != nullptr ? text : "";
}

bool changed = false;

// Changes the file as asked, once.
void change(const char* path, const char* how) {
    changed = true;
    if (std::strcmp(how, "append") == 0) {
        int descriptor = open(path, O_WRONLY | O_APPEND);
        if (descriptor >= 0) {
            if (write(descriptor, " APPENDED\n", 10) < 0) {
            }
            close(descriptor);
        }
        return;
    }
    struct stat before;
    if (stat(path, &before) != 0) return;
    int descriptor = open(path, O_RDWR);
    if (descriptor < 0) return;
    unsigned char byte = 0;
    if (pread(descriptor, &byte, 1, before.st_size / 2) == 1) {
        byte = byte == 'Z' ? 'Y' : 'Z';
        if (pwrite(descriptor, &byte, 1, before.st_size / 2) != 1) {
        }
    }
    struct timespec times[2] = {before.st_atim, before.st_mtim};
    futimens(descriptor, times);
    close(descriptor);
}

}  // namespace

extern "C" {

void* realloc(void* pointer, size_t size) {
    using real_realloc = void* (*)(void*, size_t);
    static real_realloc real = reinterpret_cast<real_realloc>(dlsym(RTLD_NEXT, "realloc"));
    if (std::strcmp(fault(), "realloc") == 0) {
        errno = ENOMEM;
        return nullptr;
    }
    return real(pointer, size);
}

off_t lseek(int descriptor, off_t offset, int whence) {
    using real_lseek = off_t (*)(int, off_t, int);
    static real_lseek real = reinterpret_cast<real_lseek>(dlsym(RTLD_NEXT, "lseek"));
    const char* asked = fault();
    if (!changed && whence == SEEK_SET && std::strncmp(asked, "change:", 7) == 0) {
        const char* path = asked + 7;
        const char* colon = std::strrchr(path, ':');
        char file[PATH_MAX];
        char link[64];
        char opened[PATH_MAX];
        if (colon != nullptr && static_cast<std::size_t>(colon - path) < sizeof file) {
            std::memcpy(file, path, static_cast<std::size_t>(colon - path));
            file[colon - path] = '\0';
            std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
            ssize_t length = readlink(link, opened, sizeof opened - 1);
            char resolved[PATH_MAX];
            if (length > 0 && realpath(file, resolved) != nullptr) {
                opened[length] = '\0';
                if (std::strcmp(opened, resolved) == 0) change(file, colon + 1);
            }
        }
    }
    return real(descriptor, offset, whence);
}

#ifdef KAZ_FAULTS_ZLIB
int deflate(z_streamp stream, int flush) {
    using real_deflate = int (*)(z_streamp, int);
    static real_deflate real = reinterpret_cast<real_deflate>(dlsym(RTLD_NEXT, "deflate"));
    static std::atomic<long> calls{0};
    const char* asked = fault();
    if (std::strncmp(asked, "deflate:", 8) == 0 && ++calls == std::atol(asked + 8)) return Z_STREAM_ERROR;
    return real(stream, flush);
}
#endif

}  // extern "C"
