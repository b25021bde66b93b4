/*
 * Pins how a SyncDevice reads track files into tracks, down to the bytes. The tests build file
 * images by hand, a count and then nine bytes a key, write them into a temporary directory and ask
 * the device for the track by name. Counting versions of open and close stand in for the device's
 * own file operations, so a test can also see how often files are opened and that they are closed
 * again. Those counters are globals shared by the tests, so the fixture sets them to zero before
 * each one.
 */
#include "support/alloc_counter.h"
#include "support/temp_dir.h"

#include "sync/sync_device.h"
#include "sync/track_file.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// File operations that count what the device does with its files.
int gOpens = 0;
// Kept apart from gOpens, which counts failed tries too: closes should match opens minus failures.
int gOpenFailures = 0;
int gCloses = 0;

FILE* countingOpen(const char* path, const char* mode) {
    ++gOpens;
    // Binary mode matters on Windows, where text mode would alter line ends and could stop early
    // at a byte 0x1A.
    EXPECT_STREQ(mode, "rb");
    FILE* f = std::fopen(path, mode);
    if (f == nullptr) {
        ++gOpenFailures;
    }
    return f;
}

std::vector<size_t> gReadSizes;

size_t recordingRead(void* buffer, size_t size, size_t count, FILE* file) {
    // Notes what was asked for, not what the file could give, so a read reaching past the last key
    // would show.
    gReadSizes.push_back(size * count);
    return std::fread(buffer, size, count, file);
}

int countingClose(FILE* file) {
    ++gCloses;
    return std::fclose(file);
}

// Low byte first whatever the machine: 0x01020304 becomes 04 03 02 01.
void putU32(std::vector<unsigned char>& out, uint32_t u) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<unsigned char>((u >> (8 * i)) & 0xFF));
    }
}

// A track file image with the count written as given, whatever the keys.
std::vector<unsigned char> image(int32_t count, const std::vector<SyncKey>& keys) {
    std::vector<unsigned char> out;
    // The count is not taken from the keys, so a test can claim more keys than follow, or a
    // negative number: -1 is written as four bytes FF.
    putU32(out, static_cast<uint32_t>(count));
    for (const SyncKey& k : keys) {
        uint32_t v;
        // Copies the float's bits unchanged; a cast would turn 1.5 into the integer 1.
        std::memcpy(&v, &k.value, 4);
        putU32(out, static_cast<uint32_t>(k.row));
        putU32(out, v);
        out.push_back(static_cast<unsigned char>(k.interpolation & 0xFF));
    }
    return out;
}

class SyncDeviceFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        // gReadSizes is not reset here; the one test that uses it clears it itself.
        gOpens = gOpenFailures = gCloses = 0;
        cwd_ = std::make_unique<WorkingDirectory>(dir_.path());
        ASSERT_TRUE(cwd_->ok());
        device_ = SyncDevice::create("res/rocket/sync");
        ASSERT_NE(device_, nullptr);
        // Put in place before a track is asked for, so the first open is already counted. Read
        // stays the device's own unless a test replaces it.
        device_->fileOps.open = countingOpen;
        device_->fileOps.close = countingClose;
    }
    void TearDown() override {
        device_.reset();
        cwd_.reset();
    }
    void writeTrack(const std::string& name, const std::vector<unsigned char>& bytes) {
        writeFile(dir_.path() + "/" + trackFilePath("res/rocket/sync", name), bytes);
    }

    TempDir dir_;
    std::unique_ptr<WorkingDirectory> cwd_;
    std::unique_ptr<SyncDevice> device_;
};

// Both values are exact in binary, so they can be compared with plain equality after the trip
// through the file.
const std::vector<SyncKey> kTwoKeys = {{0, 1.5f, 1}, {10, -2.25f, 0}};

TEST_F(SyncDeviceFiles, ReadsTheTwentyTwoByteFileInOrder) {
    const std::vector<unsigned char> bytes = image(2, kTwoKeys);
    // 4 bytes of count and 2 * 9 bytes of keys.
    ASSERT_EQ(bytes.size(), 22u);
    writeTrack("pingScene", bytes);

    const SyncTrack* track = device_->findOrLoadTrack("pingScene");
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->name, "pingScene");
    ASSERT_EQ(track->keyCount(), 2);
    EXPECT_EQ(track->keys[0].row, 0);
    EXPECT_EQ(track->keys[0].value, 1.5f);
    EXPECT_EQ(track->keys[0].interpolation, 1);
    EXPECT_EQ(track->keys[1].row, 10);
    EXPECT_EQ(track->keys[1].value, -2.25f);
    EXPECT_EQ(track->keys[1].interpolation, 0);
    EXPECT_EQ(gOpens, 1);
    EXPECT_EQ(gCloses, 1);
    EXPECT_EQ(device_->trackCount(), 1u);
}

