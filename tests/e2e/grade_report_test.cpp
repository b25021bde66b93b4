// scripts/grade-report.sh run as a user runs it, from the root of a fixture
// production whose music is not the synth's song, on a tiny capture that
// ffmpeg makes: no section table, the whole production and its own scenes at
// its own tempo.
#include "support/fixture_res.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdlib>
#include <regex>
#include <string>

namespace {

// Builds a small production in a temporary folder, has ffmpeg render a synthetic capture there,
// runs the report script on it through the shell, and checks its exit status and text. The fixture
// writes the production before each test; a test then makes the capture, may replace the
// configuration, and runs the script last, since the script reads both from that folder. The tests
// expect status 0 with goals met, 1 with goals missed and 2 for a production file that can't be
// read.
const std::string kScript = std::string(QUILLMOTH_SOURCE_DIR) + "/scripts/grade-report.sh";

struct Report {
    // Stays -1 unless the shell exits normally, so it can't pass for one of the script's own
    // statuses.
    int status = -1;
    std::string out;
    std::string err;
};

class GradeReport : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so no test reaches makeCapture
        // without both tools.
        if (std::system("command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null") != 0)
            GTEST_SKIP() << "ffmpeg not installed";
        ASSERT_TRUE(dir_.ok());
        // Tempo 120 at 4 rows a beat: 8 rows a second. The scene tracks pick
        // index 1 until row 16 (2 s), then 2.5, which the player shows as 2.
        writeFile(dir_.path() + "/res/production.conf",
                  "tempo 120\nrows-per-beat 4\n"
                  "scene Third ayy_lmao_marching2.glsl\nscene First basic_frag.glsl\nscene Second kukkatunneli.glsl\n");
        writeTrack(dir_.path() + "/res/rocket/sync_pingScene.track", {{0, 1.0f, 0}, {16, 2.5f, 0}});
        // Scene 0 is keyed only here while the blend stays 0, so "Third" must not show up in the
        // report.
        writeTrack(dir_.path() + "/res/rocket/sync_pongScene.track", {{0, 0.0f, 0}});
        writeTrack(dir_.path() + "/res/rocket/sync_Composite-3ArBlend.track", {{0, 0.0f, 0}});
        writeTrack(dir_.path() + "/res/rocket/sync_Quad-3ArFade.track", {{0, 0.0f, 0}});
    }

    // A 4 s capture at 2 frames a second of an ffmpeg test source.
    void makeCapture(const std::string& source) {
        // The first option follows '=', later ones ':'. So "testsrc2" becomes "testsrc2=size=..."
        // and "color=c=gray" becomes "color=c=gray:size=...". Either gives 2 x 4 = 8 frames.
        const std::string options =
            (source.find('=') == std::string::npos ? "=" : ":") + std::string("size=64x36:rate=2:duration=4");
        // FFV1 is lossless, so encoding doesn't shift the levels being measured.
        const std::string command = "cd '" + dir_.path() + "' && ffmpeg -nostdin -v error -f lavfi -i '" + source +
                                    options + "' -c:v ffv1 capture.mkv";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    Report run() {
        const std::string command = "cd '" + dir_.path() + "' && QUILLMOTH_BUILD='" QUILLMOTH_BINARY_DIR "' bash '" +
                                    kScript + "' capture.mkv >report.txt 2>error.txt";
        const int status = std::system(command.c_str());
        // system() returns a wait status, not the exit code: on Linux a script exit of 2 arrives
        // as 512, which WEXITSTATUS turns back into 2.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(dir_.path() + "/report.txt"),
                readFile(dir_.path() + "/error.txt")};
    }

    TempDir dir_;
};

// The pattern is a regular expression that must fill a whole line: literal parentheses need
// escaping, and " {4}" means four spaces.
bool hasLine(const std::string& text, const std::string& pattern) {
    return std::regex_search(text, std::regex("(^|\n)" + pattern + "(\n|$)"));
}

TEST_F(GradeReport, WithoutSectionsMeasuresTheWholeProductionAndItsScenes) {
    makeCapture("testsrc2");
    const Report report = run();
    EXPECT_EQ(report.status, 0) << report.out << report.err;
    EXPECT_EQ(report.err, "");
    EXPECT_TRUE(hasLine(report.out, "grade report: capture.mkv, 8 frames, 64x36; 8.0000 rows a second")) << report.out;
    EXPECT_EQ(report.out.find("section (rows)"), std::string::npos) << report.out;
    EXPECT_TRUE(hasLine(report.out, "production \\(rows\\) +frames .*")) << report.out;
    EXPECT_TRUE(hasLine(report.out, "whole \\(0-28\\) +8 .*")) << report.out;  // frames at rows 0, 4, .., 28
    // Frames are 4 rows apart, so rows 0 to 12 fall to scene 1 and rows 16 to 28 to scene 2.
    EXPECT_TRUE(hasLine(report.out, " 1 First basic_frag.glsl +4 .*")) << report.out;
    EXPECT_TRUE(hasLine(report.out, " 2 Second kukkatunneli.glsl +4 .*")) << report.out;
    EXPECT_EQ(report.out.find(" 0 Third"), std::string::npos) << report.out;
    EXPECT_TRUE(hasLine(report.out, "ok {4}  pale: 0 of 8 frames .*")) << report.out;
    // A check that was not made doesn't count as a miss: all goals are still met below.
    EXPECT_TRUE(hasLine(report.out, "--      drop: not checked .*")) << report.out;
    EXPECT_TRUE(hasLine(report.out, "ok {4}  glare/murk: none .*")) << report.out;
    EXPECT_TRUE(hasLine(report.out, "all goals met")) << report.out;
}

TEST_F(GradeReport, AGreyProductionMissesItsGoals) {
    makeCapture("color=c=gray");
    const Report report = run();
    EXPECT_EQ(report.status, 1) << report.out << report.err;
    EXPECT_TRUE(hasLine(report.out, "MISSED  pale: 8 of 8 frames .*")) << report.out;
    EXPECT_TRUE(hasLine(report.out, "MISSED  flat: 8 of 8 frames .*")) << report.out;
    EXPECT_TRUE(hasLine(report.out, "2 goal\\(s\\) missed")) << report.out;
}

TEST_F(GradeReport, ABadProductionFileIsNotMeasured) {
    makeCapture("testsrc2");
    writeFile(dir_.path() + "/res/production.conf", "tempo 120\nbeats-per-bar many\n");
    const Report report = run();
    EXPECT_EQ(report.status, 2) << report.out << report.err;
    EXPECT_EQ(report.out, "");
    EXPECT_NE(report.err.find("res/production.conf:2: "), std::string::npos) << report.err;
}

}  // namespace
