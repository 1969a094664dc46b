#include "engine/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "stream/system.h"

#ifdef _WIN32
#include <direct.h>
#include <process.h>
#else
#include <climits>
#include <unistd.h>
#endif

namespace kaz {

namespace {

#ifdef _WIN32
// A path of the command line, in the system's code page, as UTF-16.
std::wstring wide(const std::string& path) {
    int size = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    std::wstring text(size > 0 ? static_cast<std::size_t>(size) : 1, L'\0');
    if (size > 0) MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &text[0], size);
    text.resize(text.empty() ? 0 : text.size() - 1);
    return text;
}

#endif

}  // namespace

file_identity identity_of_path(const std::string& path) {
#ifdef _WIN32
    HANDLE handle = CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return file_identity{};
    file_identity identity = identity_of_handle(handle);
    CloseHandle(handle);
    return identity;
#else
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? identity_of_status(status) : file_identity{};
#endif
}

file_stamp stamp_of(int descriptor) {
    file_stamp stamp;
#ifdef _WIN32
    struct _stat64 status;
    if (_fstat64(descriptor, &status) != 0) return stamp;
    stamp.seconds = static_cast<long long>(status.st_mtime);
#else
    struct stat status;
    if (fstat(descriptor, &status) != 0) return stamp;
    stamp.seconds = static_cast<long long>(status.st_mtim.tv_sec);
    stamp.nanoseconds = static_cast<long long>(status.st_mtim.tv_nsec);
#endif
    stamp.known = true;
    stamp.size = static_cast<long long>(status.st_size);
    return stamp;
}

long long position_of(int descriptor) {
#ifdef _WIN32
    return _lseeki64(descriptor, 0, SEEK_CUR);
#else
    return static_cast<long long>(lseek(descriptor, 0, SEEK_CUR));
#endif
}

bool cut_file(int descriptor, long long size) {
#ifdef _WIN32
    errno_t failed = _chsize_s(descriptor, size);
    if (failed != 0) errno = failed;
    return failed == 0;
#else
    return ftruncate(descriptor, static_cast<off_t>(size)) == 0;
#endif
}

bool move_to(int descriptor, long long position) {
#ifdef _WIN32
    return _lseeki64(descriptor, position, SEEK_SET) == position;
#else
    return lseek(descriptor, static_cast<off_t>(position), SEEK_SET) == static_cast<off_t>(position);
#endif
}

std::string scratch_folder() {
#ifdef _WIN32
    return "the temporary folder (TMP)";
#else
    const char* folder = std::getenv("TMPDIR");
    if (folder != nullptr && *folder != '\0') return std::string("TMPDIR ") + folder;
    return "/tmp";
#endif
}

int make_scratch_file() {
#ifdef _WIN32
    wchar_t folder[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH) {
        errno = ENOENT;
        return -1;
    }
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        wchar_t name[MAX_PATH + 64];
        _snwprintf(name, sizeof name / sizeof name[0], L"%lskazpdf-%lu-%u.tmp", folder,
                   static_cast<unsigned long>(GetCurrentProcessId()), attempt);
        int descriptor = _wopen(name, _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_TEMPORARY, _S_IREAD | _S_IWRITE);
        if (descriptor >= 0 || errno != EEXIST) return descriptor;
    }
    return -1;
#else
    const char* folder = std::getenv("TMPDIR");
    std::string name = folder != nullptr && *folder != '\0' ? folder : "/tmp";
    name += "/kazpdf-XXXXXX";
    std::vector<char> path(name.begin(), name.end());
    path.push_back('\0');
    int descriptor = mkstemp(path.data());
    if (descriptor >= 0) unlink(path.data());
    return descriptor;
#endif
}

// ---- The output ----

