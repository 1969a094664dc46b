// The descriptor calls of the system, under one set of names: read, write,
// close and fstat on POSIX systems, and the C runtime's _read, _write, _close
// and _fstat on Windows, which honour a stream's text mode.
#ifndef KAZ_STREAM_SYSTEM_H
#define KAZ_STREAM_SYSTEM_H

#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#include <io.h>
#define kaz_read _read
#define kaz_write _write
#define kaz_close _close
#define kaz_fstat _fstat
#define kaz_stat_buffer _stat
#define KAZ_FILE_TYPE_MASK _S_IFMT
#define KAZ_REGULAR_FILE _S_IFREG
#else
#include <unistd.h>
#define kaz_read read
#define kaz_write write
#define kaz_close close
#define kaz_fstat fstat
#define kaz_stat_buffer stat
#define KAZ_FILE_TYPE_MASK S_IFMT
#define KAZ_REGULAR_FILE S_IFREG
#endif

namespace kaz {

constexpr int STANDARD_OUTPUT = 1;
constexpr int STANDARD_ERROR = 2;

// Whether descriptor is open on a regular file.
inline bool is_regular_file(int descriptor) {
    struct kaz_stat_buffer status;
    return kaz_fstat(descriptor, &status) == 0 && (status.st_mode & KAZ_FILE_TYPE_MASK) == KAZ_REGULAR_FILE;
}

}  // namespace kaz

#endif
