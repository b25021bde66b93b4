// Windows: the file's last write time (100 ns steps) and size, from its
// UTF-8 path.
#include "studio/file_stamp.h"

#include "io/wide_path.h"

#include <windows.h>

#include <chrono>

namespace {

constexpr int64_t kNsPerSecond = 1000000000;
// Can't equal a time computed by stampFile, since those are multiples of 100.
constexpr int64_t kChangedInBetween = -2;
// FILETIME counts 100 ns steps since 1601-01-01.
constexpr int64_t kUnixEpochIn100Ns = 116444736000000000LL;

}  // namespace

FileStamp stampFile(const std::string& path) {
    FileStamp stamp;
    stamp.path = path;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(widePath(path).c_str(), GetFileExInfoStandard, &data)) return stamp;
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    const int64_t written =
        (static_cast<int64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    // One second past 1970 is 10000000 steps over the epoch, giving 1000000000 ns.
    stamp.modifiedNs = (written - kUnixEpochIn100Ns) * 100;
    stamp.size = (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return stamp;
}

FileStamp stampSince(const std::string& path, int64_t recordedSeconds) {
    FileStamp stamp = stampFile(path);
    // The recorded time has whole seconds only, so 5999999999 ns is cut to 5 and matches a
    // recorded 5.
    const int64_t seconds = stamp.modifiedNs < 0 ? -1 : stamp.modifiedNs / kNsPerSecond;
    if (seconds != recordedSeconds) stamp.modifiedNs = kChangedInBetween;
    return stamp;
}

int64_t wallClockNs() {
    // Counts from 1970 like modifiedNs, so the two can be compared.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}
