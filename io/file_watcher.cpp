// The watcher's timing and its folders, the same on every system; the
// reports themselves come through WatchCalls.
#include "io/file_watcher.h"

#include <cstdio>
#include <string>

namespace {

std::string pollingNote() {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", FileWatcher::kPollSeconds);
    return seconds;
}

// "a/b.txt" gives "a" and a bare "b.txt" gives ".". For "/b.txt" the slash itself is the folder,
// as cutting at position 0 would leave an empty path.
std::string folderOf(const std::string& filePath) {
    const size_t slash = filePath.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return filePath.substr(0, slash);
}

}  // namespace

FileWatcher::FileWatcher(WatchCalls calls) : calls_(calls) {
    std::string why;
    reports_ = calls_.open(why);
    if (reports_ == nullptr) {
        notices_.push_back("no file change reports (" + why + "): files are looked at every " + pollingNote() + " s");
    }
}

FileWatcher::~FileWatcher() {
    if (reports_ != nullptr) calls_.close(reports_);
}

void FileWatcher::watchFolderOf(const std::string& filePath) { watchFolder(folderOf(filePath)); }

void FileWatcher::watchFolder(const std::string& folder) {
    for (const Folder& known : folders_) {
        if (known.path == folder) return;
    }
    folders_.push_back({folder, -1});
    // Counted before the try, and addWatch takes it off again on success, so unwatched_ stays the
    // number of folders without a watch id. polling() rests on that.
    ++unwatched_;
    addWatch(folders_.back());
    pending_ = true;
}

void FileWatcher::addWatch(Folder& folder) {
    if (reports_ == nullptr || folder.watchId >= 0) return;
    std::string why;
    folder.watchId = calls_.addFolder(reports_, folder.path.c_str(), why);
    if (folder.watchId >= 0) {
        --unwatched_;
    } else {
        notices_.push_back("can't watch " + folder.path + " (" + why + "): files are looked at every " + pollingNote() +
                           " s");
    }
}

void FileWatcher::retryUnwatched() {
    if (reports_ == nullptr) return;
    for (Folder& folder : folders_) {
        if (folder.watchId >= 0) continue;
        // Quietly: the message was printed when the watch was first lost.
        std::string why;
        folder.watchId = calls_.addFolder(reports_, folder.path.c_str(), why);
        if (folder.watchId >= 0) --unwatched_;
    }
}

bool FileWatcher::drainReports() {
    lost_.clear();
    std::string why;
    const WatchDrain drained = calls_.drain(reports_, lost_, why);
    if (drained == WatchDrain::Broken) {
        notices_.push_back("file change reports failed (" + why + "): files are looked at every " + pollingNote() +
                           " s");
        // Closed and nulled together, so the destructor doesn't close it a second time. From here
        // polling() stays true, as only the constructor opens reports, and the true returned has
        // the files looked at for whatever the failure hid.
        calls_.close(reports_);
        reports_ = nullptr;
        return true;
    }
    // One id can arrive twice, as inotify may send IN_DELETE_SELF and then IN_IGNORED for a
    // removed folder. The first sets watchId to -1, so the second matches nothing and unwatched_
    // rises once. The inner loop goes on after a match because two spellings of one folder can
    // share an inotify id.
    for (const int id : lost_) {
        for (Folder& folder : folders_) {
            if (folder.watchId != id) continue;
            folder.watchId = -1;
            ++unwatched_;
            notices_.push_back(folder.path + " is no longer watched: files are looked at every " + pollingNote() +
                               " s until it is back");
        }
    }
    return drained == WatchDrain::Reported;
}

bool FileWatcher::possiblyChanged(double nowSeconds) {
    bool look = pending_;
    pending_ = false;
    // Drained even when a look is already due, so that reports don't pile up and ended watches are
    // noticed.
    if (reports_ != nullptr && drainReports()) look = true;
    const double since = nowSeconds - lastLook_;
    if (polling() && since >= kPollSeconds) {
        // Retried before the answer is given: a change made while the folder was unwatched is then
        // covered by the look that follows.
        retryUnwatched();
        look = true;
    }
    if (since >= kSafetySeconds) look = true;
    // A look for whatever reason restarts both intervals. While polling, after a look at 10.0 s,
    // quiet asks at 10.1 and 10.2 answer false and one at 10.3 answers true.
    if (look) lastLook_ = nowSeconds;
    return look;
}