TEST_F(SyncDeviceFiles, ReadsFieldByFieldThroughTheFileOperations) {
    writeTrack("fields", image(2, kTwoKeys));
    gReadSizes.clear();
    device_->fileOps.read = recordingRead;
    ASSERT_EQ(device_->findOrLoadTrack("fields")->keyCount(), 2);
    // The count first, then row, value and interpolation for each of the two keys.
    EXPECT_EQ(gReadSizes, (std::vector<size_t>{4, 4, 4, 1, 4, 4, 1}));  // never past the last key
}

TEST_F(SyncDeviceFiles, ReadsLittleEndianFieldsAndSignedInterpolationBytes) {
    // Row 0x01020304 and value 1.0f (0x3F800000), interpolation byte 0xFF.
    writeTrack("bytes", {1, 0, 0, 0, 0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x80, 0x3F, 0xFF});
    writeTrack("min", image(1, {{-5, 0.0f, -128}}));
    const SyncTrack* track = device_->findOrLoadTrack("bytes");
    ASSERT_EQ(track->keyCount(), 1);
    EXPECT_EQ(track->keys[0].row, 0x01020304);
    EXPECT_EQ(track->keys[0].value, 1.0f);
    // The byte is signed: 0xFF is -1, not 255.
    EXPECT_EQ(track->keys[0].interpolation, -1);
    const SyncTrack* min = device_->findOrLoadTrack("min");
    ASSERT_EQ(min->keyCount(), 1);
    EXPECT_EQ(min->keys[0].row, -5);
    EXPECT_EQ(min->keys[0].interpolation, -128);
}

TEST_F(SyncDeviceFiles, IgnoresBytesAfterTheLastKey) {
    std::vector<unsigned char> bytes = image(1, {{3, 4.0f, 2}});
    // Seven bytes are less than a whole key, but the count of 1 already ends the reading before
    // them.
    bytes.insert(bytes.end(), {9, 9, 9, 9, 9, 9, 9});
    writeTrack("extra", bytes);
    const SyncTrack* track = device_->findOrLoadTrack("extra");
    ASSERT_EQ(track->keyCount(), 1);
    EXPECT_EQ(track->keys[0].row, 3);
}

TEST_F(SyncDeviceFiles, MissingAndEmptyFilesGiveEmptyTracks) {
    writeTrack("zeroBytes", {});
    writeTrack("zeroCount", image(0, {}));
    const SyncTrack* missing = device_->findOrLoadTrack("missing");
    // A track without a file is still a real, empty track, so the caller gets a pointer it can
    // evaluate.
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->keyCount(), 0);
    EXPECT_EQ(gOpenFailures, 1);
    EXPECT_EQ(gCloses, 0);  // nothing opened, nothing to close

    EXPECT_EQ(device_->findOrLoadTrack("zeroBytes")->keyCount(), 0);
    EXPECT_EQ(device_->findOrLoadTrack("zeroCount")->keyCount(), 0);
    EXPECT_EQ(gCloses, 2);
    // The empty ones are remembered too, the one without a file included.
    EXPECT_EQ(device_->trackCount(), 3u);
}

// Damaged files: the track keeps only the whole keys really read, takes no
// memory the file can't back, and the file is closed every time.
TEST_F(SyncDeviceFiles, DamagedFilesKeepOnlyTheWholeKeysRead) {
    // The cases cut this 22-byte image. The first key ends at byte 13, so 8 bytes hold no whole
    // key, 15 stop two bytes into the second row, and 21 lack just the last interpolation byte.
    const std::vector<unsigned char> full = image(2, kTwoKeys);
    struct DamagedCase {
        const char* name;
        std::vector<unsigned char> bytes;
        // The keys expected to survive: a negative count gives none, and a count larger than the
        // file gives those really there.
        int32_t keys;
    };
    const DamagedCase cases[] = {
        {"countCut1", {2}, 0},
        {"countCut3", {2, 0, 0}, 0},
        {"insideFirstKey", std::vector<unsigned char>(full.begin(), full.begin() + 8), 0},
        {"insideSecondRow", std::vector<unsigned char>(full.begin(), full.begin() + 15), 1},
        {"beforeSecondByte", std::vector<unsigned char>(full.begin(), full.begin() + 21), 1},
        {"negativeCount", image(-1, kTwoKeys), 0},
        {"mostNegativeCount", image(INT32_MIN, kTwoKeys), 0},
        {"hugeCount", image(INT32_MAX, kTwoKeys), 2},
        {"largeCount", image(100000000, {{1, 1.0f, 0}}), 1},
    };
    int expectedCloses = 0;
    for (const DamagedCase& c : cases) {
        writeTrack(c.name, c.bytes);
        // Measured around the load alone. Setting memory aside for a claimed 100000000 keys would
        // take at least 900 MB at nine bytes each, far over the limit below.
        const size_t bytesBefore = allocatedBytes();
        const SyncTrack* track = device_->findOrLoadTrack(c.name);
        const size_t bytesTaken = allocatedBytes() - bytesBefore;
        ASSERT_NE(track, nullptr) << c.name;
        EXPECT_EQ(track->keyCount(), c.keys) << c.name;
        EXPECT_EQ(track->keys.size(), static_cast<size_t>(c.keys)) << c.name;
        EXPECT_LT(bytesTaken, 4096u) << c.name;  // path, name, track and a few keys
        EXPECT_EQ(gCloses, ++expectedCloses) << c.name;
        // The track evaluates safely whatever it holds.
        EXPECT_TRUE(track->valueAt(5.0) == track->valueAt(5.0)) << c.name;
    }
    // The track is already loaded, so this returns it without another read. Its first key was
    // complete and is intact, though the file broke off in the second.
    const SyncTrack* cut = device_->findOrLoadTrack("insideSecondRow");
    EXPECT_EQ(cut->keys[0].row, 0);
    EXPECT_EQ(cut->keys[0].value, 1.5f);
}

