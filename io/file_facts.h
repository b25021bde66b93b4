// What one look at a path tells about the file there: whether it is a
// folder, its size, its identity (to know one file however its path is spelled) and its
// modification time.
#pragma once

#include <cstdint>
#include <string>

struct FileFacts {
    bool known = false;  // the path could be examined
    bool directory = false;
    uint64_t volume = 0;  // with `id`, the file's identity on this machine
    uint64_t id = 0;
    int64_t modifiedSeconds = -1;  // since 1970-01-01 UTC
    uint64_t size = 0;
};

FileFacts examineFile(const std::string& path);

inline bool sameFile(const FileFacts& a, const FileFacts& b) {
    return a.known && b.known && a.volume == b.volume && a.id == b.id;
}
