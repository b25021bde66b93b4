// The studio's track reload against real files: the text form edited, a
// compiled file replaced on its own, and broken text.
#include "studio/track_reloader.h"
#include "support/temp_dir.h"
#include "sync/sync_device.h"
#include "sync/track_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

// The same three tracks that SetUp writes as compiled files, so the two forms agree before a test
// changes one. Step here is interpolation 0 there, and linear is 1.
const char* const kText =
    "track pingScene\n0 3 step\n64 5 step\n"
    "track Basic:rLevel\n0 0 linear\n32 1 linear\n"
    "track Basic:rGone\n0 7 step\n";

// Runs each test inside its own temporary working directory, so the relative res/rocket paths
// reach files made for that test. The reloader is built over the device and the document, and the
// tests then change files or the document and ask it to look or save.
class StudioTrackReloader : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        cwd_ = std::make_unique<WorkingDirectory>(dir_.path());
        ASSERT_TRUE(cwd_->ok());
        // The files come before the device and the reloader: the device reads a track when it is
        // first asked for, and the reloader must find a finished set to start from.
        writeFile("res/rocket/demo.tracks", kText);
        writeTrack("pingScene", {{0, 3.0f, 0}, {64, 5.0f, 0}});
        writeTrack("Basic:rLevel", {{0, 0.0f, 1}, {32, 1.0f, 1}});
        writeTrack("Basic:rGone", {{0, 7.0f, 0}});
        device_ = SyncDevice::create("res/rocket/sync");
        // These pointers are held across reloads. The tests read new values through them, which
        // works only if keys are replaced inside the existing track objects.
        ping_ = device_->findOrLoadTrack("pingScene");
        level_ = device_->findOrLoadTrack("Basic:rLevel");
        gone_ = device_->findOrLoadTrack("Basic:rGone");
        // Two keys prove the relative base path reached the files just written; a file that isn't
        // found gives an empty track, and the tests would then start from nothing.
        ASSERT_EQ(ping_->keyCount(), 2);
        // Folder and prefix are passed apart here, but together they name the same files as the
        // device's base path res/rocket/sync.
        reloader_ =
            std::make_unique<TrackReloader>(*device_, document_, "res/rocket/demo.tracks", "res/rocket", "sync");
    }
    // Takes things down in reverse order of making, the reloader before the device it was given.
    // cwd_ is still null if SetUp stopped at its first assertion, since TearDown runs even then.
    void TearDown() override {
        reloader_.reset();
        device_.reset();
        if (cwd_) {
            EXPECT_TRUE(cwd_->restore());
        }
    }

    // A failed ASSERT leaves just this helper; the test that called it is marked failed but goes
    // on.
    static void writeTrack(const std::string& name, const std::vector<SyncKey>& keys) {
        std::string error;
        ASSERT_TRUE(writeTrackFile(trackFilePath("res/rocket/sync", name), keys, error)) << error;
    }
    // Reads the file from disk rather than asking the device, so it shows what a player starting
    // now would load. It uses EXPECT because ASSERT needs a function returning void.
    static std::vector<SyncKey> compiled(const std::string& name) {
        std::vector<SyncKey> keys;
        std::string error;
        EXPECT_TRUE(loadTrackFile(trackFilePath("res/rocket/sync", name), keys, error)) << name << ": " << error;
        return keys;
    }
    static void save(const std::string& path, const std::string& text) { saveAsAnEditorDoes(path, text); }

    std::unique_ptr<SyncDevice> device_;
    TrackDocument document_;
    std::unique_ptr<TrackReloader> reloader_;
    SyncTrack* ping_ = nullptr;
    SyncTrack* level_ = nullptr;
    SyncTrack* gone_ = nullptr;

private:
    // Declared before cwd_, so it is destroyed after it: the process has left the folder by the
    // time the folder goes.
    TempDir dir_;
    std::unique_ptr<WorkingDirectory> cwd_;
};

