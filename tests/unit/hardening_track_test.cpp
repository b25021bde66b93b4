// Track files and the track text form against files a user or a broken
// checkout can produce: special files in a track's place and files far larger
// than any track.
#include "io/regular_file.h"
#include "support/temp_dir.h"
#include "sync/sync_device.h"
#include "sync/track_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The tests compare messages whole, so these texts must match the production wording to the
// letter.
const char kFifoReason[] = "is a FIFO, not a regular file";
const char kDeviceReason[] = "is a character device, not a regular file";
const char kFolderReason[] = "is a directory, not a regular file";

// A file of that size without writing its bytes: all zeros, so a count of 0.
void writeSparse(const std::string& path, off_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A failed ASSERT returns from this helper only; SetUp carries on, but the test body is not
    // run after a fatal failure.
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, size), 0);
    close(fd);
}

// The cast comes before the shift so the value is worked out as an off_t: 1073741824 bytes, 64
// times the track limit.
const off_t kGigabyte = off_t(1) << 30;

// Only the size varies: 16777217 gives "is 16777217 bytes, over the 16777216-byte limit ...". The
// limit and the key count are spelled out, so changing kMaxTrackFileBytes means changing this text
// too.
std::string sizeReason(uint64_t size) {
    return "is " + std::to_string(size) +
           " bytes, over the 16777216-byte limit for a track file (room for 1864134 keys, more than any track needs)";
}

// Global because countingOpen is a plain function with fopen's shape and can carry no state of its
// own; it has to be zeroed before each load that is measured.
int gOpens = 0;
FILE* countingOpen(const char* path, const char* mode) {
    ++gOpens;
    return std::fopen(path, mode);
}

class TrackHardening : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        ASSERT_TRUE(cwd_.ok());
        mkdir("res", 0755);
        mkdir("res/rocket", 0755);
        ASSERT_EQ(mkfifo("pipe", 0644), 0);
        // A link stands in for the device, since making a device node takes privileges. Checks
        // have to follow it to see a character device.
        ASSERT_EQ(symlink("/dev/zero", "zero"), 0);
        ASSERT_EQ(mkdir("folder", 0755), 0);
        writeSparse("huge", kGigabyte);
        // The two sides of the boundary: 16777216 bytes is still accepted, one byte more is
        // refused.
        writeSparse("limit", static_cast<off_t>(kMaxTrackFileBytes));
        writeSparse("over", static_cast<off_t>(kMaxTrackFileBytes) + 1);
        writeFile("small", encodeTrackFile({{0, 1.0f, 0}, {4, 2.0f, 1}}));
        // Opening a FIFO for reading waits until someone opens it for writing, and nobody does
        // here. SIGALRM's default action ends the process.
        alarm(60);  // a blocking open ends the binary instead of hanging it
    }
    void TearDown() override {
        // Cancels the pending alarm, which would otherwise go off in whatever test runs 60 seconds
        // after SetUp.
        alarm(0);
        ASSERT_TRUE(cwd_.restore());
    }

    struct Case {
        const char* file;
        std::string reason;  // "" when the file is read
    };
    // "missing" has no reason because an absent file is not a refusal: the player and the tool
    // deal with it when their open fails.
    const std::vector<Case> cases_ = {
        {"pipe", kFifoReason},
        {"zero", kDeviceReason},
        {"folder", kFolderReason},
        {"huge", sizeReason(uint64_t(kGigabyte))},
        {"over", sizeReason(kMaxTrackFileBytes + 1)},
        {"limit", ""},
        {"small", ""},
        {"missing", ""},
    };

    // Must stay above cwd_, whose initializer uses its path: members are initialized in the order
    // they are declared.
    TempDir dir_;
    WorkingDirectory cwd_{dir_.path()};
};

TEST_F(TrackHardening, RefusalNamesWhatThePathIs) {
    for (const Case& c : cases_) EXPECT_EQ(trackFileRefusal(c.file), c.reason) << c.file;
}

TEST_F(TrackHardening, ThePlayerTakesARefusedFileAsMissingWithOneMessage) {
    auto device = SyncDevice::create("res/rocket/sync");
    ASSERT_NE(device, nullptr);
    device->fileOps.open = countingOpen;
    for (const Case& c : cases_) {
        // Each case is linked into the place where the player looks for that track. The target is
        // absolute because a relative one would be resolved from the link's own folder. For
        // "missing" the link dangles, so opening it fails.
        const std::string path = trackFilePath("res/rocket/sync", c.file);
        std::remove(path.c_str());
        ASSERT_EQ(symlink((dir_.path() + "/" + c.file).c_str(), path.c_str()), 0) << c.file;
        gOpens = 0;
        testing::internal::CaptureStderr();
        SyncTrack* track = device->findOrLoadTrack(c.file);
        // Fetched before the ASSERT below, which could otherwise leave the test with stderr still
        // captured.
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_NE(track, nullptr) << c.file;
        if (c.reason.empty()) {
            EXPECT_EQ(err, "") << c.file;
            // One open is expected for "missing" as well: it is tried, fails and says nothing.
            EXPECT_EQ(gOpens, 1) << c.file;
        } else {
            EXPECT_EQ(err, "[sync] Track file '" + path + "' " + c.reason + "; the track stays empty\n");
            // The refusal has to come before any open, as opening the FIFO is itself what would
            // block.
            EXPECT_EQ(gOpens, 0) << c.file;
            EXPECT_TRUE(track->keys.empty()) << c.file;
        }
    }
    EXPECT_EQ(device->findOrLoadTrack("small")->keys.size(), 2u);
}