namespace {

// The temporary files to remove should a signal end the process, one for
// each job that is writing one, in fixed buffers that a signal handler can
// read.  A slot is taken with an atomic flag, so that jobs side by side
// each have their own.
constexpr int PENDING_SLOTS = 256;
constexpr std::size_t PENDING_PATH = 4096;
struct pending_temporary {
    std::atomic_flag taken = ATOMIC_FLAG_INIT;
    volatile std::sig_atomic_t ready = 0;  // the path is whole
    char path[PENDING_PATH];
#ifdef _WIN32
    wchar_t wide_path[PENDING_PATH];
    HANDLE handle = INVALID_HANDLE_VALUE;  // closed before the file is
                                           // removed: Windows removes no
                                           // open file
#endif
};
pending_temporary pending[PENDING_SLOTS];
std::atomic_flag handlers_installed = ATOMIC_FLAG_INIT;

// A door's request to stop (stop_on_signals), and the pipe that wakes it.
volatile std::sig_atomic_t stop_requested = 0;
volatile std::sig_atomic_t stopping_on_signals = 0;
int stop_pipe[2] = {-1, -1};

#ifdef _WIN32
BOOL WINAPI on_stop_event(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    stop_requested = 1;
    return TRUE;
}

BOOL WINAPI on_console_event(DWORD) {
    for (pending_temporary& slot : pending) {
        if (!slot.ready) continue;
        if (slot.handle != INVALID_HANDLE_VALUE) CloseHandle(slot.handle);
        DeleteFileW(slot.wide_path);
    }
    ExitProcess(1);
    return TRUE;
}

void install_handlers() {
    if (handlers_installed.test_and_set()) return;
    SetConsoleCtrlHandler(on_console_event, TRUE);
    // The last handler added is asked first: a door's stop comes before
    // the end of the process.
    if (stopping_on_signals) {
        SetConsoleCtrlHandler(on_stop_event, FALSE);
        SetConsoleCtrlHandler(on_stop_event, TRUE);
    }
}
#else
// The signals that end the process and so must take the temporary files
// with them, unless the caller ignores them: then they stay ignored (a
// run under nohup, or in the background of a shell without job control).
constexpr int FATAL_SIGNALS[] = {SIGALRM, SIGHUP,  SIGINT,    SIGPIPE, SIGQUIT, SIGTERM,
                                 SIGPROF, SIGVTALRM, SIGXCPU, SIGXFSZ};

void on_signal(int number) {
    for (pending_temporary& slot : pending) {
        if (slot.ready) unlink(slot.path);
    }
    // Ends the process as the signal would have: its default action, which
    // takes effect once the handler returns and the signal is unblocked.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr);
    raise(number);
}

void install_handlers() {
    if (handlers_installed.test_and_set()) return;
    sigset_t caught;
    sigemptyset(&caught);
    for (int number : FATAL_SIGNALS) {
        struct sigaction old {};
        if (sigaction(number, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) sigaddset(&caught, number);
    }
    struct sigaction action {};
    action.sa_handler = on_signal;
    action.sa_mask = caught;
    action.sa_flags = 0;
    for (int number : FATAL_SIGNALS) {
        if (stopping_on_signals && (number == SIGINT || number == SIGTERM || number == SIGHUP)) continue;
        if (sigismember(&caught, number)) sigaction(number, &action, nullptr);
    }
}

void on_stop_signal(int) {
    int saved = errno;
    stop_requested = 1;
    if (stop_pipe[1] >= 0) {
        char byte = 0;
        ssize_t ignored = write(stop_pipe[1], &byte, 1);
        (void)ignored;
    }
    errno = saved;
}
#endif

}  // namespace

bool stop_on_signals() {
#ifdef _WIN32
    stopping_on_signals = 1;
    SetConsoleCtrlHandler(on_stop_event, TRUE);
    return true;
#else
    if (pipe(stop_pipe) != 0) return false;
    for (int end : stop_pipe) {
        fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
        fcntl(end, F_SETFD, FD_CLOEXEC);
    }
    stopping_on_signals = 1;
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    // Calls that a signal interrupts go on; a door waits in poll, which
    // the pipe wakes.
    action.sa_flags = SA_RESTART;
    for (int number : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        if (sigaction(number, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) sigaction(number, &action, nullptr);
    }
    return true;
#endif
}

bool stop_asked() { return stop_requested != 0; }

int stop_wake_descriptor() { return stop_pipe[0]; }

namespace {

void watch_for_signals(output_target& target) {
    target.watch_slot = -1;
    if (target.temporary.size() >= PENDING_PATH) return;
    install_handlers();
    for (int index = 0; index < PENDING_SLOTS; ++index) {
        pending_temporary& slot = pending[index];
        if (slot.taken.test_and_set()) continue;
        std::memcpy(slot.path, target.temporary.c_str(), target.temporary.size() + 1);
#ifdef _WIN32
        std::wstring name = wide(target.temporary);
        if (name.size() >= PENDING_PATH) {
            slot.taken.clear();
            return;
        }
        std::memcpy(slot.wide_path, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
        slot.handle = reinterpret_cast<HANDLE>(_get_osfhandle(target.descriptor));
#endif
        slot.ready = 1;
        target.watch_slot = index;
        return;
    }
}

void stop_watching(output_target& target) {
    if (target.watch_slot < 0) return;
    pending_temporary& slot = pending[target.watch_slot];
    slot.ready = 0;
#ifdef _WIN32
    slot.handle = INVALID_HANDLE_VALUE;
#endif
    slot.taken.clear();
    target.watch_slot = -1;
}

}  // namespace

namespace {

#ifdef _WIN32
// An error number for a Windows error: the nearest there is, so that the
// message says what happened.
int error_number_of(DWORD error) {
    switch (error) {
        case ERROR_ACCESS_DENIED: return EACCES;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return EBUSY;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return ENOENT;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_WRITE_PROTECT: return EROFS;
        case ERROR_NOT_SAME_DEVICE: return EXDEV;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        default: return EIO;
    }
}
#endif

}  // namespace

int make_directory(const std::string& path) {
#ifdef _WIN32
    if (_mkdir(path.c_str()) == 0 || errno == EEXIST) return 0;
#else
    if (mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) return 0;
#endif
    return errno;
}

int sync_folder(const std::string& folder) {
#ifdef _WIN32
    // MoveFileEx's write-through makes the new name durable.
    (void)folder;
    return 0;
#else
    int descriptor = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0) return 0;
    int failed = fsync(descriptor) != 0 && errno != EINVAL && errno != EROFS ? errno : 0;
    close(descriptor);
    return failed;
#endif
}

std::string folder_of(const std::string& path) {
#ifdef _WIN32
    std::size_t separator = path.find_last_of("/\\:");
#else
    std::size_t separator = path.find_last_of('/');
#endif
    return separator == std::string::npos ? "" : path.substr(0, separator + 1);
}

std::string base_of(const std::string& path) { return path.substr(folder_of(path).size()); }

std::string stem_of(const std::string& path) {
    std::string base = base_of(path);
    std::size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && dot != 0) base.resize(dot);
    return base;
}

std::string as_folder(const std::string& directory) {
    if (directory.empty() || folder_of(directory).size() == directory.size()) return directory;
#ifdef _WIN32
    return directory + '\\';
#else
    return directory + '/';
#endif
}

std::string numbered_name(const std::string& path, unsigned number) {
    std::size_t folder = folder_of(path).size();
    std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot <= folder) dot = path.size();
    return path.substr(0, dot) + '-' + std::to_string(number) + path.substr(dot);
}

