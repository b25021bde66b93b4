// Runs the real track tool binary.
#include "support/temp_dir.h"
#include "sync/sync_device.h"
#include "sync/track_file.h"
#include "sync/track_text.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

const std::string kTool = std::string(QUILLMOTH_BINARY_DIR) + "/tools/quillmoth_track";

// Each test gets its own fixture, so commands run in sequence within a test share one folder,
// while out_ and err_ hold only the latest run's output.
class TrackTool : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kTool)) {
            // A skip in SetUp keeps the test body from running, so a build without the tools
            // reports skipped tests, not failed ones.
            GTEST_SKIP() << "tool not built: " << kTool;
        }
        ASSERT_TRUE(dir_.ok());
    }

    // Runs the tool in the temp folder; stdout and stderr land in out_ and err_.
    int run(const std::string& args) {
        // Both paths are quoted but args is not, so the shell splits it into separate arguments.
        // The cd lets tests use bare file names, which also keeps the temp path out of the
        // expected messages.
        const std::string command = "cd '" + dir_.path() + "' && '" + kTool + "' " + args + " >stdout.txt 2>stderr.txt";
        const int status = std::system(command.c_str());
        out_ = readFile(dir_.path() + "/stdout.txt");
        err_ = readFile(dir_.path() + "/stderr.txt");
        // std::system returns a wait status, not an exit code; a run that did not exit normally
        // gives -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TempDir dir_;
    std::string out_;
    std::string err_;
};

// Covers what a careless round trip would lose: a negative row, the smallest positive float
// (0x1p-149), a negative zero and an interpolation given as a number.
const char kKeys[] =
    "# two segments\n"
    "-4 0.25 linear\n"
    "5 1 smooth\n"
    "10 3 ramp\n"
    "12 0x1p-149 7\n"
    "16 -0 step\n";

TEST_F(TrackTool, BuildDumpAndEvalAgreeWithTheLibrary) {
    writeFile(dir_.path() + "/k.txt", kKeys);
    ASSERT_EQ(run("build k.txt k.track"), 0) << err_;
    EXPECT_EQ(err_, "");

    ASSERT_EQ(run("dump k.track"), 0) << err_;
    std::vector<SyncKey> keys;
    std::string error;
    ASSERT_TRUE(parseTrackText(kKeys, "k.txt", keys, error)) << error;
    // Compared with the library's own formatting of the parsed keys, not with kKeys, whose comment
    // line and number spellings are not part of the keys.
    EXPECT_EQ(out_, formatTrackText(keys));

    SyncTrack track;
    track.keys = keys;
    // Rows before the first key, on keys, between them, past the last one, and one that is not a
    // number.
    for (const char* row : {"-10", "-4", "0.5", "5", "6", "7.5", "9.99", "11", "12.5", "16", "1e6", "nan"}) {
        ASSERT_EQ(run(std::string("eval k.track ") + row), 0) << row << ": " << err_;
        double printed = 0.0;
        ASSERT_EQ(std::from_chars(out_.data(), out_.data() + out_.size() - 1, printed).ec, std::errc()) << out_;
        double rowValue = 0.0;
        std::from_chars(row, row + std::strlen(row), rowValue);
        // Exact equality on doubles: the tool has to print enough digits to read back the same
        // value. A NaN result would fail here, so even row nan has to give a number.
        EXPECT_EQ(printed, track.valueAt(rowValue)) << "row " << row;
    }
}

TEST_F(TrackTool, BadTextGivesFileAndLineAndNoOutput) {
    writeFile(dir_.path() + "/bad.txt", "0 1 step\n\n5 2 bounce\n");
    EXPECT_NE(run("build bad.txt bad.track"), 0);
    EXPECT_EQ(err_, "bad.txt:3: unknown interpolation 'bounce' (expected step, linear, smooth, ramp or -128..127)\n");
    EXPECT_FALSE(fs::exists(dir_.path() + "/bad.track"));
    EXPECT_EQ(listFiles(dir_.path()), (std::vector<std::string>{"bad.txt", "stderr.txt", "stdout.txt"}))
        << "no temporary file left beside the run's own";

    // An existing output stays as it was.
    writeFile(dir_.path() + "/good.txt", "0 1 step\n");
    ASSERT_EQ(run("build good.txt keep.track"), 0) << err_;
    const std::string before = readFile(dir_.path() + "/keep.track");
    EXPECT_NE(run("build bad.txt keep.track"), 0);
    EXPECT_EQ(readFile(dir_.path() + "/keep.track"), before);
}

