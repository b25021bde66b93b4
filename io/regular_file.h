// Reading files that come from outside the program (shader sources, track
// files, the track text form). Only regular files are read: a FIFO in a
// file's place would block the open forever, and a device such as /dev/zero
// would never end; both are refused at once with a reason.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>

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

// What a path names, as the reason for refusing it ("is a directory, not a
// regular file"), or "" when it is a regular file or can't be examined.
std::string notRegularReason(const std::string& path);
// The same for a file type already known from stat's st_mode.
std::string notRegularReason(mode_t mode);

// The whole regular file as bytes, at most maxBytes of them (a file that grows
// past the limit while read fails too). On failure `why` tells why, as above;
// "read error" when reading fails after the open.
FileOpenStatus readRegularFile(const std::string& path, uint64_t maxBytes, std::string& text, std::string& why);

// Replaces a file's contents whole: written to "<path>.tmp", then renamed over
// the path, so a reader sees the old file or the new one, never half of it.
// False, leaving no temporary file, with `error` saying what failed.
bool replaceFileContents(const std::string& path, const void* bytes, size_t size, std::string& error);
