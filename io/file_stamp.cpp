/*
 * Takes stamps of files for later comparison; stampSince builds on stampFile and spoils the time
 * when the recorded second no longer fits.
 */
#include "io/file_stamp.h"

#include "io/regular_file.h"

#include <chrono>

namespace {

constexpr int64_t kNsPerSecond = 1000000000;
constexpr int64_t kChangedInBetween = -2;

}  // namespace

FileStamp stampFile(const std::string& path) {
    FileStamp stamp;
    stamp.path = path;
    FileInfo info;
    if (!fileInfo(path, info)) return stamp;
    stamp.modifiedNs = info.modifiedNs;
    stamp.size = static_cast<int64_t>(info.size);
    return stamp;
}

FileStamp stampSince(const std::string& path, int64_t recordedSeconds) {
    FileStamp stamp = stampFile(path);
    // Cut to whole seconds, 5999999999 ns matches a recorded 5. A file that can't be examined
    // gives -1, which matches only a recorded -1.
    const int64_t seconds = stamp.modifiedNs < 0 ? -1 : stamp.modifiedNs / kNsPerSecond;
    if (seconds != recordedSeconds) stamp.modifiedNs = kChangedInBetween;
    return stamp;
}

int64_t wallClockNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}