TEST_F(SyncDeviceFiles, ReadsEachFileOnceAndKeepsTrackAddresses) {
    writeTrack("once", image(1, {{0, 1.0f, 0}}));
    SyncTrack* first = device_->findOrLoadTrack("once");
    ASSERT_NE(first, nullptr);
    writeTrack("once", image(2, kTwoKeys));

    // A hundred more tracks make the device's storage grow; the pointer held in first must stay
    // good through that, because callers keep such pointers.
    for (int i = 0; i < 100; ++i) {
        ASSERT_NE(device_->findOrLoadTrack(("other" + std::to_string(i)).c_str()), nullptr);
    }
    EXPECT_EQ(device_->findOrLoadTrack("once"), first);
    EXPECT_EQ(first->name, "once");
    ASSERT_EQ(first->keyCount(), 1);  // the change on disk has no effect
    EXPECT_EQ(first->keys[0].value, 1.0f);
    // One open for the first track and one failed try for each of the hundred others; asking for
    // the first again opens nothing.
    EXPECT_EQ(gOpens, 101);
    EXPECT_EQ(device_->trackCount(), 101u);

    // Another device reads the new content.
    const std::unique_ptr<SyncDevice> fresh = SyncDevice::create("res/rocket/sync");
    // This device has its own file operations, so its reading isn't in the counters.
    EXPECT_EQ(fresh->findOrLoadTrack("once")->keyCount(), 2);
}

TEST_F(SyncDeviceFiles, NamesAreCaseSensitive) {
    writeTrack("Glow", image(1, {{0, 1.0f, 0}}));
    writeTrack("glow", image(1, {{0, 2.0f, 0}}));
    // Windows' file systems fold case: there the second file is the first.
    if (readFile("res/rocket/sync_Glow.track") == readFile("res/rocket/sync_glow.track"))
        GTEST_SKIP() << "the file system folds case: two names, one file";
    const SyncTrack* upper = device_->findOrLoadTrack("Glow");
    const SyncTrack* lower = device_->findOrLoadTrack("glow");
    ASSERT_NE(upper, lower);
    EXPECT_EQ(upper->valueAt(0.0), 1.0);
    EXPECT_EQ(lower->valueAt(0.0), 2.0);
    EXPECT_EQ(device_->trackCount(), 2u);
}

TEST_F(SyncDeviceFiles, EscapedAndNestedNamesFindTheirFiles) {
    // Both files are named by hand instead of through trackFilePath, so the naming itself is
    // tested: a colon is written as a dash and its hex code 3A, while a slash stays and puts
    // b.track into the folder sync_a.
    writeFile(dir_.path() + "/res/rocket/sync_cam-3Ax.track", image(1, {{0, 7.0f, 0}}));
    writeFile(dir_.path() + "/res/rocket/sync_a/b.track", image(1, {{0, 8.0f, 0}}));
    EXPECT_EQ(device_->findOrLoadTrack("cam:x")->valueAt(0.0), 7.0);
    EXPECT_EQ(device_->findOrLoadTrack("a/b")->valueAt(0.0), 8.0);
    // Without a name there is no track, not even an empty one.
    EXPECT_EQ(device_->findOrLoadTrack(nullptr), nullptr);
}

TEST_F(SyncDeviceFiles, BackslashBaseAndEmptyBaseNameFilesInTheWorkingDirectory) {
    // A backslash is escaped like the colon, as -5C, so the whole base becomes part of one file
    // name and no folders are involved.
    writeFile(dir_.path() + "/res-5Crocket-5Csync_t.track", image(1, {{0, 3.0f, 0}}));
    writeFile(dir_.path() + "/_t.track", image(1, {{0, 4.0f, 0}}));
    // The device is a temporary that lives to the end of the statement, so the track it owns is
    // still there when its value is read.
    EXPECT_EQ(SyncDevice::create("res\\rocket\\sync")->findOrLoadTrack("t")->valueAt(0.0), 3.0);
    EXPECT_EQ(SyncDevice::create("")->findOrLoadTrack("t")->valueAt(0.0), 4.0);
}

}  // namespace