TEST_F(StudioTrackReloader, NothingChangedNothingReloads) {
    testing::internal::CaptureStdout();
    // The files as they stood when the reloader was made are its starting point, so a first look
    // finds no news.
    EXPECT_FALSE(reloader_->look());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(StudioTrackReloader, AnEditedTextFormReplacesKeysInPlaceAndRewritesTheFiles) {
    // One save covers four cases: pingScene gains a key at row 32, Basic:rLevel shrinks to one
    // key, Basic:rGone is dropped and Text:rNew appears.
    save("res/rocket/demo.tracks",
         "track pingScene\n0 3 step\n32 4 step\n64 5 step\n"
         "track Basic:rLevel\n0 0.5 step\n"
         "track Text:rNew\n0 2 step\n");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(reloader_->look());
    const std::string out = testing::internal::GetCapturedStdout();
    // rfind with position 0 matches at the very start or not at all, so this is a prefix check.
    EXPECT_EQ(out.rfind("[studio] tracks reloaded from res/rocket/demo.tracks: 3 tracks", 0), 0u) << out;
    // The first newline is also the last character, so exactly one line was printed.
    EXPECT_EQ(out.find('\n'), out.size() - 1) << "the files it wrote are not read back as changes: " << out;
    EXPECT_EQ(reloader_->lastError(), "");

    // The same objects, so the programs' pointers see the new keys.
    EXPECT_EQ(device_->findOrLoadTrack("pingScene"), ping_);
    // Row 40 lies between the step keys at 32 and 64 and holds 4; the old keys would still give 3
    // there.
    EXPECT_EQ(ping_->valueAt(40.0), 4.0);
    // The old linear ramp from 0 to 1 over 32 rows would give 0.625 at row 20.
    EXPECT_EQ(level_->valueAt(20.0), 0.5);
    EXPECT_EQ(gone_->keyCount(), 0) << "a track taken out of the text drives nothing";

    // The compiled files say the same, for the player.
    EXPECT_EQ(compiled("pingScene").size(), 3u);
    EXPECT_EQ(compiled("Basic:rLevel")[0].value, 0.5f);
    EXPECT_EQ(compiled("Text:rNew")[0].value, 2.0f);
    // Left on disk, this file would give its old 7 to the next device that asks for the track.
    EXPECT_FALSE(fs::exists(trackFilePath("res/rocket/sync", "Basic:rGone")));

    // Its own writes are no outside change.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(reloader_->look());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(StudioTrackReloader, AParseErrorNamesFileAndLineAndKeepsTheKeys) {
    const std::string before = readFile(trackFilePath("res/rocket/sync", "pingScene"));
    // The bad value stands on the third line, which is the 3 expected in the message.
    save("res/rocket/demo.tracks", "track pingScene\n0 3 step\n64 oops step\n");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(reloader_->look());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(reloader_->lastError().rfind("res/rocket/demo.tracks:3: ", 0), 0u) << reloader_->lastError();
    EXPECT_NE(out.find("[studio] res/rocket/demo.tracks:3: "), std::string::npos) << out;
    // Row 100 is past the last key, at row 64, so the track holds that key's 5.
    EXPECT_EQ(ping_->valueAt(100.0), 5.0);
    // The broken text doesn't mention this track at all. Its key staying shows that no part of a
    // text that fails to parse is applied, not even the removals.
    EXPECT_EQ(gone_->keyCount(), 1);
    EXPECT_EQ(readFile(trackFilePath("res/rocket/sync", "pingScene")), before) << "files untouched";

    // Fixed, it loads and the error goes.
    save("res/rocket/demo.tracks", "track pingScene\n0 3 step\n64 6 step\n");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(reloader_->look());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(reloader_->lastError(), "");
    EXPECT_EQ(ping_->valueAt(100.0), 6.0);
}

TEST_F(StudioTrackReloader, ACompiledFileChangedOnItsOwnIsReadAgain) {
    const std::string path = trackFilePath("res/rocket/sync", "Basic:rLevel");
    // The text form is left alone, so the new value can come from nowhere but the compiled file.
    saveAsAnEditorDoes(path, [&] { writeTrack("Basic:rLevel", {{0, 9.0f, 0}}); });
    testing::internal::CaptureStdout();
    EXPECT_TRUE(reloader_->look());
    // The whole output is compared, so a second line about another track or the text form would
    // fail.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[studio] track Basic:rLevel reloaded from " + path + "\n");
    EXPECT_EQ(level_->valueAt(50.0), 9.0);
    EXPECT_EQ(ping_->valueAt(100.0), 5.0) << "the others stay";

    // A damaged file keeps the keys; a removed one leaves none, as the player finds.
    save(path, std::string("\x05\x00\x00\x00", 4));
    testing::internal::CaptureStdout();
    // The four bytes just saved are a count of 5 with no keys behind it. Their length was given
    // outright because a plain C string would end at the first zero byte.
    EXPECT_FALSE(reloader_->look());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(reloader_->lastError().rfind(path + ": ", 0), 0u) << reloader_->lastError();
    EXPECT_EQ(level_->valueAt(50.0), 9.0);
    fs::remove(path);
    testing::internal::CaptureStdout();
    // Removal counts as a change, so look returns true although there is nothing to read.
    EXPECT_TRUE(reloader_->look());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(level_->keyCount(), 0);
}

TEST_F(StudioTrackReloader, TracksAskedForLaterAreWatchedToo) {
    // Asked for after the reloader was made and with no file on disk, so it starts as an empty
    // track.
    SyncTrack* later = device_->findOrLoadTrack("Ayy:rLate");
    EXPECT_EQ(later->keyCount(), 0);
    testing::internal::CaptureStdout();
    // A file that still isn't there is no change; this look comes before the file appears, so the
    // next one has a difference to find.
    EXPECT_FALSE(reloader_->look());
    writeTrack("Ayy:rLate", {{0, 4.0f, 0}});
    EXPECT_TRUE(reloader_->look());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(later->valueAt(1.0), 4.0);
}

TEST_F(StudioTrackReloader, AnEditGoesLiveAndToBothFilesAndIsNotReadBackAsAnOutsideSave) {
    // A KeyChange starts with the row of the key it replaces, here 32; nullopt adds a key instead,
    // below in a track the text doesn't hold yet.
    ASSERT_TRUE(document_.edit("Basic:rLevel", {KeyChange{32, SyncKey{32, 4.0f, 1}}}));
    ASSERT_TRUE(document_.edit("Text:rNew", {KeyChange{std::nullopt, SyncKey{8, 2.0f, 0}}}));
    testing::internal::CaptureStdout();
    EXPECT_TRUE(reloader_->save());
    EXPECT_FALSE(reloader_->look()) << "its own writes are no outside change";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(level_->valueAt(32.0), 4.0) << "live in the tracks the programs hold";
    EXPECT_EQ(readFile("res/rocket/demo.tracks"), document_.text());
    // Index 1 is the edited key at row 32, behind the untouched one at row 0.
    EXPECT_EQ(compiled("Basic:rLevel")[1].value, 4.0f);
    EXPECT_EQ(compiled("Text:rNew")[0].row, 8);
    EXPECT_FALSE(reloader_->unsaved());
}

TEST_F(StudioTrackReloader, AFailedWriteKeepsTheEditLiveAndTheNextLookWritesIt) {
    // The tracks' folder taken away and a file in its place (a drive unplugged,
    // a folder renamed): no write can succeed, even as root.
    const std::vector<std::string> files = listFiles("res/rocket");
    fs::rename("res/rocket", "res/rocket-away");
    writeFile("res/rocket", "not a folder");
    ASSERT_TRUE(document_.edit("pingScene", {KeyChange{64, SyncKey{64, 8.0f, 0}}}));
    testing::internal::CaptureStdout();
    // Save fails as a whole, yet the edit must survive in the document and in the live track for a
    // later try.
    EXPECT_FALSE(reloader_->save());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[studio] cannot create res/rocket/demo.tracks: "), std::string::npos) << out;
    EXPECT_NE(reloader_->lastError().find("res/rocket/demo.tracks"), std::string::npos) << "shown in the overlay";
    EXPECT_TRUE(reloader_->unsaved());
    EXPECT_EQ(ping_->valueAt(100.0), 8.0) << "the edit is live anyway";

    fs::remove("res/rocket");
    fs::rename("res/rocket-away", "res/rocket");
    EXPECT_EQ(readFile("res/rocket/demo.tracks"), kText) << "nothing half-written";
    EXPECT_EQ(listFiles("res/rocket"), files) << "no temporary file left";
    testing::internal::CaptureStdout();
    // No second save is asked for: look itself must notice the unsaved edit and write it. The
    // printed line, not the return value, is what is checked.
    reloader_->look();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("[studio] tracks written to res/rocket/demo.tracks"),
              std::string::npos);
    EXPECT_FALSE(reloader_->unsaved());
    EXPECT_EQ(reloader_->lastError(), "");
    EXPECT_EQ(readFile("res/rocket/demo.tracks"), document_.text());
    EXPECT_EQ(compiled("pingScene")[1].value, 8.0f);
}

TEST_F(StudioTrackReloader, WhileTheTextDoesNotParseNothingIsWrittenOverIt) {
    save("res/rocket/demo.tracks", "track pingScene\n0 3 step\n64 oops step\n");
    testing::internal::CaptureStdout();
    // This look is what tells the reloader that the text on disk is broken; editable and save
    // answer by it afterwards.
    reloader_->look();
    EXPECT_FALSE(reloader_->editable());
    EXPECT_FALSE(reloader_->save());
    testing::internal::GetCapturedStdout();
    // The text comes back byte for byte, so whoever is halfway through typing it loses nothing.
    EXPECT_EQ(readFile("res/rocket/demo.tracks"), "track pingScene\n0 3 step\n64 oops step\n");
}

}  // namespace
