// Where the kernel's reports are not used (Windows, for now): the watched
// files are looked at kPollSeconds apart.
#include "studio/file_watcher.h"

namespace {

int noReports() { return -1; }
int noWatch(int, const char*) { return -1; }

}  // namespace

WatchCalls kernelWatchCalls() { return {noReports, noWatch}; }

FileWatcher::FileWatcher(WatchCalls calls) : calls_(calls) {}

FileWatcher::~FileWatcher() = default;

void FileWatcher::watchFolderOf(const std::string&) { pending_ = true; }

void FileWatcher::watchFolder(const std::string&) { pending_ = true; }

bool FileWatcher::possiblyChanged(double nowSeconds) {
    const bool look = pending_ || nowSeconds - lastLook_ >= kPollSeconds;
    pending_ = false;
    if (look) lastLook_ = nowSeconds;
    return look;
}
