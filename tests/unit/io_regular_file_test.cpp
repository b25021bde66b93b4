// Files from outside through io/: only regular files are read, with the same
// reasons for what is refused on every system; whole files are replaced in
// one step; paths are UTF-8 everywhere, spaces and letters beyond ASCII too.
#include "io/file_stamp.h"
#include "io/pending_file.h"
#include "io/regular_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Paths as the program holds them: UTF-8, whatever the system's own form.
fs::path pathOf(const std::string& utf8) { return fs::u8path(utf8); }

// Reads with the standard library, so the check doesn't lean on the io/ calls under test. Binary
// mode keeps line ends as they are on Windows. A file that can't be opened gives "", the same as
// an empty file.
std::string contentsOf(const std::string& utf8) {
    std::ifstream in(pathOf(utf8), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// GoogleTest builds a new fixture for each test, so each one starts with its own TempDir. A failed
// ASSERT in SetUp skips the test body, so no test runs without a folder.
class IoRegularFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.ok()); }
    std::string path(const std::string& relative) const { return dir_.path() + "/" + relative; }

    TempDir dir_;
};

TEST(IoFileKind, EachKindHasItsReason) {
    // The empty reason for Regular is what the other tests here read as "nothing against this
    // file".
    const struct {
        FileKind kind;
        const char* reason;
    } cases[] = {
        {FileKind::Regular, ""},
        {FileKind::Directory, "is a directory, not a regular file"},
        {FileKind::Fifo, "is a FIFO, not a regular file"},
        {FileKind::CharDevice, "is a character device, not a regular file"},
        {FileKind::BlockDevice, "is a block device, not a regular file"},
        {FileKind::Socket, "is a socket, not a regular file"},
        {FileKind::Other, "is not a file, not a regular file"},
    };
    for (const auto& c : cases) EXPECT_EQ(notRegularReason(c.kind), c.reason) << static_cast<int>(c.kind);
}

// What a path can name on this system, and what reading it says.
struct SpecialCase {
    // A plain string, as the cases mix paths in the temporary folder with fixed device names.
    std::string path;
    FileKind kind;
};

// Each special path is put to openRegularFile, both forms of notRegularReason and fileInfo, and
// all four must agree on its kind. The expected wording comes from the kind form, whose texts
// EachKindHasItsReason pins down.
TEST_F(IoRegularFile, OnlyRegularFilesOpenAndEverythingElseIsNamed) {
    writeFile(path("file.txt"), "twelve bytes");
    fs::create_directory(path("folder"));
    std::vector<SpecialCase> cases = {{path("folder"), FileKind::Directory}};
#ifdef _WIN32
    // NUL names the null device from inside a folder too, so a path that looks like an ordinary
    // file there must be recognised as well.
    cases.push_back({"NUL", FileKind::CharDevice});
    cases.push_back({path("folder") + "/NUL", FileKind::CharDevice});
#else
    // Nothing writes to this FIFO. A plain blocking open for reading would wait for a writer, so
    // the test also shows that openRegularFile comes back without one.
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0644), 0);
    cases.push_back({path("pipe"), FileKind::Fifo});
    cases.push_back({"/dev/null", FileKind::CharDevice});
    // A socket can't be opened at all: it is named all the same.
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = path("socket");
    // sun_path is a fixed array. Strictly less leaves room for the closing zero, which the copy
    // below takes along with its size() + 1.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    // It is bind that makes the socket's entry in the folder; no listen or accept is needed for
    // the path to name a socket.
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    cases.push_back({socketPath, FileKind::Socket});
#endif
    for (const SpecialCase& c : cases) {
        // With the largest possible limit the size can't be the cause, so a refusal here comes
        // from the kind alone.
        const OpenedFile opened = openRegularFile(c.path, UINT64_MAX);
        EXPECT_EQ(opened.status, FileOpenStatus::NotRegular) << c.path;
        // A refusal hands out no handle, which is why the loop has nothing to close.
        EXPECT_EQ(opened.file, nullptr) << c.path;
        EXPECT_EQ(opened.why, notRegularReason(c.kind)) << c.path;
        EXPECT_EQ(notRegularReason(c.path), notRegularReason(c.kind)) << c.path;
        FileInfo info;
        ASSERT_TRUE(fileInfo(c.path, info)) << c.path;
        EXPECT_EQ(info.kind, c.kind) << c.path;
    }
#ifndef _WIN32
    close(listener);
#endif

    // The limit is inclusive: 12 bytes open under a limit of 12, while the next test has the same
    // file refused under 11.
    OpenedFile opened = openRegularFile(path("file.txt"), 12);
    ASSERT_EQ(opened.status, FileOpenStatus::Ok) << opened.why;
    EXPECT_EQ(opened.size, 12u);
    // The zeros matter: 12 bytes are read into 16, and the four left over end the string built
    // from them. Asking for 16 and getting 12 also shows that the file stops there.
    char bytes[16] = {};
    EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, opened.file), 12u);
    EXPECT_EQ(std::string(bytes), "twelve bytes");
    // On Ok the open handle belongs to the caller.
    std::fclose(opened.file);
    EXPECT_EQ(notRegularReason(path("file.txt")), "");
}