TEST_F(TrackHardening, ToolLoadRefusesWhatThePlayerRefuses) {
    for (const Case& c : cases_) {
        std::vector<SyncKey> keys;
        std::string error;
        const bool loaded = loadTrackFile(c.file, keys, error);
        // Cases without a reason are passed over here, because they don't share one outcome:
        // "small" loads and "missing" fails with a text of its own. Both are checked after the
        // loop.
        if (!c.reason.empty()) {
            EXPECT_FALSE(loaded) << c.file;
            EXPECT_EQ(error, c.reason) << c.file;
        }
    }
    std::vector<SyncKey> keys;
    std::string error;
    EXPECT_TRUE(loadTrackFile("small", keys, error)) << error;
    EXPECT_EQ(keys.size(), 2u);
    EXPECT_FALSE(loadTrackFile("missing", keys, error));
    EXPECT_EQ(error, "cannot open: No such file or directory");
}

TEST_F(TrackHardening, ReadingWholeFilesTakesOnlyRegularFilesWithinTheLimit) {
    // The special files and the missing one get the highest possible limit, so size can't be what
    // turns them down.
    struct ReadCase {
        const char* file;
        uint64_t limit;
        FileOpenStatus status;
        std::string why;
    } cases[] = {
        {"pipe", UINT64_MAX, FileOpenStatus::NotRegular, kFifoReason},
        {"zero", UINT64_MAX, FileOpenStatus::NotRegular, kDeviceReason},
        {"folder", UINT64_MAX, FileOpenStatus::NotRegular, kFolderReason},
        {"missing", UINT64_MAX, FileOpenStatus::CannotOpen, "cannot open: No such file or directory"},
        {"over", kMaxTrackFileBytes, FileOpenStatus::TooLarge, "is 16777217 bytes, over the limit of 16777216"},
        {"limit", kMaxTrackFileBytes, FileOpenStatus::Ok, ""},
    };
    for (const ReadCase& c : cases) {
        // Starts out non-empty to show that a failed read clears it: the size must be 0 then, not
        // 3.
        std::string text = "old";
        std::string why;
        EXPECT_EQ(readRegularFile(c.file, c.limit, text, why), c.status) << c.file;
        EXPECT_EQ(why, c.why) << c.file;
        EXPECT_EQ(text.size(), c.status == FileOpenStatus::Ok ? kMaxTrackFileBytes : 0u) << c.file;
    }
}

TEST_F(TrackHardening, TheToolRefusesSpecialFilesForTheTextForm) {
    const std::string tool = std::string(QUILLMOTH_BINARY_DIR) + "/tools/quillmoth_track";
    // The tool is a separate binary that may not have been built, so its absence skips the test
    // instead of failing it.
    if (access(tool.c_str(), X_OK) != 0) GTEST_SKIP() << "tool not built: " << tool;
    struct ToolCase {
        const char* arguments;
        std::string err;
    } cases[] = {
        {"build pipe out.track", std::string("pipe: ") + kFifoReason + "\n"},
        {"build-all zero out sync", std::string("zero: ") + kDeviceReason + "\n"},
        {"dump pipe", std::string("pipe: ") + kFifoReason + "\n"},
        {"eval huge 1", "huge: " + sizeReason(uint64_t(kGigabyte)) + "\n"},
    };
    for (const ToolCase& c : cases) {
        // The timeout only keeps a regression from hanging the suite.
        const std::string command = "timeout -s KILL 60 '" + tool + "' " + c.arguments + " 2>err.txt >out.txt";
        // The child inherits the working directory, so the bare names in the arguments mean the
        // fixture's files. The result is a wait status and has to be unpacked before it is
        // compared.
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << c.arguments;
        // Exactly 1 is the tool's refusal; a shell that can't find or run a command gives 127 or
        // 126, and a run killed by the timeout doesn't give 1 either.
        EXPECT_EQ(WEXITSTATUS(status), 1) << c.arguments;
        EXPECT_EQ(readFile("err.txt"), c.err) << c.arguments;
        EXPECT_EQ(readFile("out.txt"), "") << c.arguments;
    }
}

}  // namespace
