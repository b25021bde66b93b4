// The compiled files of a track set, as the studio rewrites them after an
// edit of the text form.
#include "support/temp_dir.h"
#include "sync/sync_device.h"
#include "sync/track_file.h"
#include "sync/track_set_files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

TEST(TrackSetFiles, PathsAreTheOnesTheSyncDeviceReads) {
    // A NamedTrack is a name, its keys and its line in the text. The colon and the slash matter
    // here: a colon is escaped in the file name, and a slash makes a subfolder.
    const std::vector<NamedTrack> tracks = {{"pingScene", {}, 1}, {"RayMarch:rGlow", {}, 4}, {"a/b", {}, 9}};
    std::vector<std::string> paths;
    std::string error;
    ASSERT_TRUE(trackSetFilePaths(tracks, "res/rocket", "sync", "demo.tracks", paths, error)) << error;
    ASSERT_EQ(paths.size(), 3u);
    // Paths come back in the order of the tracks, which writeTrackSetFiles needs, as it is handed
    // the two lists side by side.
    for (size_t i = 0; i < tracks.size(); ++i) EXPECT_EQ(paths[i], trackFilePath("res/rocket/sync", tracks[i].name));
}

TEST(TrackSetFiles, ANameThatCantMakeItsOwnFileNamesItsLine) {
    // The first bad name becomes sync_x/../../up under the out folder: one step up leaves sync_x,
    // the next leaves out itself. The second, at 300 characters, is longer than common file
    // systems allow for one name.
    const std::vector<NamedTrack> cases[] = {
        {{"a", {}, 1}, {"x/../../up", {}, 3}},
        {{"a", {}, 1}, {std::string(300, 'n'), {}, 2}},
    };
    const char* const errors[] = {"t:3: track name 'x/../../up' would leave the out folder", "t:2: track name 'nnn"};
    for (size_t i = 0; i < 2; ++i) {
        // Starts filled, to show that a failure empties the list instead of leaving old paths in
        // it.
        std::vector<std::string> paths = {"stale"};
        std::string error;
        EXPECT_FALSE(trackSetFilePaths(cases[i], "out", "sync", "t", paths, error));
        EXPECT_EQ(error.rfind(errors[i], 0), 0u) << error;
        EXPECT_TRUE(paths.empty());
    }
}

TEST(TrackSetFiles, WritesEveryTrackAndRemovesOnlyStaleCompiledTracks) {
    TempDir dir;
    const std::string out = dir.path() + "/res/rocket";
    // Left from an earlier build: one track the set still has, one it lost,
    // and files that are no compiled tracks of this prefix.
    writeFile(out + "/sync_kept.track", "old");
    writeFile(out + "/sync_gone.track", "old");
    writeFile(out + "/other_gone.track", "x");
    writeFile(out + "/sync_notes.txt", "x");
    writeFile(out + "/demo.tracks", "x");

    const std::vector<NamedTrack> tracks = {{"kept", {{0, 1.0f, 0}, {8, 2.0f, 1}}, 1}, {"new", {{4, 3.0f, 0}}, 5}};
    std::vector<std::string> paths;
    std::string error;
    // The order matters: the paths are settled first, the files written next, and the same list
    // then tells the removal what to keep.
    ASSERT_TRUE(trackSetFilePaths(tracks, out, "sync", "t", paths, error));
    ASSERT_TRUE(writeTrackSetFiles(tracks, paths, error)) << error;
    ASSERT_TRUE(removeOtherTrackFiles(out, "sync", paths, error)) << error;

    for (size_t i = 0; i < tracks.size(); ++i) {
        std::vector<SyncKey> keys;
        ASSERT_TRUE(loadTrackFile(paths[i], keys, error)) << error;
        ASSERT_EQ(keys.size(), tracks[i].keys.size());
        EXPECT_EQ(keys[0].value, tracks[i].keys[0].value);
    }
    EXPECT_FALSE(fs::exists(out + "/sync_gone.track"));
    EXPECT_TRUE(fs::exists(out + "/other_gone.track"));
    EXPECT_TRUE(fs::exists(out + "/sync_notes.txt"));
    EXPECT_TRUE(fs::exists(out + "/demo.tracks"));
    // The five are sync_kept.track, sync_new.track, other_gone.track, sync_notes.txt and
    // demo.tracks.
    EXPECT_EQ(listFiles(out).size(), 5u) << "no temporary file left";
}

TEST(TrackSetFiles, AFolderThatCantBeMadeIsReported) {
    TempDir dir;
    writeFile(dir.path() + "/blocker", "a file where a folder should be");
    const std::vector<NamedTrack> tracks = {{"a", {{0, 1.0f, 0}}, 1}};
    // The parent of this path is a plain file, so creating the folder must fail, and the error
    // names that folder rather than the track.
    const std::vector<std::string> paths = {dir.path() + "/blocker/sync_a.track"};
    std::string error;
    EXPECT_FALSE(writeTrackSetFiles(tracks, paths, error));
    EXPECT_EQ(error.rfind(dir.path() + "/blocker: cannot create folder: ", 0), 0u) << error;
}

}  // namespace
