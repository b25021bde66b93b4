/*
 * Pins how syncBasePath turns the path of the track files into a relative one, with forward
 * slashes, as seen from the working directory. Each test builds a small folder tree in a temporary
 * directory, enters it and compares the result with the path expected from there. The working
 * directory is therefore part of the input and has to be set before the call. One test goes on to
 * load a track through the result, and the last one takes the working directory away to see the
 * failure reported.
 */
#include "demo/sync_base_path.h"
#include "support/temp_dir.h"
#include "sync/sync_device.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The base path, or "<failed>" when the conversion reports a failure.
std::string basePathOf(const std::string& syncPath) {
    std::string out;
    return syncBasePath(syncPath, out) ? out : "<failed>";
}

// An empty path fails as well, since it would name no place at all.
void expectRelative(const std::string& path) {
    EXPECT_FALSE(path.empty() || path[0] == '/') << path;
    EXPECT_EQ(path.find('\\'), std::string::npos) << path;
}

TEST(SyncBasePath, FromTheFolderHoldingRes) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    fs::create_directories(dir.path() + "/res");
    WorkingDirectory cwd(dir.path());
    ASSERT_TRUE(cwd.ok());

    std::string out;
    ASSERT_TRUE(syncBasePath("./res/rocket/sync", out));  // res/rocket does not exist yet
    EXPECT_EQ(out, "res/rocket/sync");
    fs::create_directories(dir.path() + "/res/rocket");
    EXPECT_EQ(basePathOf("./res/rocket/sync"), "res/rocket/sync");
    // Dots and a step out and back in are folded away, so different spellings of one place give
    // one result.
    EXPECT_EQ(basePathOf("res/./rocket/../rocket/sync"), "res/rocket/sync");
    EXPECT_EQ(basePathOf("."), ".");
    expectRelative(out);
}

TEST(SyncBasePath, FromASubfolderClimbsOut) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    fs::create_directories(dir.path() + "/res/rocket");
    // Two levels below the shared root, which is where the two steps up in the result come from.
    fs::create_directories(dir.path() + "/work/deeper");
    WorkingDirectory cwd(dir.path() + "/work/deeper");
    ASSERT_TRUE(cwd.ok());
    EXPECT_EQ(basePathOf(dir.path() + "/res/rocket/sync"), "../../res/rocket/sync");
}

TEST(SyncBasePath, WithNothingExistingStaysRelative) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    WorkingDirectory cwd(dir.path());
    ASSERT_TRUE(cwd.ok());
    // Not even res exists here, so the answer has to come from the path's text alone.
    std::string out;
    ASSERT_TRUE(syncBasePath("./res/rocket/sync", out));
    EXPECT_EQ(out, "res/rocket/sync");
    EXPECT_EQ(basePathOf("res/rocket/sync"), "res/rocket/sync");
    expectRelative(out);
}

TEST(SyncBasePath, ResAsALinkStillFindsTheTracks) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    fs::create_directories(dir.path() + "/elsewhere/data/rocket");
    fs::create_directories(dir.path() + "/run");
    std::error_code ec;
    fs::create_directory_symlink(dir.path() + "/elsewhere/data", dir.path() + "/run/res", ec);
    // Making a link can need rights the user lacks, as on Windows; that skips the test instead of
    // failing it.
    if (ec) {
        GTEST_SKIP() << "no symbolic links here: " << ec.message();
    }
    WorkingDirectory cwd(dir.path() + "/run");
    ASSERT_TRUE(cwd.ok());

    std::string base;
    ASSERT_TRUE(syncBasePath("./res/rocket/sync", base));
    // The link is followed to its target, so the path climbs out of run and never mentions res.
    EXPECT_EQ(base, "../elsewhere/data/rocket/sync");
    expectRelative(base);

    // A track written through the link is read by a device made from the base path.
    writeFile(dir.path() + "/run/res/rocket/sync_pingScene.track",
              std::vector<unsigned char>{1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0x40, 0x40, 0});
    // The thirteen bytes just written are a count of 1, row 4, the float 0x40400000, which is 3.0,
    // and interpolation 0, low bytes first.
    const std::unique_ptr<SyncDevice> device = SyncDevice::create(base.c_str());
    ASSERT_NE(device, nullptr);
    const SyncTrack* track = device->findOrLoadTrack("pingScene");
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->keyCount(), 1);
    // Row 0 is before the single key at row 4, and the track gives that key's value there.
    EXPECT_EQ(track->valueAt(0.0), 3.0);
}

TEST(SyncBasePath, AVanishedWorkingDirectoryIsAReportedFailure) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    fs::create_directories(dir.path() + "/gone");
    WorkingDirectory cwd(dir.path() + "/gone");
    ASSERT_TRUE(cwd.ok());
    std::error_code ec;
    fs::remove(dir.path() + "/gone", ec);
    // Windows keeps a process's working directory from being removed.
    if (ec) GTEST_SKIP() << "the working directory can't be removed here: " << ec.message();

    testing::internal::CaptureStderr();
    // Filled beforehand to show that a failure clears the output.
    std::string out = "stale";
    const bool ok = syncBasePath("./res/rocket/sync", out);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ok);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("working directory"), std::string::npos) << err;
    // The message ends its own line, so whatever is printed to stderr next starts on a fresh one.
    EXPECT_EQ(err.back(), '\n');
}

}  // namespace
