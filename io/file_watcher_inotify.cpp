// Linux: the folder reports of io/file_watcher.h from inotify.
#include "io/file_watcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

// Written and closed, renamed in or out, made, removed, touched; and the
// folder itself going away, after which its watch is gone.
constexpr uint32_t kFolderEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_ATTRIB |
                                   IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// The folder watched is no longer at its path, or no longer watched.
constexpr uint32_t kWatchLost = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED;

// The inotify descriptor, carried in the opaque pointer as fd + 1 so that
// descriptor 0 is not a null pointer.
int descriptorOf(void* reports) { return static_cast<int>(reinterpret_cast<intptr_t>(reports)) - 1; }

void* openInotify(std::string& why) {
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return nullptr;
    }
    return reinterpret_cast<void*>(static_cast<intptr_t>(fd) + 1);
}

int addInotifyWatch(void* reports, const char* folder, std::string& why) {
    const int id = inotify_add_watch(descriptorOf(reports), folder, kFolderEvents);
    if (id < 0) why = std::strerror(errno);
    return id;
}

WatchDrain drainInotify(void* reports, std::vector<int>& lost, std::string& why) {
    const int fd = descriptorOf(reports);
    WatchDrain result = WatchDrain::Quiet;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (got <= 0) {
            why = got < 0 ? std::strerror(errno) : "closed";
            return WatchDrain::Broken;
        }
        result = WatchDrain::Reported;
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            at += static_cast<ssize_t>(sizeof event + event.len);
            if (event.mask & kWatchLost) lost.push_back(event.wd);
        }
    }
    return result;
}

void closeInotify(void* reports) { close(descriptorOf(reports)); }

}  // namespace

WatchCalls systemWatchCalls() { return {openInotify, addInotifyWatch, drainInotify, closeInotify}; }
