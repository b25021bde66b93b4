// What the studio remembers of a watched file to notice a save: its
// modification time to the nanosecond (100 ns on Windows) and its size. Two
// saves within one second still differ.
#pragma once

#include <cstdint>
#include <string>

struct FileStamp {
    std::string path;
    int64_t modifiedNs = -1;  // since 1970-01-01 UTC; -1 when the file can't be examined
    int64_t size = -1;
};

// The file as it is now.
FileStamp stampFile(const std::string& path);

// The file as it is now, or, when its modification time in whole seconds is
// no longer `recordedSeconds` (the time read when it was last assembled), a
// stamp that matches no file: it changed in between, and the next look must
// see a change.
FileStamp stampSince(const std::string& path, int64_t recordedSeconds);

inline bool sameStamp(const FileStamp& a, const FileStamp& b) {
    return a.modifiedNs == b.modifiedNs && a.size == b.size;
}

// Nanoseconds since 1970-01-01 UTC now, on the clock file times use.
int64_t wallClockNs();
