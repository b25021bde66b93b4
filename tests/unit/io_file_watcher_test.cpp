// The file watcher against real folders. Linux's reports arrive before the
// writing call returns, so each ask right after a change must say so, and an
// ask with nothing changed must not; time is driven by the test and nothing
// waits on the clock. Windows delivers its reports a moment after the call:
// there an ask may be repeated for a while, and the reports of one change
// settle before the next.
#include "io/file_watcher.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

// One moment: neither a poll nor the safety look is ever due.
constexpr double kNow = 1000.0;

// Whether the watcher reports a change at `now`: at once where reports come
// with the change, within a few seconds where they come after it.
bool reportedSoon(FileWatcher& watcher, double now) {
#ifdef _WIN32
    for (int tries = 0; tries < 500; ++tries) {
        if (watcher.possiblyChanged(now)) return true;
        Sleep(10);
    }
    return false;
#else
    return watcher.possiblyChanged(now);
#endif
}

// Where reports come late, the rest of one change's reports (a write is a
// size and a time) are taken before the test goes on.
void settle(FileWatcher& watcher, double now) {
#ifdef _WIN32
    // Bounded: a watcher that reports forever fails the next check instead.
    for (int quiet = 0, tries = 0; quiet < 20 && tries < 500; ++tries) {
        quiet = watcher.possiblyChanged(now) ? 0 : quiet + 1;
        Sleep(10);
    }
#else
    (void)watcher;
    (void)now;
#endif
}

class IoFileWatcher : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        writeFile(path("res/shader/scene.glsl"), "scene\n");
        writeFile(path("res/shader/lib/util.glsl"), "util\n");
        writeFile(path("res/rocket/demo.tracks"), "tracks\n");
        writeFile(path("res/other/notes.txt"), "notes\n");
        writeFile(path("res/shader/deeper/unread.glsl"), "unread\n");
    }

    std::string path(const std::string& relative) const { return dir_.path() + "/" + relative; }

    // A watcher on the folders of the scene, its include and the tracks,
    // with the first look (always due) already taken.
    void watchProduction(FileWatcher& watcher) {
        watcher.watchFolderOf(path("res/shader/scene.glsl"));
        watcher.watchFolderOf(path("res/shader/lib/util.glsl"));
        watcher.watchFolderOf(path("res/rocket/demo.tracks"));
        ASSERT_FALSE(watcher.polling());
        ASSERT_TRUE(watcher.possiblyChanged(kNow));
        settle(watcher, kNow);
        ASSERT_FALSE(watcher.possiblyChanged(kNow));
    }

private:
    TempDir dir_;
};

// Both times set to now, as `touch` does (Linux reports a change of the
// modification time alone as a write, which the watcher leaves to the close).
void touch(const std::string& file) {
#ifdef _WIN32
    fs::last_write_time(file, fs::file_time_type::clock::now());
#else
    const timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
    utimensat(AT_FDCWD, file.c_str(), times, 0);
#endif
}

// An editor saving by writing a new file and renaming it over the old one.
void renameOver(const std::string& target, const std::string& content) {
    const std::string temp = target + ".saving";
    writeFile(temp, content);
    std::rename(temp.c_str(), target.c_str());
}