TEST_F(IoRegularFile, MissingAndTooLargeFilesSayWhy) {
    writeFile(path("file.txt"), "twelve bytes");
    // The reasons are spelled out in full, so the system's words for a missing file have to read
    // the same on every platform.
    const struct {
        std::string path;
        uint64_t limit;
        FileOpenStatus status;
        std::string why;
    } cases[] = {
        {path("missing.txt"), UINT64_MAX, FileOpenStatus::CannotOpen, "cannot open: No such file or directory"},
        {path("nowhere/missing.txt"), UINT64_MAX, FileOpenStatus::CannotOpen, "cannot open: No such file or directory"},
        {path("file.txt"), 11, FileOpenStatus::TooLarge, "is 12 bytes, over the limit of 11"},
        {path("file.txt"), 12, FileOpenStatus::Ok, ""},
    };
    for (const auto& c : cases) {
        // Starts with old contents so that a refused read is seen to clear them: the expected text
        // is "" for each status but Ok.
        std::string text = "old";
        std::string why;
        EXPECT_EQ(readRegularFile(c.path, c.limit, text, why), c.status) << c.path;
        EXPECT_EQ(why, c.why) << c.path;
        EXPECT_EQ(text, c.status == FileOpenStatus::Ok ? "twelve bytes" : "") << c.path;
    }
    FileInfo info;
    EXPECT_FALSE(fileInfo(path("missing.txt"), info));
    // A missing path has no reason either. An empty answer therefore doesn't prove that the file
    // exists; fileInfo or an open tells that.
    EXPECT_EQ(notRegularReason(path("missing.txt")), "");
}

TEST_F(IoRegularFile, ReplacingAFileLeavesTheNewContentsAndNoTemporaryFile) {
    const std::string target = path("demo.tracks");
    std::string error;
    // The length is passed apart from the bytes and must match them: 5 for "first", 14 for
    // "second, longer".
    ASSERT_TRUE(replaceFileContents(target, "first", 5, error)) << error;
    EXPECT_EQ(contentsOf(target), "first");
    // Over an existing file: a plain rename refuses that on some systems.
    ASSERT_TRUE(replaceFileContents(target, "second, longer", 14, error)) << error;
    EXPECT_EQ(contentsOf(target), "second, longer");
    // A temporary file left behind would show up as a second name in this list.
    EXPECT_EQ(listFiles(dir_.path()), std::vector<std::string>{"demo.tracks"});
}

TEST_F(IoRegularFile, AReplaceThatFailsSaysWhereAndLeavesNoTemporaryFile) {
    std::string error;
    // The parent folder is missing, so the work stops before any byte is written. The message
    // names the target the caller asked for, not a temporary name.
    EXPECT_FALSE(replaceFileContents(path("nowhere/demo.tracks"), "x", 1, error));
    EXPECT_EQ(error, "cannot create " + path("nowhere/demo.tracks") + ": No such file or directory");
    // A folder in the file's place can't be renamed over.
    writeFile(path("taken/inside.txt"), "keep");
    // Emptied so that the next check can't pass on words left from the first failure.
    error.clear();
    EXPECT_FALSE(replaceFileContents(path("taken"), "x", 1, error));
    // rfind with position 0 looks at the start alone, so this asks whether the message begins with
    // that prefix. What follows differs between systems, and only its presence is checked.
    EXPECT_EQ(error.rfind("cannot write " + path("taken") + ": ", 0), 0u) << error;
    EXPECT_GT(error.size(), ("cannot write " + path("taken") + ": ").size()) << "the system's words follow";
    EXPECT_EQ(listFiles(dir_.path()), (std::vector<std::string>{"taken", "taken/inside.txt"}));
    EXPECT_EQ(contentsOf(path("taken/inside.txt")), "keep");
}

TEST_F(IoRegularFile, RenameOverReplacesInOneStep) {
    writeFile(path("new"), "new");
    writeFile(path("old"), "old");
    std::string why;
    ASSERT_TRUE(renameOver(path("new"), path("old"), why)) << why;
    EXPECT_EQ(contentsOf(path("old")), "new");
    EXPECT_FALSE(fs::exists(path("new")));
    // The source is gone after the first rename, so this one must fail and say why. It must also
    // leave the target alone: removeFile below still finds it once, and then no more.
    EXPECT_FALSE(renameOver(path("new"), path("old"), why));
    EXPECT_EQ(why, "No such file or directory");
    EXPECT_TRUE(removeFile(path("old")));
    EXPECT_FALSE(removeFile(path("old")));
}

