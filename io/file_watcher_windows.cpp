// Windows: the folder reports of io/file_watcher.h from ReadDirectoryChangesW.
// Each folder has its handle and one overlapped read always waiting; a drain
// asks every read whether it completed, without waiting, and starts the
// next. A folder on a file system that can't report (some network shares)
// fails to be added, and the watcher then looks at it on its timer.
#include "io/file_watcher.h"
#include "io/windows_text.h"

#include <windows.h>

#include <memory>

namespace {

// Names made, removed or renamed, writes, sizes and attributes changed.
constexpr DWORD kFolderChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                 FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SIZE |
                                 FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_CREATION;

struct FolderWatch {
    int id = -1;
    std::wstring path;
    HANDLE folder = INVALID_HANDLE_VALUE;
    OVERLAPPED overlapped{};
    // What changed is not read (the stamps judge that), but the system needs
    // room to put it; a burst that overflows it still completes the read.
    alignas(DWORD) char buffer[16384];
};

struct FolderReports {
    std::vector<std::unique_ptr<FolderWatch>> watches;
    int nextId = 0;
};

// A watch follows its folder, not the path: once the folder is removed (it
// waits to be while the watch holds it open) or moved away, its path has no
// folder and the watch ends, letting the removal finish.
bool stillThere(const FolderWatch& watch) {
    FILE_STANDARD_INFO standard{};
    if (GetFileInformationByHandleEx(watch.folder, FileStandardInfo, &standard, sizeof standard) &&
        standard.DeletePending)
        return false;
    const DWORD attributes = GetFileAttributesW(watch.path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool startRead(FolderWatch& watch) {
    watch.overlapped = OVERLAPPED{};
    return ReadDirectoryChangesW(watch.folder, watch.buffer, sizeof watch.buffer, FALSE, kFolderChanges, nullptr,
                                 &watch.overlapped, nullptr) != 0;
}

// Ends a watch whose read may still be pending: cancelled and waited for, so
// that the system writes no more into its buffer once it is freed.
void endWatch(FolderWatch& watch) {
    if (watch.folder == INVALID_HANDLE_VALUE) return;
    CancelIoEx(watch.folder, &watch.overlapped);
    DWORD ignored = 0;
    GetOverlappedResult(watch.folder, &watch.overlapped, &ignored, TRUE);
    CloseHandle(watch.folder);
    watch.folder = INVALID_HANDLE_VALUE;
}

void* openFolderReports(std::string&) { return new FolderReports(); }

int addFolderWatch(void* opaque, const char* folder, std::string& why) {
    FolderReports& reports = *static_cast<FolderReports*>(opaque);
    auto watch = std::make_unique<FolderWatch>();
    watch->path = widen(folder);
    // Sharing everything: the folder can still be renamed or removed.
    watch->folder =
        CreateFileW(watch->path.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (watch->folder == INVALID_HANDLE_VALUE) {
        why = windowsErrorText(GetLastError());
        return -1;
    }
    if (!startRead(*watch)) {
        // Not a folder, or a file system that can't report.
        why = windowsErrorText(GetLastError());
        CloseHandle(watch->folder);
        return -1;
    }
    watch->id = reports.nextId++;
    const int id = watch->id;
    reports.watches.push_back(std::move(watch));
    return id;
}

WatchDrain drainFolderReports(void* opaque, std::vector<int>& lost, std::string&) {
    FolderReports& reports = *static_cast<FolderReports*>(opaque);
    WatchDrain result = WatchDrain::Quiet;
    for (size_t i = 0; i < reports.watches.size();) {
        FolderWatch& watch = *reports.watches[i];
        DWORD bytes = 0;
        bool alive = true;
        if (GetOverlappedResult(watch.folder, &watch.overlapped, &bytes, FALSE)) {
            // Changes (or, with 0 bytes, more than the buffer held).
            result = WatchDrain::Reported;
            alive = stillThere(watch) && startRead(watch);
        } else {
            const DWORD error = GetLastError();
            if (error == ERROR_IO_INCOMPLETE) {
                ++i;
                continue;
            }
            result = WatchDrain::Reported;
            // Too many changes to list: a change all the same.
            alive = error == ERROR_NOTIFY_ENUM_DIR && stillThere(watch) && startRead(watch);
        }
        if (alive) {
            ++i;
            continue;
        }
        // The folder was removed or can't be read any more.
        lost.push_back(watch.id);
        endWatch(watch);
        reports.watches.erase(reports.watches.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return result;
}

void closeFolderReports(void* opaque) {
    FolderReports* reports = static_cast<FolderReports*>(opaque);
    for (auto& watch : reports->watches) endWatch(*watch);
    delete reports;
}

}  // namespace

WatchCalls systemWatchCalls() { return {openFolderReports, addFolderWatch, drainFolderReports, closeFolderReports}; }