namespace {

bool names_something(const std::string& path) {
#ifdef _WIN32
    return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
#else
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
#endif
}

// The most numbers tried for a free name.
constexpr unsigned MOST_NUMBERED_NAMES = 100000;

// Renames from to to, unless to names something: then 0 is returned with
// taken set.  Otherwise 0, or the error number.
int rename_to_free(const std::string& from, const std::string& to, bool& taken) {
    taken = false;
#ifdef _WIN32
    if (MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_WRITE_THROUGH)) return 0;
    DWORD error = GetLastError();
    taken = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
    return taken ? 0 : error_number_of(error);
#else
    // A new name for the file, that fails when the name is taken; a file
    // system without links (some network and foreign ones) is asked
    // first and renamed into.
    if (link(from.c_str(), to.c_str()) == 0) {
        unlink(from.c_str());
        return 0;
    }
    if (errno == EEXIST) {
        taken = true;
        return 0;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != ENOSYS) return errno;
    if (names_something(to)) {
        taken = true;
        return 0;
    }
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
#endif
}

}  // namespace

std::string free_name(const std::string& path) {
    if (!names_something(path)) return path;
    for (unsigned number = 2; number < MOST_NUMBERED_NAMES; ++number) {
        std::string name = numbered_name(path, number);
        if (!names_something(name)) return name;
    }
    return path;
}

