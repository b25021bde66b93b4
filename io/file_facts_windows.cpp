/*
 * Asks Windows for a file's facts through a handle that is open only during the call, joining the
 * 32-bit halves it reports into 64-bit fields.
 */
#include "io/file_facts.h"

#include "io/wide_path.h"

#include <windows.h>

namespace {

// FILETIME counts 100 ns steps since 1601-01-01.
constexpr int64_t kUnixEpochIn100Ns = 116444736000000000LL;

}  // namespace

FileFacts examineFile(const std::string& path) {
    FileFacts facts;
    // Opened for no access at all: enough for the facts, and a folder opens
    // only with backup semantics.
    HANDLE handle = CreateFileW(widePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // The defaults go back with `known` false, so sameFile matches such a path with nothing, not
    // even itself.
    if (handle == INVALID_HANDLE_VALUE) return facts;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(handle, &info)) {
        facts.known = true;
        facts.directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        facts.volume = info.dwVolumeSerialNumber;
        facts.id = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        const int64_t written = (static_cast<int64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                info.ftLastWriteTime.dwLowDateTime;
        // The offset comes off in 100 ns steps, and ten million steps make a second:
        // 116444736010000000 gives 1.
        facts.modifiedSeconds = (written - kUnixEpochIn100Ns) / 10000000;
        facts.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    }
    CloseHandle(handle);
    return facts;
}
