// Reading files that come from outside the program (shader sources, track
// files, the track text form), and writing whole files safely. Only regular
// files are read: a FIFO in a file's place would block the open forever, and
// a device such as /dev/zero (NUL on Windows) would never end; both are
// refused at once with a reason.
//
// Paths are UTF-8 on every system; each system's source converts them at the
// system call (regular_file_posix.cpp, regular_file_windows.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// What a path names, as far as reading it is concerned.
enum class FileKind { Regular, Directory, Fifo, CharDevice, BlockDevice, Socket, Other };

// What one look at a path tells (it follows symbolic links).
struct FileInfo {
    FileKind kind = FileKind::Other;
    uint64_t size = 0;       // bytes, for a regular file
    int64_t modifiedNs = 0;  // last write, nanoseconds since 1970-01-01 UTC
    // The same file has the same pair however its path is spelled; both 0
    // when the system can't tell.
    uint64_t device = 0;
    uint64_t fileId = 0;
};

// False when the path can't be examined (missing, no permission, ...).
bool fileInfo(const std::string& path, FileInfo& info);

// Two looks name one file (same device and id, both known).
inline bool sameFile(const FileInfo& a, const FileInfo& b) {
    return (a.device != 0 || a.fileId != 0) && a.device == b.device && a.fileId == b.fileId;
}

enum class FileOpenStatus {
    Ok,          // open for reading
    CannotOpen,  // missing, no permission, ...
    NotRegular,  // a directory, FIFO, device or socket
    TooLarge,    // a regular file over the caller's limit
};

struct OpenedFile {
    FileOpenStatus status = FileOpenStatus::CannotOpen;
    FILE* file = nullptr;  // binary reading, when status is Ok; the caller closes it
    uint64_t size = 0;     // the file's size when opened
    std::string why;       // for any other status, e.g. "is a FIFO, not a regular file"
};

// Opens a regular file of at most maxBytes for binary reading. The open does
// not block (it is non-blocking until the type is known), and the type and
// size checked are those of the file actually opened.
OpenedFile openRegularFile(const std::string& path, uint64_t maxBytes);

// The verdict on a file just opened, from what its open handle says: Ok with
// its size, NotRegular or TooLarge with the reason. The same rules for each
// system's openRegularFile; `file` is left null.
OpenedFile checkOpenedFile(const FileInfo& info, uint64_t maxBytes);

// The reason for refusing a file of that kind ("is a directory, not a regular
// file"), or "" for a regular file.
std::string notRegularReason(FileKind kind);
// The same for what a path names now; "" when it is a regular file or can't
// be examined.
std::string notRegularReason(const std::string& path);

// The whole regular file as bytes, at most maxBytes of them (a file that grows
// past the limit while read fails too). On failure `why` tells why, as above;
// "read error" when reading fails after the open.
FileOpenStatus readRegularFile(const std::string& path, uint64_t maxBytes, std::string& text, std::string& why);

// Renames `from` to `to`, replacing a file already there in one step. False
// with `why` (the system's words, e.g. "Permission denied") when it can't.
bool renameOver(const std::string& from, const std::string& to, std::string& why);

// Removes a file; false when it can't (or isn't there).
bool removeFile(const std::string& path);

// std::fopen for a UTF-8 path on every system; nullptr with errno set.
FILE* openFile(const char* path, const char* mode);

enum class NewFileStatus { Created, Exists, Failed };

// Creates a file that is not there yet, open for binary writing into `file`;
// Exists when something is already at the path (it is left alone), Failed
// with `why` (the system's words) otherwise.
NewFileStatus createNewFile(const std::string& path, FILE*& file, std::string& why);

// A file's position past 2 GiB on every system: false when the seek fails;
// -1 when the position can't be told.
bool seekFile(FILE* file, int64_t offset, int origin);
int64_t tellFile(FILE* file);