TEST_F(IoFileWatcher, EveryKindOfChangeInAWatchedFolderIsReportedAtTheNextAsk) {
    // `before` happens first and its reports are taken, so that only
    // `change` can make the next ask say yes.
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<void()> before = [] {};
    };
    const Case cases[] = {
        {"written in place", [this] { writeFile(path("res/shader/scene.glsl"), "a\n"); }},
        {"renamed over", [this] { renameOver(path("res/shader/scene.glsl"), "b\n"); }},
        {"renamed over by the rename alone",
         [this] { fs::rename(path("res/shader/scene.saving"), path("res/shader/scene.glsl")); },
         [this] { writeFile(path("res/shader/scene.saving"), "c\n"); }},
        {"created", [this] { writeFile(path("res/shader/new.glsl"), "new\n"); }},
        {"removed", [this] { fs::remove(path("res/shader/new.glsl")); }},
        {"touched", [this] { touch(path("res/shader/scene.glsl")); }},
        {"moved away", [this] { fs::rename(path("res/rocket/demo.tracks"), path("res/other/demo.tracks")); }},
        {"moved back in", [this] { fs::rename(path("res/other/demo.tracks"), path("res/rocket/demo.tracks")); }},
        {"include in its own folder", [this] { renameOver(path("res/shader/lib/util.glsl"), "u\n"); }},
        {"tracks saved", [this] { writeFile(path("res/rocket/demo.tracks"), "t\n"); }},
    };
    FileWatcher watcher;
    watchProduction(watcher);
    for (const Case& c : cases) {
        c.before();
        settle(watcher, kNow);
        watcher.possiblyChanged(kNow);
        c.change();
        EXPECT_TRUE(reportedSoon(watcher, kNow)) << c.what;
        settle(watcher, kNow);
        EXPECT_FALSE(watcher.possiblyChanged(kNow)) << c.what << ": reported once";
    }
}

TEST_F(IoFileWatcher, ChangesOutsideTheWatchedFoldersAreNotReported) {
    FileWatcher watcher;
    watchProduction(watcher);
    writeFile(path("res/other/notes.txt"), "changed\n");
    renameOver(path("res/other/notes.txt"), "again\n");
    // A folder inside a watched one is not watched with it.
    writeFile(path("res/shader/deeper/unread.glsl"), "changed\n");
    writeFile(path("res/shader/deeper/more.glsl"), "new\n");
    // Where reports come late, late enough to have come.
    settle(watcher, kNow);
    EXPECT_FALSE(watcher.possiblyChanged(kNow));
}

TEST_F(IoFileWatcher, AFolderWatchedLaterIsLookedAtOnceAndThenReported) {
    FileWatcher watcher;
    watchProduction(watcher);
    watcher.watchFolderOf(path("res/shader/scene.glsl"));  // known already: nothing new
    EXPECT_FALSE(watcher.possiblyChanged(kNow));
    // A rebuild read an include from a folder not watched so far: it may
    // have changed before its watch began.
    watcher.watchFolderOf(path("res/shader/deeper/unread.glsl"));
    EXPECT_TRUE(watcher.possiblyChanged(kNow));
    EXPECT_FALSE(watcher.possiblyChanged(kNow));
    writeFile(path("res/shader/deeper/unread.glsl"), "changed\n");
    EXPECT_TRUE(reportedSoon(watcher, kNow));
}

TEST_F(IoFileWatcher, WithReportsTheFilesAreStillLookedAtEveryFewSeconds) {
    FileWatcher watcher;
    watchProduction(watcher);
    const double safety = FileWatcher::kSafetySeconds;
    EXPECT_FALSE(watcher.possiblyChanged(kNow + FileWatcher::kPollSeconds));
    EXPECT_FALSE(watcher.possiblyChanged(kNow + safety - 0.01));
    EXPECT_TRUE(watcher.possiblyChanged(kNow + safety));
    EXPECT_FALSE(watcher.possiblyChanged(kNow + safety + 1.0));
    // A reported change starts the wait afresh.
    writeFile(path("res/shader/scene.glsl"), "a\n");
    EXPECT_TRUE(reportedSoon(watcher, kNow + safety + 1.5));
    settle(watcher, kNow + safety + 1.5);
    EXPECT_FALSE(watcher.possiblyChanged(kNow + 2.0 * safety + 0.5));
    EXPECT_TRUE(watcher.possiblyChanged(kNow + 2.0 * safety + 1.5));
}

void* failToOpen(std::string& why) {
    why = std::strerror(EMFILE);
    return nullptr;
}
int neverCalled(void*, const char*, std::string&) {
    ADD_FAILURE() << "a folder was watched without reports";
    return -1;
}