// Spaces and letters beyond ASCII in folder and file names: each call takes
// the UTF-8 path and names the same file the system shows under that name.
TEST_F(IoRegularFile, UnicodePathsWithSpacesWorkEverywhere) {
    // The bytes are written as escapes so that they don't depend on the encoding of this source. A
    // hex escape swallows every hex digit after it, so the next character must not be 0-9 or a-f;
    // here it is an r.
    const std::string folder = path("J\xC3\xB6rg/party entry");
    fs::create_directories(pathOf(folder));
    const std::string file = folder + "/x \xE2\x99\xAA.txt";
    std::string error;
    ASSERT_TRUE(replaceFileContents(file, "one", 3, error)) << error;
    // Had the bytes been read in some other encoding, the replace could succeed under a garbled
    // name; asking for the right name catches that.
    ASSERT_TRUE(fs::is_regular_file(pathOf(file))) << "made under its own name";
    ASSERT_TRUE(replaceFileContents(file, "two!", 4, error)) << error;
    EXPECT_EQ(contentsOf(file), "two!");
    // One entry means that the second replace hit the same file and that no temporary file stayed.
    EXPECT_EQ(std::distance(fs::directory_iterator(pathOf(folder)), fs::directory_iterator()), 1);

    std::string text;
    std::string why;
    EXPECT_EQ(readRegularFile(file, 100, text, why), FileOpenStatus::Ok) << why;
    EXPECT_EQ(text, "two!");
    EXPECT_EQ(notRegularReason(folder), "is a directory, not a regular file");

    FileInfo info;
    ASSERT_TRUE(fileInfo(file, info));
    EXPECT_EQ(info.kind, FileKind::Regular);
    EXPECT_EQ(info.size, 4u);
    const FileStamp stamp = stampFile(file);
    EXPECT_EQ(stamp.size, 4);
    // A real file has a time after the clock's zero, which keeps it apart from the -1 that stands
    // for no file.
    EXPECT_GT(stamp.modifiedNs, 0);

    FILE* written = openFile((folder + "/w\xC3\xA4v.wav").c_str(), "wb");
    ASSERT_NE(written, nullptr) << std::strerror(errno);
    std::fputs("wav", written);
    std::fclose(written);
    EXPECT_EQ(contentsOf(folder + "/w\xC3\xA4v.wav"), "wav");
    // openFile has to pass on the system's cause in errno, which the next line reads.
    EXPECT_EQ(openFile((folder + "/missing").c_str(), "rb"), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(IoRegularFile, OneFileUnderTwoSpellingsIsTheSameFile) {
    writeFile(path("a/x.glsl"), "x");
    // Same contents and same size as x.glsl, so neither can be what tells the two files apart.
    writeFile(path("a/y.glsl"), "x");
    FileInfo x;
    FileInfo sameX;
    FileInfo y;
    ASSERT_TRUE(fileInfo(path("a/x.glsl"), x));
    ASSERT_TRUE(fileInfo(path("a/../a/./x.glsl"), sameX));
    ASSERT_TRUE(fileInfo(path("a/y.glsl"), y));
    EXPECT_TRUE(sameFile(x, sameX));
    EXPECT_FALSE(sameFile(x, y));
    // Two lookups that found nothing must not count as one file, so equal default values still
    // compare as different.
    EXPECT_FALSE(sameFile(FileInfo(), FileInfo())) << "unknown identities are never the same";
}

TEST_F(IoRegularFile, AStampChangesWithTheFileAndIsEmptyForNoFile) {
    const std::string file = path("scene.glsl");
    writeFile(file, "a");
    const FileStamp before = stampFile(file);
    EXPECT_EQ(before.size, 1);
    // Within a second of the last write: the size still tells.
    writeFile(file, "ab");
    EXPECT_FALSE(sameStamp(before, stampFile(file)));
    // The same size, written a second later on the file's own clock.
    const FileStamp sized = stampFile(file);
    writeFile(file, "cd");
    // Both writes may fall on the same tick of a coarse file clock, and the size stays 2. Moving
    // the time on by a full second leaves the time as the one sure difference.
    fs::last_write_time(pathOf(file), fs::last_write_time(pathOf(file)) + std::chrono::seconds(1));
    EXPECT_FALSE(sameStamp(sized, stampFile(file)));
    EXPECT_TRUE(sameStamp(stampFile(file), stampFile(file)));

    const FileStamp none = stampFile(path("missing.glsl"));
    EXPECT_EQ(none.modifiedNs, -1);
    EXPECT_EQ(none.size, -1);
    // A stamp and the wall clock count from the same moment.
    const int64_t ageNs = wallClockNs() - stampFile(file).modifiedNs;
    EXPECT_LT(ageNs, int64_t(3600) * 1000000000) << "an hour apart: not the same clock";
    EXPECT_GT(ageNs, -int64_t(3600) * 1000000000) << "an hour apart: not the same clock";
}

}  // namespace
