#include "sync_temp_dir.h"

#include "app/sync_base_path.h"
#include "sync/sync_device.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// The base path, or "<failed>" when the conversion reports a failure.
std::string basePathOf(const std::string& syncPath) {
    std::string out;
    return syncBasePath(syncPath, out) ? out : "<failed>";
}

void expectRelative(const std::string& path) {
    EXPECT_FALSE(path.empty() || path[0] == '/') << path;
    EXPECT_EQ(path.find('\\'), std::string::npos) << path;
}

TEST(SyncBasePath, FromTheFolderHoldingRes) {
    SyncTempDir dir;
    ASSERT_TRUE(dir.ok());
    fs::create_directories(dir.path() / "res");
    SyncWorkingDir cwd(dir.path());

    std::string out;
    ASSERT_TRUE(syncBasePath("./res/rocket/sync", out));  // res/rocket does not exist yet
    EXPECT_EQ(out, "res/rocket/sync");
    fs::create_directories(dir.path() / "res/rocket");
    EXPECT_EQ(basePathOf("./res/rocket/sync"), "res/rocket/sync");
    EXPECT_EQ(basePathOf("res/./rocket/../rocket/sync"), "res/rocket/sync");
    EXPECT_EQ(basePathOf("."), ".");
    expectRelative(out);
}

TEST(SyncBasePath, FromASubfolderClimbsOut) {
    SyncTempDir dir;
    ASSERT_TRUE(dir.ok());
    fs::create_directories(dir.path() / "res/rocket");
    fs::create_directories(dir.path() / "work/deeper");
    SyncWorkingDir cwd(dir.path() / "work/deeper");
    EXPECT_EQ(basePathOf((dir.path() / "res/rocket/sync").string()), "../../res/rocket/sync");
}

TEST(SyncBasePath, WithNothingExistingStaysRelative) {
    SyncTempDir dir;
    ASSERT_TRUE(dir.ok());
    SyncWorkingDir cwd(dir.path());
    std::string out;
    ASSERT_TRUE(syncBasePath("./res/rocket/sync", out));
    EXPECT_EQ(out, "res/rocket/sync");
    EXPECT_EQ(basePathOf("res/rocket/sync"), "res/rocket/sync");
    expectRelative(out);
}

TEST(SyncBasePath, ResAsALinkStillFindsTheTracks) {
    SyncTempDir dir;
    ASSERT_TRUE(dir.ok());
    fs::create_directories(dir.path() / "elsewhere/data/rocket");
    fs::create_directories(dir.path() / "run");
    std::error_code ec;
    fs::create_directory_symlink(dir.path() / "elsewhere/data", dir.path() / "run/res", ec);
    if (ec) {
        GTEST_SKIP() << "no symbolic links here: " << ec.message();
    }
    SyncWorkingDir cwd(dir.path() / "run");

    std::string base;
    ASSERT_TRUE(syncBasePath("./res/rocket/sync", base));
    EXPECT_EQ(base, "../elsewhere/data/rocket/sync");
    expectRelative(base);

    // A track written through the link is read by a device made from the base path.
    dir.write("run/res/rocket/sync_pingScene.track", {1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0x40, 0x40, 0});
    const std::unique_ptr<SyncDevice> device = SyncDevice::create(base.c_str());
    ASSERT_NE(device, nullptr);
    const SyncTrack* track = device->findOrLoadTrack("pingScene");
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->keyCount(), 1);
    EXPECT_EQ(track->valueAt(0.0), 3.0);
}

TEST(SyncBasePath, AVanishedWorkingDirectoryIsAReportedFailure) {
    SyncTempDir dir;
    ASSERT_TRUE(dir.ok());
    fs::create_directories(dir.path() / "gone");
    SyncWorkingDir cwd(dir.path() / "gone");
    fs::remove(dir.path() / "gone");

    testing::internal::CaptureStderr();
    std::string out = "stale";
    const bool ok = syncBasePath("./res/rocket/sync", out);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ok);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("working directory"), std::string::npos) << err;
    EXPECT_EQ(err.back(), '\n');
}

}  // namespace
