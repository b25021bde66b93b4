// When to look at the watched files again. The kernel reports every entry
// made, replaced, removed or closed after writing in a watched folder
// (folders, not files: editors save by writing a new file and renaming it
// over the old one), so a save is seen at the next frame. Where the kernel
// can't report (no notifications, a folder that can't be watched), the files
// are looked at a few times a second as before. The file stamps stay the
// judges of what changed; this only says when asking them is worth it.
#pragma once

#include <string>
#include <vector>

// The kernel calls the watcher makes, replaceable so that tests can make
// them fail.
struct WatchCalls {
    int (*open)();                                  // a non-blocking notification handle, or -1
    int (*addFolder)(int handle, const char* path); // a watch id, or -1
};
// The real ones: inotify.
WatchCalls kernelWatchCalls();

class FileWatcher {
public:
    // Without the kernel's reports: this often.
    static constexpr double kPollSeconds = 0.25;
    // With them, still this often: file systems that report nothing (network
    // and shared folders of virtual machines) then still reload, late.
    static constexpr double kSafetySeconds = 2.0;

    explicit FileWatcher(WatchCalls calls = kernelWatchCalls());
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    // Watches the folder holding `filePath` ("." for a bare name); a folder
    // already watched costs a string compare. A folder first watched now may
    // hold a change made before: the next ask says so.
    void watchFolderOf(const std::string& filePath);
    void watchFolder(const std::string& folder);

    // Once a frame, with the time in seconds on a steady clock: whether a
    // watched file may have changed since the last ask. True at the first
    // ask, after any report on a watched folder, and when a poll or the
    // safety look is due. One read that finds nothing when idle.
    bool possiblyChanged(double nowSeconds);

    // The kernel's reports are not (or not for every folder) in use.
    bool polling() const { return handle_ < 0 || unwatched_ > 0; }

private:
    struct Folder {
        std::string path;
        int watchId = -1;  // -1: not watched (yet, or any more)
    };

    bool drainReports();
    void addWatch(Folder& folder);
    void retryUnwatched();

    WatchCalls calls_;
    int handle_ = -1;
    std::vector<Folder> folders_;
    int unwatched_ = 0;
    bool pending_ = true;  // the first ask looks: nothing was watched before
    double lastLook_ = 0.0;
};
