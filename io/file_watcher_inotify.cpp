#include "studio/file_watcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Written and closed, renamed in or out, made, removed, touched; and the
// folder itself going away, after which its watch is gone.
constexpr uint32_t kFolderEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_ATTRIB |
                                   IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// The folder watched is no longer at its path, or no longer watched.
constexpr uint32_t kWatchLost = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED;

int openInotify() { return inotify_init1(IN_NONBLOCK | IN_CLOEXEC); }

int addInotifyWatch(int handle, const char* path) { return inotify_add_watch(handle, path, kFolderEvents); }

std::string folderOf(const std::string& filePath) {
    const size_t slash = filePath.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return filePath.substr(0, slash);
}

}  // namespace

WatchCalls kernelWatchCalls() { return {openInotify, addInotifyWatch}; }

FileWatcher::FileWatcher(WatchCalls calls) : calls_(calls) {
    handle_ = calls_.open();
    if (handle_ < 0) {
        std::printf("[studio] no file change reports (%s): files are looked at every %.2f s\n", std::strerror(errno),
                    kPollSeconds);
    }
}

FileWatcher::~FileWatcher() {
    if (handle_ >= 0) close(handle_);
}

void FileWatcher::watchFolderOf(const std::string& filePath) { watchFolder(folderOf(filePath)); }

void FileWatcher::watchFolder(const std::string& folder) {
    for (const Folder& known : folders_) {
        if (known.path == folder) return;
    }
    folders_.push_back({folder, -1});
    ++unwatched_;
    addWatch(folders_.back());
    pending_ = true;
}

void FileWatcher::addWatch(Folder& folder) {
    if (handle_ < 0 || folder.watchId >= 0) return;
    folder.watchId = calls_.addFolder(handle_, folder.path.c_str());
    if (folder.watchId >= 0) {
        --unwatched_;
    } else {
        std::printf("[studio] can't watch %s (%s): files are looked at every %.2f s\n", folder.path.c_str(),
                    std::strerror(errno), kPollSeconds);
    }
}

void FileWatcher::retryUnwatched() {
    if (handle_ < 0) return;
    for (Folder& folder : folders_) {
        if (folder.watchId >= 0) continue;
        // Quietly: the message was printed when the watch was first lost.
        folder.watchId = calls_.addFolder(handle_, folder.path.c_str());
        if (folder.watchId >= 0) --unwatched_;
    }
}

bool FileWatcher::drainReports() {
    bool reported = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = read(handle_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (got <= 0) {
            // The handle broke: nothing more will come through it.
            std::printf("[studio] file change reports failed (%s): files are looked at every %.2f s\n",
                        got < 0 ? std::strerror(errno) : "closed", kPollSeconds);
            close(handle_);
            handle_ = -1;
            return true;
        }
        reported = true;
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            at += static_cast<ssize_t>(sizeof event + event.len);
            if ((event.mask & kWatchLost) == 0) continue;
            for (Folder& folder : folders_) {
                if (folder.watchId != event.wd) continue;
                folder.watchId = -1;
                ++unwatched_;
                std::printf("[studio] %s is no longer watched: files are looked at every %.2f s until it is back\n",
                            folder.path.c_str(), kPollSeconds);
            }
        }
    }
    return reported;
}

bool FileWatcher::possiblyChanged(double nowSeconds) {
    bool look = pending_;
    pending_ = false;
    if (handle_ >= 0 && drainReports()) look = true;
    const double since = nowSeconds - lastLook_;
    if (polling() && since >= kPollSeconds) {
        retryUnwatched();
        look = true;
    }
    if (since >= kSafetySeconds) look = true;
    if (look) lastLook_ = nowSeconds;
    return look;
}
