// A file written whole under a temporary name beside its final one, then
// renamed over it: a reader sees the old file or the new one, never half of
// it, and a leftover is plainly unfinished. The temporary file is created
// afresh (never one already there), so two writers of one path, in one
// process or several, never write into each other's.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// The name a file is written under until complete: `.<name>.part-<pid>` in
// the same folder (the rename stays on one file system), `-<n>` added for
// the n-th try when that name is taken.
std::string temporaryPathFor(const std::string& finalPath, long processId, int attempt = 0);

class PendingFile {
public:
    PendingFile() = default;
    ~PendingFile();  // abandons an unfinished file
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Creates the temporary file for `finalPath`, open for binary writing.
    // False with `why` (the system's words) when it can't be made.
    bool create(const std::string& finalPath, std::string& why);

    // Open while the caller writes through it; null once closed.
    FILE* file() const { return file_; }
    const std::string& temporaryPath() const { return temporaryPath_; }

    // Closes the stream, for a writer that writes by the path instead (the
    // file stays and is still renamed or removed). False when the last
    // writes fail.
    bool close(std::string& why);

    // Closes the stream and renames the file over the final path. False with
    // `why`, the temporary file removed, when either fails.
    bool commit(std::string& why);

    // Closes and removes the temporary file, if any.
    void abandon();

private:
    FILE* file_ = nullptr;
    std::string finalPath_;
    std::string temporaryPath_;
};

// Replaces a file's contents whole, as a PendingFile: a reader sees the old
// file or the new one, never half of it. False, leaving no temporary file,
// with `error` naming the path and saying what failed.
bool replaceFileContents(const std::string& path, const void* bytes, size_t size, std::string& error);
