// The descriptor calls of the system, under one set of names: read, write,
// close and fstat on POSIX systems, and the C runtime's _read, _write, _close
// and _fstat on Windows, which honour a stream's text mode.
#ifndef KAZ_STREAM_SYSTEM_H
#define KAZ_STREAM_SYSTEM_H

#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#define kaz_read _read
#define kaz_isatty _isatty
#define kaz_write _write
#define kaz_close _close
#define kaz_fstat _fstat
#define kaz_stat_buffer _stat
#define KAZ_FILE_TYPE_MASK _S_IFMT
#define KAZ_REGULAR_FILE _S_IFREG
#else
#include <unistd.h>
#define kaz_read read
#define kaz_isatty isatty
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

// Whether two descriptors are open on the same file.
inline bool same_file(int first, int second) {
#ifdef _WIN32
    // Windows gives files no inode number; the volume and the file index
    // name a file on disk.  (Pipes and consoles have neither, and count as
    // different.)
    HANDLE a = reinterpret_cast<HANDLE>(_get_osfhandle(first));
    HANDLE b = reinterpret_cast<HANDLE>(_get_osfhandle(second));
    if (a == INVALID_HANDLE_VALUE || b == INVALID_HANDLE_VALUE) return false;
    if (a == b) return true;
    BY_HANDLE_FILE_INFORMATION ia, ib;
    if (!GetFileInformationByHandle(a, &ia) || !GetFileInformationByHandle(b, &ib)) return false;
    return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
           ia.nFileIndexLow == ib.nFileIndexLow;
#else
    struct kaz_stat_buffer a, b;
    return kaz_fstat(first, &a) == 0 && kaz_fstat(second, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
#endif
}

}  // namespace kaz

#endif