int look_at_output(const std::string& path, output_target& target) {
    target = output_target{};
    target.path = path;
    if (path.empty()) {
        target.shown = "standard output";
        return 0;
    }
    target.shown = path;
    target.final_path = path;
#ifdef _WIN32
    DWORD attributes = GetFileAttributesW(wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        target.replaces = true;
        return 0;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EISDIR;
    // Windows replaces no read-only file, and keeps a read-only file from
    // being replaced on purpose.
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        target.read_only = true;
        return EACCES;
    }
    target.identity = identity_of_path(path);
    struct _stat64 status;
    target.replaces = _wstat64(wide(path).c_str(), &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG;
    target.existed = true;
    target.mode = static_cast<unsigned>(status.st_mode);
    return 0;
#else
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        if (errno != ENOENT) return errno;
        // A link that leads nowhere yet is followed to where it leads.
        char resolved[PATH_MAX + 1];
        ssize_t length = readlink(path.c_str(), resolved, PATH_MAX);
        if (length > 0) {
            resolved[length] = '\0';
            target.final_path = resolved[0] == '/' ? resolved : folder_of(path) + resolved;
        }
        target.replaces = true;
        return 0;
    }
    if (S_ISDIR(status.st_mode)) return EISDIR;
    target.identity = identity_of_status(status);
    target.existed = true;
    target.mode = static_cast<unsigned>(status.st_mode & 07777);
    // A device, a pipe, or a path into /dev (such as /dev/stdout, whatever
    // it leads to) is written where it stands.
    target.replaces = S_ISREG(status.st_mode) && path.compare(0, 5, "/dev/") != 0;
    if (target.replaces) {
        // A link is followed, so that the file it leads to is replaced and
        // the link stays.
        char* resolved = realpath(path.c_str(), nullptr);
        if (resolved != nullptr) {
            target.final_path = resolved;
            std::free(resolved);
        }
    }
    return 0;
#endif
}

int open_output(output_target& target) {
    if (target.path.empty()) {
#ifdef _WIN32
        // A text-mode stream would turn every newline of the PDF into CR-LF.
        _setmode(STANDARD_OUTPUT, _O_BINARY);
#endif
        target.descriptor = STANDARD_OUTPUT;
        return 0;
    }
    if (!target.replaces) {
#ifdef _WIN32
        target.descriptor = _open(target.path.c_str(), _O_WRONLY | _O_TRUNC | _O_BINARY);
#else
        target.descriptor = open(target.path.c_str(), O_WRONLY | O_TRUNC);
#endif
        return target.descriptor < 0 ? errno : 0;
    }
    // The temporary file stands beside the one it replaces, so that the
    // rename stays on one file system; its name is the file's own behind a
    // dot, cut short where the folder's names would not hold it.
    std::string folder = folder_of(target.final_path);
    std::string base = base_of(target.final_path);
#ifdef _WIN32
    constexpr std::size_t NAME_LIMIT = 255;
    constexpr std::size_t ADDED = sizeof ".kazpdf-4294967295-999.tmp";
#else
    long limit = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    std::size_t NAME_LIMIT = limit > 0 ? static_cast<std::size_t>(limit) : 255;
    constexpr std::size_t ADDED = sizeof ".kazpdf-XXXXXX";  // and the leading dot
#endif
    if (base.size() + ADDED > NAME_LIMIT) base.resize(NAME_LIMIT > ADDED ? NAME_LIMIT - ADDED : 0);
    std::string stem = folder + "." + base + ".kazpdf-";
#ifdef _WIN32
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, "%lu-%u.tmp", static_cast<unsigned long>(GetCurrentProcessId()), attempt);
        target.temporary = stem + suffix;
        target.descriptor = _wopen(wide(target.temporary).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                                   _S_IREAD | _S_IWRITE);
        if (target.descriptor >= 0 || errno != EEXIST) break;
    }