TEST_F(IoFileWatcher, WithoutReportsTheFilesAreLookedAtOnATimer) {
    testing::internal::CaptureStdout();
    WatchCalls calls = systemWatchCalls();
    calls.open = failToOpen;
    calls.addFolder = neverCalled;
    FileWatcher watcher(calls);
    watcher.watchFolderOf(path("res/shader/scene.glsl"));
    // The watcher speaks for no program: it prints nothing, the program says
    // its notices.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(watcher.polling());
    ASSERT_EQ(watcher.notices().size(), 1u);
    EXPECT_EQ(watcher.notices()[0],
              std::string("no file change reports (") + std::strerror(EMFILE) + "): files are looked at every 0.25 s");
    watcher.clearNotices();
    EXPECT_TRUE(watcher.notices().empty());

    const double poll = FileWatcher::kPollSeconds;
    EXPECT_TRUE(watcher.possiblyChanged(0.0));
    writeFile(path("res/shader/scene.glsl"), "a\n");
    EXPECT_FALSE(watcher.possiblyChanged(poll * 0.5)) << "nothing reports the write: only the timer";
    EXPECT_TRUE(watcher.possiblyChanged(poll));
    EXPECT_FALSE(watcher.possiblyChanged(poll * 1.5));
    EXPECT_TRUE(watcher.possiblyChanged(poll * 2.0));
}

TEST_F(IoFileWatcher, AFolderThatCantBeWatchedIsPolledUntilItCanBe) {
    FileWatcher watcher;
    watchProduction(watcher);
    watcher.clearNotices();
    watcher.watchFolderOf(path("res/later/file.glsl"));
    EXPECT_TRUE(watcher.polling());
    ASSERT_EQ(watcher.notices().size(), 1u);
    EXPECT_EQ(watcher.notices()[0].rfind("can't watch " + path("res/later") + " (", 0), 0u) << watcher.notices()[0];
    EXPECT_TRUE(watcher.possiblyChanged(kNow));

    const double poll = FileWatcher::kPollSeconds;
    EXPECT_FALSE(watcher.possiblyChanged(kNow + poll * 0.5));
    EXPECT_TRUE(watcher.possiblyChanged(kNow + poll));
    // The folder appears: the next poll watches it, and from then on only
    // reports make a look.
    writeFile(path("res/later/file.glsl"), "here\n");
    EXPECT_TRUE(watcher.possiblyChanged(kNow + poll * 2.0));
    EXPECT_FALSE(watcher.polling());
    EXPECT_FALSE(watcher.possiblyChanged(kNow + poll * 3.0));
    writeFile(path("res/later/file.glsl"), "changed\n");
    EXPECT_TRUE(reportedSoon(watcher, kNow + poll * 3.0));
}

TEST_F(IoFileWatcher, AWatchedFolderRemovedAndMadeAgainIsWatchedAgain) {
#ifdef _WIN32
    // Windows keeps a removed folder while a watch holds it; the watch ends
    // when its folder is delete-pending. Wine keeps such a folder in place
    // and says nothing of the pending removal, so this can't be shown there.
    if (GetModuleHandleA("ntdll.dll") && GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version"))
        GTEST_SKIP() << "wine keeps a removed folder that a handle holds";
#endif
    FileWatcher watcher;
    watchProduction(watcher);
    watcher.clearNotices();
    fs::remove_all(path("res/rocket"));
    EXPECT_TRUE(reportedSoon(watcher, kNow));
    settle(watcher, kNow);
    EXPECT_TRUE(watcher.polling());
    std::string said;
    for (const std::string& notice : watcher.notices()) said += notice + "\n";
    EXPECT_NE(said.find(path("res/rocket") + " is no longer watched"), std::string::npos) << said;

    const double poll = FileWatcher::kPollSeconds;
    writeFile(path("res/rocket/demo.tracks"), "back\n");
    EXPECT_FALSE(watcher.possiblyChanged(kNow + poll * 0.5));
    EXPECT_TRUE(watcher.possiblyChanged(kNow + poll));
    EXPECT_FALSE(watcher.polling());
    writeFile(path("res/rocket/demo.tracks"), "changed\n");
    EXPECT_TRUE(reportedSoon(watcher, kNow + poll));
}

}  // namespace
