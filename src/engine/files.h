// A job's files: the inputs, what names one file whatever path leads to
// it, scratch files, and the output, which replaces an existing file only
// once the new one is whole.
#ifndef KAZ_ENGINE_FILES_H
#define KAZ_ENGINE_FILES_H

#include <cstdint>
#include <string>

#include "stream/system.h"

namespace kaz {

// Of the file a path names now, links followed (stream/system.h); unknown
// when none.
file_identity identity_of_path(const std::string& path);

// The folder of a path, with its separator ("" for the current folder), and
// the name within it.
std::string folder_of(const std::string& path);
std::string base_of(const std::string& path);
// The name within the folder without its last extension: "run.7.lis" gives
// "run.7", and a name that begins with its only dot (".lis") stays whole.
std::string stem_of(const std::string& path);
// A directory's name as a folder, ending in its separator, for a name to
// follow: "out" gives "out/", "out/" stays.
std::string as_folder(const std::string& directory);

// What tells whether a file changed: its size and the time it was last
// written.
struct file_stamp {
    bool known = false;
    long long size = 0;
    long long seconds = 0;
    long long nanoseconds = 0;
};
file_stamp stamp_of(int descriptor);
inline bool same_stamp(const file_stamp& a, const file_stamp& b) {
    return a.known == b.known && a.size == b.size && a.seconds == b.seconds && a.nanoseconds == b.nanoseconds;
}

// Cuts a file open for writing short at size bytes.  Returns false, with
// errno set, when it cannot.
bool cut_file(int descriptor, long long size);

// Where reading descriptor stands, and sets it there again; -1 and false
// where it cannot be moved.
long long position_of(int descriptor);
bool move_to(int descriptor, long long position);

// A scratch file in the system's temporary folder (TMPDIR, or the Windows
// temporary folder), open for reading and writing in binary, gone from the
// folder at once or when closed.  Returns -1, with errno set, when none can
// be had.
int make_scratch_file();

// Where scratch files go, for messages: "TMPDIR /x", "/tmp", or the
// Windows temporary folder.
std::string scratch_folder();

// The output: standard output, a file written where it stands (one that
// exists and is no regular file: /dev/null, a pipe), or a file replaced
// whole, through a temporary file beside it.
struct output_target {
    std::string path;          // as given; empty for standard output
    std::string shown;         // in messages
    int descriptor = -1;
    bool replaces = false;     // through a temporary file, renamed at the end
    std::string final_path;    // the file replaced, links followed
    std::string temporary;     // the temporary file's path
    bool existed = false;      // the file replaced existed: its permission
    unsigned mode = 0;         // bits are kept
    file_identity identity;    // of the file the path names now, if any
    bool read_only = false;    // Windows: the file is read-only, and is
                               // not replaced
    bool in_folder = false;    // the temporary file could not be made in
                               // the folder
    int folder_sync_error = 0; // the folder could not be synced after the
                               // rename: the new name may not be on disk
    int watch_slot = -1;       // where a signal finds the temporary file
    bool sync_folder = true;   // sync the folder after the rename; a door
                               // that writes many files into one folder
                               // syncs it once, after the last
    bool keep_existing = false;  // the rename replaces no file: a name
                               // taken meanwhile gives the next free one
};

// The name path with a number: NAME-2.EXT for 2 (the number before the
// last extension of the file's name, or at its end).
std::string numbered_name(const std::string& path, unsigned number);

// The first of path, NAME-2.EXT, NAME-3.EXT, ... that names nothing now.
std::string free_name(const std::string& path);

// Makes a folder when it is missing.  Returns 0, or the error number.
int make_directory(const std::string& path);

// Flushes a folder's entries to the disk, so that the names renamed into
// it stay after a crash.  Returns 0, or the error number; a file system
// that cannot sync a folder is no failure.
int sync_folder(const std::string& folder);

// Finds what path names (empty for standard output), before anything is
// opened: its identity, and whether it would be replaced or written where
// it stands.  Returns 0, or the error number of what stops it.
int look_at_output(const std::string& path, output_target& target);

// A door that reads a live stream stops when asked: once it calls
// stop_on_signals, SIGINT, SIGTERM and SIGHUP (those not ignored; on
// Windows, Ctrl-C and Ctrl-Break) end no job: each asks the door to stop,
// and wakes it by a byte on a pipe (stop_wake_descriptor, to poll) where
// the system has them.  Returns false when the pipe cannot be made.
bool stop_on_signals();
bool stop_asked();
int stop_wake_descriptor();  // -1 where there is none

// Opens the output: the temporary file beside the file to replace, the
// file itself, or standard output (in binary).  Returns 0, or the error
// number (in_folder says when the temporary file could not be made).  From
// here until it is committed or abandoned, a signal that ends the process
// (SIGINT, SIGTERM, SIGHUP and the like, unless the caller ignores them;
// Ctrl-C and closing the console on Windows) removes the temporary file
// first.
int open_output(output_target& target);

// Makes the output whole: flushes it to disk, closes it, gives it the
// replaced file's permission bits (but for set-user and set-group) and
// renames it over that file, then syncs the folder.  Returns 0, or the
// error number (the temporary file is then removed, and the old file
// stays).
int commit_output(output_target& target);

// Gives the output up: a temporary file is closed and removed, and the file
// it would have replaced stays as it was.
void abandon_output(output_target& target);

}  // namespace kaz

#endif