#else
    std::string pattern = stem + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    target.descriptor = mkstemp(name.data());
    target.temporary = name.data();
#endif
    if (target.descriptor < 0) {
        target.temporary.clear();
        target.in_folder = true;
        return errno;
    }
    watch_for_signals(target);
    return 0;
}

namespace {

// Renames the temporary file to the output's name, or, when that is taken,
// to the first free numbered name after it.
int rename_keeping(output_target& target) {
    std::string wanted = target.final_path;
    for (unsigned number = 2; number <= MOST_NUMBERED_NAMES; ++number) {
        bool taken = false;
        int failed = rename_to_free(target.temporary, target.final_path, taken);
        if (!taken) return failed;
        target.final_path = numbered_name(wanted, number);
    }
    return EEXIST;
}

}  // namespace

int commit_output(output_target& target) {
    if (target.path.empty()) return 0;
    int failed = 0;
    if (!target.replaces) {
        if (kaz_close(target.descriptor) != 0 && errno != EINTR) failed = errno;
        target.descriptor = -1;
        return failed;
    }
#ifdef _WIN32
    if (_commit(target.descriptor) != 0) failed = errno;
    if (kaz_close(target.descriptor) != 0 && failed == 0) failed = errno;
    target.descriptor = -1;
    if (failed == 0 && target.keep_existing) {
        failed = rename_keeping(target);
    } else if (failed == 0 && !MoveFileExW(wide(target.temporary).c_str(), wide(target.final_path).c_str(),
                                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        failed = error_number_of(GetLastError());
    }
#else
    // A new file gets the permissions that the process's umask leaves of
    // read and write for all; an old one keeps its own, but for setting
    // the user or group: the new file is kazpdf's, not a program.
    mode_t mode = static_cast<mode_t>(target.mode) & ~static_cast<mode_t>(S_ISUID | S_ISGID);
    if (!target.existed) {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    if (fchmod(target.descriptor, mode) != 0) failed = errno;
    if (failed == 0 && fsync(target.descriptor) != 0 && errno != EINVAL) failed = errno;
    if (kaz_close(target.descriptor) != 0 && failed == 0 && errno != EINTR) failed = errno;
    target.descriptor = -1;
    if (failed == 0 && target.keep_existing) {
        failed = rename_keeping(target);
    } else if (failed == 0 && rename(target.temporary.c_str(), target.final_path.c_str()) != 0) {
        failed = errno;
    }
    // The new name is on the disk only once its folder is.
    if (failed == 0 && target.sync_folder) target.folder_sync_error = sync_folder(folder_of(target.final_path));
#endif
    if (failed != 0) {
        abandon_output(target);
        return failed;
    }
    stop_watching(target);
    return 0;
}

void abandon_output(output_target& target) {
    if (target.path.empty()) return;
    if (target.descriptor >= 0) kaz_close(target.descriptor);
    target.descriptor = -1;
    if (target.replaces && !target.temporary.empty()) {
#ifdef _WIN32
        DeleteFileW(wide(target.temporary).c_str());
#else
        unlink(target.temporary.c_str());
#endif
    }
    stop_watching(target);
}

}  // namespace kaz
