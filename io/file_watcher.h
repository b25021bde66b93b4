// When to look at the watched files again. The system reports every entry
// made, replaced, removed or written in a watched folder (folders, not files:
// editors save by writing a new file and renaming it over the old one), so a
// save is seen at the next frame. Where the system can't report (no
// notifications, a folder that can't be watched), the files are looked at a
// few times a second as before. The file stamps stay the judges of what
// changed; this only says when asking them is worth it.
//
// The reports come from inotify on Linux (file_watcher_inotify.cpp) and from
// ReadDirectoryChangesW on Windows (file_watcher_windows.cpp); the timing
// around them is the same on both (file_watcher.cpp).
#pragma once

#include <string>
#include <vector>

enum class WatchDrain {
    Quiet,     // nothing arrived
    Reported,  // something changed in a watched folder (or its watch ended)
    Broken,    // the source of reports failed: nothing more will come from it
};

// The system calls the watcher makes, replaceable so that tests can make
// them fail. `why` gets the system's words when a call fails.
struct WatchCalls {
    // A source of reports that never blocks, or nullptr.
    void* (*open)(std::string& why);
    // Starts reporting changes in a folder (not in the folders inside it): a
    // watch id of 0 or more, or -1.
    int (*addFolder)(void* reports, const char* folder, std::string& why);
    // Takes what arrived since the last call without waiting. The ids of
    // watches that ended (their folder removed or moved away) are added to
    // `lost`; they report nothing more.
    WatchDrain (*drain)(void* reports, std::vector<int>& lost, std::string& why);
    void (*close)(void* reports);
};
// The real ones of the system the program was built for.
WatchCalls systemWatchCalls();

class FileWatcher {
public:
    // Without the system's reports: this often.
    static constexpr double kPollSeconds = 0.25;
    // With them, still this often: file systems that report nothing (network
    // and shared folders of virtual machines) then still reload, late.
    static constexpr double kSafetySeconds = 2.0;

    explicit FileWatcher(WatchCalls calls = systemWatchCalls());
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

    // The system's reports are not (or not for every folder) in use.
    bool polling() const { return reports_ == nullptr || unwatched_ > 0; }

    // What a person should hear of since the last clearNotices() (no
    // reports, a folder that can't be watched, reports that failed), oldest
    // first, each a line without its end. The program says them with its own
    // prefix.
    const std::vector<std::string>& notices() const { return notices_; }
    void clearNotices() { notices_.clear(); }

private:
    struct Folder {
        std::string path;
        int watchId = -1;  // -1: not watched (yet, or any more)
    };

    bool drainReports();
    void addWatch(Folder& folder);
    void retryUnwatched();

    WatchCalls calls_;
    void* reports_ = nullptr;
    std::vector<Folder> folders_;
    std::vector<int> lost_;  // kept between asks: no allocation once grown
    std::vector<std::string> notices_;
    int unwatched_ = 0;
    bool pending_ = true;  // the first ask looks: nothing was watched before
    double lastLook_ = 0.0;
};
