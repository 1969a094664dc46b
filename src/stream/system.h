// The descriptor calls of the system, under one set of names: read, write,
// close and fstat on POSIX systems, and the C runtime's _read, _write, _close
// and _fstat on Windows, which honour a stream's text mode.
#ifndef KAZ_STREAM_SYSTEM_H
#define KAZ_STREAM_SYSTEM_H

#include <fcntl.h>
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

// Opens a file to read, in the system's text mode where it has one (as
// standard input is: the reader of length-framed records switches to
// binary); returns its descriptor, or -1 with errno set.
inline int open_to_read(const char* path) {
#ifdef _WIN32
    return _open(path, _O_RDONLY);
#else
    return open(path, O_RDONLY);
#endif
}

// Whether descriptor is open on a regular file.
inline bool is_regular_file(int descriptor) {
    struct kaz_stat_buffer status;
    return kaz_fstat(descriptor, &status) == 0 && (status.st_mode & KAZ_FILE_TYPE_MASK) == KAZ_REGULAR_FILE;
}

// What names one file on its disk, whatever path, link or descriptor leads
// to it: the device and inode on POSIX systems; on Windows, which gives
// files no inode number, the volume serial number and file index (so that
// names differing only in case are one file).
struct file_identity {
    bool known = false;       // false: no file (a pipe, a console, nothing)
    unsigned long long volume = 0;
    unsigned long long index = 0;
};

inline bool same_identity(const file_identity& a, const file_identity& b) {
    return a.known && b.known && a.volume == b.volume && a.index == b.index;
}

#ifdef _WIN32
inline file_identity identity_of_handle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information;
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &information)) return file_identity{};
    return file_identity{true, information.dwVolumeSerialNumber,
                         (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}
#else
inline file_identity identity_of_status(const struct stat& status) {
    return file_identity{true, static_cast<unsigned long long>(status.st_dev),
                         static_cast<unsigned long long>(status.st_ino)};
}
#endif

// The file a descriptor is open on.
inline file_identity identity_of_descriptor(int descriptor) {
#ifdef _WIN32
    // Pipes and consoles have no file index: they name no file.
    if (!is_regular_file(descriptor)) return file_identity{};
    return identity_of_handle(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)));
#else
    struct stat status;
    return fstat(descriptor, &status) == 0 ? identity_of_status(status) : file_identity{};
#endif
}

// Whether two descriptors are open on the same file.
inline bool same_file(int first, int second) {
#ifdef _WIN32
    // One handle is one file, a console too.
    HANDLE a = reinterpret_cast<HANDLE>(_get_osfhandle(first));
    if (a != INVALID_HANDLE_VALUE && a == reinterpret_cast<HANDLE>(_get_osfhandle(second))) return true;
#endif
    return same_identity(identity_of_descriptor(first), identity_of_descriptor(second));
}

}  // namespace kaz

#endif
