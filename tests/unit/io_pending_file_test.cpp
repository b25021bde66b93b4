// The one atomic write: a file is made under a fresh temporary name beside its
// final one and renamed over it only when complete; on every system.
#include "io/pending_file.h"
#include "io/process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Binary, so that Windows doesn't translate line ends. A file that can't be opened reads as "",
// the same as an empty one.
std::string contentsOf(const std::string& utf8) {
    std::ifstream in(fs::u8path(utf8), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces what the file held, and the stream's destructor flushes and closes it, so the text is
// there for other readers on return. It makes no folders.
void put(const std::string& utf8, const std::string& text) {
    std::ofstream out(fs::u8path(utf8), std::ios::binary);
    out << text;
}

// Counts direct entries only, without going into subfolders. Names starting with a dot count too,
// so a leftover temporary file shows up.
size_t entriesIn(const std::string& folder) {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(fs::u8path(folder))) ++count;
    return count;
}

}  // namespace

TEST(IoPendingFile, TemporaryNameIsHiddenBesideTheFinalOne) {
    // The folder stays and the name becomes "." + name + ".part-" + process. A further "-attempt"
    // is added only when the attempt isn't 0: process 7 with attempt 2 ends in ".part-7-2".
    const struct {
        const char* path;
        long process;
        int attempt;
        const char* temporary;
    } cases[] = {
        {"out/quillmoth.mp4", 123, 0, "out/.quillmoth.mp4.part-123"},
        {"/a/b/c.mkv", 7, 0, "/a/b/.c.mkv.part-7"},
        {"c.mkv", 7, 0, ".c.mkv.part-7"},
        {"out/sheet.png", 7, 2, "out/.sheet.png.part-7-2"},
    };
    for (const auto& c : cases) EXPECT_EQ(temporaryPathFor(c.path, c.process, c.attempt), c.temporary) << c.path;
}

TEST(IoPendingFile, ReplacesTheFileOnlyWhenCommitted) {
    // Declared before the PendingFile, so it is destroyed after it and the folder outlives the
    // file inside it.
    TempDir dir;
    const std::string target = dir.path() + "/p\xC3\xA4ivi.png";
    put(target, "old");
    PendingFile file;
    std::string why;
    ASSERT_TRUE(file.create(target, why)) << why;
    EXPECT_EQ(file.temporaryPath(), temporaryPathFor(target, processId()));
    ASSERT_NE(file.file(), nullptr);
    std::fputs("new", file.file());
    // Pushes the new bytes out of the stream's buffer; without this, the old contents below could
    // merely mean that nothing had been written yet.
    std::fflush(file.file());
    EXPECT_EQ(contentsOf(target), "old") << "unfinished: the old file stands";
    ASSERT_TRUE(file.commit(why)) << why;
    EXPECT_EQ(contentsOf(target), "new");
    EXPECT_EQ(entriesIn(dir.path()), 1u) << "no temporary file left";
}

TEST(IoPendingFile, AbandonedLeavesNothingAndTheOldFile) {
    TempDir dir;
    const std::string target = dir.path() + "/video.mp4";
    put(target, "old");
    {
        // The inner scope ends without a commit, so the destructor alone has to clean up.
        PendingFile file;
        std::string why;
        ASSERT_TRUE(file.create(target, why)) << why;
        std::fputs("half", file.file());
    }  // gone unfinished
    EXPECT_EQ(contentsOf(target), "old");
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST(IoPendingFile, NeverWritesIntoAFileAlreadyThere) {
    // A leftover of an earlier run with this process id, and a second writer
    // of the same path in this process: each keeps its own file.
    TempDir dir;
    const std::string target = dir.path() + "/frame.png";
    // This is the name a first attempt would take, so both writers below are forced on to later
    // ones.
    const std::string leftover = temporaryPathFor(target, processId());
    put(leftover, "someone else's");
    PendingFile first, second;
    std::string why;
    ASSERT_TRUE(first.create(target, why)) << why;
    ASSERT_TRUE(second.create(target, why)) << why;
    EXPECT_NE(first.temporaryPath(), leftover);
    EXPECT_NE(second.temporaryPath(), leftover);
    EXPECT_NE(first.temporaryPath(), second.temporaryPath());
    std::fputs("first", first.file());
    std::fputs("second", second.file());
    // Both writers are open at once and the commits run one after the other, so the target holds
    // whichever was committed last.
    ASSERT_TRUE(first.commit(why)) << why;
    EXPECT_EQ(contentsOf(target), "first");
    ASSERT_TRUE(second.commit(why)) << why;
    EXPECT_EQ(contentsOf(target), "second");
    EXPECT_EQ(contentsOf(leftover), "someone else's");
}

TEST(IoPendingFile, ClosedEarlyItIsStillRenamedOrRemoved) {
    // A writer that writes by the name (the capture's muxer) closes the
    // stream first.
    TempDir dir;
    const std::string target = dir.path() + "/video.mkv";
    PendingFile file;
    std::string why;
    ASSERT_TRUE(file.create(target, why)) << why;
    ASSERT_TRUE(file.close(why)) << why;
    EXPECT_EQ(file.file(), nullptr);
    // Writes through the name after the stream is closed, as another library would; commit must
    // then rename the file as it stands, without needing a stream.
    put(file.temporaryPath(), "by name");
    ASSERT_TRUE(file.commit(why)) << why;
    EXPECT_EQ(contentsOf(target), "by name");

    PendingFile dropped;
    ASSERT_TRUE(dropped.create(target, why)) << why;
    ASSERT_TRUE(dropped.close(why)) << why;
    dropped.abandon();
    // The one entry is the video.mkv committed above: the dropped writer removed its own file and
    // left the finished one alone.
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST(IoPendingFile, FailuresSayWhyAndLeaveNothing) {
    TempDir dir;
    PendingFile file;
    std::string why;
    // The folder is missing and create doesn't make it, so there is nowhere to put the temporary
    // file.
    EXPECT_FALSE(file.create(dir.path() + "/nowhere/x.png", why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(file.file(), nullptr);
    EXPECT_FALSE(file.commit(why)) << "nothing was started";

    // A folder in the final file's place: the rename fails, and the
    // temporary file goes.
    const std::string folder = dir.path() + "/taken";
    fs::create_directory(fs::u8path(folder));
    // With something inside, the folder can't be cleared away by a plain remove either.
    put(folder + "/inside", "x");
    // The same object is used again after its failed create and commit. Creating succeeds because
    // the temporary file goes beside the folder, not into it; only the rename meets the obstacle.
    ASSERT_TRUE(file.create(folder, why)) << why;
    std::string renameWhy;
    EXPECT_FALSE(file.commit(renameWhy));
    EXPECT_FALSE(renameWhy.empty());
    // The entry left is the folder "taken" itself; its contents aren't counted.
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}