TEST_F(TrackTool, BadBinaryFilesAndArgumentsAreRefused) {
    // The explicit length 6 keeps the zero bytes; without it the string would end at the first
    // one. The message below reads this as two keys announced and none whole.
    writeFile(dir_.path() + "/cut.track", std::string("\x02\x00\x00\x00\x01\x00", 6));
    EXPECT_NE(run("dump cut.track"), 0);
    EXPECT_EQ(err_,
              "cut.track: the file ends before the keys its count announces (2 announced, 0 whole keys present)\n");
    EXPECT_EQ(out_, "");
    EXPECT_NE(run("eval cut.track 3"), 0);
    EXPECT_NE(run("dump absent.track"), 0);
    // rfind(text, 0) == 0 tests for a prefix, leaving the rest of the message open.
    EXPECT_EQ(err_.rfind("absent.track: cannot open", 0), 0u) << err_;

    writeFile(dir_.path() + "/k.txt", kKeys);
    ASSERT_EQ(run("build k.txt k.track"), 0);
    // 3x starts with a valid number, so this fails if the tool stops at the first character it
    // can't read. Bad arguments exit with 2.
    EXPECT_EQ(run("eval k.track 3x"), 2);
    EXPECT_EQ(err_, "quillmoth_track: ROW wants a number, not '3x' (try 'quillmoth_track --help')\n");
    EXPECT_EQ(run("frobnicate"), 2);
    EXPECT_EQ(err_, "quillmoth_track: unknown command 'frobnicate' (try 'quillmoth_track --help')\n");
}

TEST_F(TrackTool, BuildAllWritesTheFilesThePlayerReads) {
    writeFile(dir_.path() + "/demo.tracks",
              "track pingScene\n0 0 step\n128 2 step\n"
              "track RayMarch:rGlow\n0 0 linear\n64 1 linear\n"
              "track a/b\n3 9 step\n");
    ASSERT_EQ(run("build-all demo.tracks res/rocket sync"), 0) << err_;
    EXPECT_TRUE(fs::exists(dir_.path() + "/res/rocket/sync_pingScene.track"));
    // The colon is written as -3A, its hexadecimal ASCII code, while the slash in a/b below
    // becomes a subfolder.
    EXPECT_TRUE(fs::exists(dir_.path() + "/res/rocket/sync_RayMarch-3ArGlow.track"));
    EXPECT_TRUE(fs::exists(dir_.path() + "/res/rocket/sync_a/b.track"));

    // The device is given the same relative base path as the tool, so the process itself has to be
    // in the temp folder.
    WorkingDirectory cwd(dir_.path());
    ASSERT_TRUE(cwd.ok());
    const std::unique_ptr<SyncDevice> device = SyncDevice::create("res/rocket/sync");
    EXPECT_EQ(device->findOrLoadTrack("pingScene")->valueAt(200.0), 2.0);
    // Halfway from 0 to 1 over 64 rows: 32 / 64 = 0.5. The other two rows lie outside their keys:
    // 200 holds the last value, 0 takes the first.
    EXPECT_EQ(device->findOrLoadTrack("RayMarch:rGlow")->valueAt(32.0), 0.5);
    EXPECT_EQ(device->findOrLoadTrack("a/b")->valueAt(0.0), 9.0);
}

TEST_F(TrackTool, BuildAllRefusesBadSetsBeforeWritingAnything) {
    struct BadCase {
        std::string text;
        std::string error;
    };
    // Each set opens with a track a that has no error of its own, so a tool that wrote tracks as
    // it read them would leave sync_a.track behind.
    const BadCase cases[] = {
        {"track a\n0 1 step\ntrack b\n5 1 step\n4 1 step\n", "set.tracks:5: row 4 does not come after row 5"},
        {"track a\n0 1 step\ntrack x/../../up\n", "set.tracks:3: track name 'x/../../up' would leave the out folder"},
        {"track a\ntrack " + std::string(300, 'n') + "\n", "set.tracks:2: track name 'nnn"},
    };
    for (const BadCase& c : cases) {
        writeFile(dir_.path() + "/set.tracks", c.text);
        EXPECT_NE(run("build-all set.tracks out sync"), 0);
        EXPECT_EQ(err_.rfind(c.error, 0), 0u) << err_;
        EXPECT_FALSE(fs::exists(dir_.path() + "/out/sync_a.track"));
    }
}

}  // namespace
