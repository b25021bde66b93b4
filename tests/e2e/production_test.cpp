// A production of its own, as a group runs it: its res/production.conf names
// its music, tempo and scenes, and every program counts and draws by it; a
// production file with a bad line stops every program before it opens a window
// or writes a file, naming the line.
#include "e2e_support.h"
#include "unit/capture_media_decode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// 60 beats a minute, 2 rows a beat: 2 rows a second, where the shipped
// tempo counts 19.33.
const char* const kProductionConf =
    "# a group's own production\n"
    "name   Neon Garden\n"
    "music  res/garden.wav\n"
    "tempo  60\n"
    "rows-per-beat 2\n"
    "beats-per-bar 3\n"
    "scene  Seven  %s\n"
    "scene  Three  %s\n";
const int kSwitchRow = 4;  // the ping track selects the second scene here: 2 s in

// The production: the fixture's shaders, scenes 7 and 3 as its two scenes,
// its music under its own name.
void writeProduction(const std::string& root, double musicSeconds) {
    writeFixtureRes(root, musicSeconds);
    fs::rename(root + "/res/vexel_aineet.wav", root + "/res/garden.wav");
    const std::string seven = sceneFragmentFile(7).substr(std::string("res/shader/").size());
    const std::string three = sceneFragmentFile(3).substr(std::string("res/shader/").size());
    char text[512];
    std::snprintf(text, sizeof text, kProductionConf, seven.c_str(), three.c_str());
    writeFile(root + "/res/production.conf", text);
    writeTrack(root + "/res/rocket/sync_pingScene.track", {{0, 0.0f, 0}, {kSwitchRow, 1.0f, 0}});
    writeTrack(root + "/res/rocket/sync_pongScene.track", {{0, 1.0f, 0}});
}

bool isColour(const std::vector<uint8_t>& rgb, int width, int height, int scene) {
    int want[3];
    sceneColor(scene, want);
    const size_t at = (static_cast<size_t>(height / 2) * width + width / 2) * 3;
    for (int c = 0; c < 3; ++c) {
        if (std::abs(rgb[at + c] - want[c]) > 1) return false;
    }
    return true;
}

TEST(Production, TheCaptureShowsTheSceneItsTempoAndSceneListSelect) {
    TempDir dir;
    writeProduction(dir.path(), 3.0);
    // Frames 0 to 29 at 10 fps: the switch to the second scene comes at
    // frame 20 (row 4 at 2 rows a second). At the shipped tempo it would come
    // at frame 3, and the shipped table's scene 0 or 1 would draw neither
    // colour.
    const RunResult run =
        runCapture(dir.path(), {"--out", "out/garden.mkv", "--size", "32x18", "--fps", "10", "--frames", "0:30"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    capture_test::DecodedMedia media;
    std::string error;
    ASSERT_TRUE(capture_test::decodeMedia(dir.path() + "/out/garden.mkv", media, error)) << error;
    ASSERT_EQ(media.frames.size(), 30u);
    for (size_t frame = 0; frame < media.frames.size(); ++frame) {
        const int scene = frame < 20 ? 7 : 3;
        EXPECT_TRUE(isColour(media.frames[frame], 32, 18, scene))
            << "frame " << frame << " should show scene " << scene;
    }
    // The music it names, for exactly the frames: 3 s at 44.1 kHz.
    ASSERT_TRUE(media.hasAudio);
    EXPECT_EQ(static_cast<int64_t>(media.samples.size()) / media.channels, 3 * 44100);
}

// A scene as written for a web shader site: no version, no output, no main.
TEST(Production, AMainImageSceneDrawsItsColour) {
    TempDir dir;
    writeProduction(dir.path(), 1.0);
    writeFile(dir.path() + "/res/shader/image.glsl",
              "// from a shader site, unchanged\n"
              "void mainImage(out vec4 fragColor, in vec2 fragCoord) {\n"
              "    vec2 uv = fragCoord / iResolution.xy;\n"
              "    fragColor = vec4(uv.x, 0.25 + step(100.0, iTime), 0.75 * uv.y, 1.0);\n"
              "}\n");
    writeFile(dir.path() + "/res/production.conf", "name Image\nmusic res/garden.wav\nscene Image image.glsl\n");
    const RunResult run = runCapture(
        dir.path(), {"--out", "out/f.mkv", "--size", "64x36", "--fps", "10", "--frames", "5:6", "--no-audio"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    capture_test::DecodedMedia media;
    std::string error;
    ASSERT_TRUE(capture_test::decodeMedia(dir.path() + "/out/f.mkv", media, error)) << error;
    ASSERT_EQ(media.frames.size(), 1u);
    // Image row 18 of 36 is the picture's row 17 counted from the bottom, as
    // GL counts: the pixel's centre is at (32.5, 17.5).
    const size_t at = (static_cast<size_t>(18) * 64 + 32) * 3;
    EXPECT_NEAR(media.frames[0][at], 32.5 / 64 * 255, 1.5);
    EXPECT_NEAR(media.frames[0][at + 1], 0.25 * 255, 1.5);
    EXPECT_NEAR(media.frames[0][at + 2], 0.75 * 17.5 / 36 * 255, 1.5);
}

TEST(Production, ThePlayerTitlesItsWindowWithTheName) {
    TempDir dir;
    writeProduction(dir.path(), 30.0);
    RunOptions options;
    options.waitFor = "Shader ./res/shader/render_quad_frag.glsl loaded";
    int found = -1;
    options.whileRunning = [&](int pid) {
        found = std::system("xdotool search --name '^Neon Garden$' >/dev/null");
        askPlayerToQuit(pid);
    };
    const RunResult run = runQuillmoth(dir.path(), options);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(found, 0) << "no window titled 'Neon Garden'";
    // It opened the music the production names.
    EXPECT_EQ(run.err, "");
}

// A bad line: each program says where and why, with status 1, before it has
// opened an audio device or a window or written anything.
TEST(Production, ABadLineStopsThePlayerAndTheCaptureNamingIt) {
    TempDir dir;
    writeProduction(dir.path(), 1.0);
    writeFile(dir.path() + "/res/production.conf", "name Neon Garden\n\ntempo 1e999   # too fast\nscene A a.glsl\n");
    const std::vector<std::string> before = listFiles(dir.path());
    const std::string message =
        "res/production.conf:3: tempo must be a decimal number of beats per minute above 0 and "
        "at most 999, not '1e999'\n";

    const RunResult player = runQuillmoth(dir.path(), {});
    EXPECT_EQ(player.exitStatus, 1);
    EXPECT_EQ(player.err, message);
    EXPECT_EQ(player.out, "");

    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--out", "out/x.mkv", "--size", "32x18"},
          std::vector<std::string>{"--join", "out/joined.mp4", "a.mp4", "b.mp4"}}) {
        const RunResult capture = runCapture(dir.path(), arguments);
        EXPECT_EQ(capture.exitStatus, 1) << arguments[0];
        EXPECT_EQ(capture.err, message) << arguments[0];
    }
    EXPECT_EQ(listFiles(dir.path()), before);
}

}  // namespace
