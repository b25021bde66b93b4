// The studio as an author uses it: the real program in a window on a fixture
// production, driven with keys, judged by what the screen shows and what it
// prints. Waits are bounded polls for a condition, never a timing assertion.
#include "demo/scene_table.h"
#include "e2e_support.h"
#include "sync/track_file.h"
#include "sync/track_set_files.h"
#include "sync/track_text.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>

namespace {

const char* const kStudio = QUILLMOTH_STUDIO_EXE;
const char* const kWindow = "'^quillmoth studio$'";

// Polls `done` every 100 ms for at most `seconds`: a bound against a hang.
bool waitUntil(const std::function<bool()>& done, double seconds = 60.0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// The child has ended, without reaping it: runQuillmoth collects its status.
bool ended(int pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The number after `prefix` on every line of `text` that starts with it, in order.
std::vector<double> rowsAfter(const std::string& text, const std::string& prefix) {
    std::vector<double> rows;
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
        if (at > 0 && text[at - 1] != '\n') continue;
        rows.push_back(std::strtod(text.c_str() + at + prefix.size(), nullptr));
    }
    return rows;
}

// Bounded: once the window has gone, a search would wait for it for ever.
bool pressKey(const std::string& key, const std::string& window = kWindow) {
    const std::string command = std::string("timeout 20 xdotool search --sync --name ") + window +
                                " windowfocus --sync key " + key + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

struct Colour {
    int rgb[3] = {-1, -1, -1};
    bool operator==(const Colour& o) const {
        for (int c = 0; c < 3; ++c)
            if (std::abs(rgb[c] - o.rgb[c]) > 2) return false;
        return true;
    }
    bool operator!=(const Colour& o) const { return !(*this == o); }
};

std::ostream& operator<<(std::ostream& out, const Colour& c) {
    return out << "(" << c.rgb[0] << ", " << c.rgb[1] << ", " << c.rgb[2] << ")";
}

Colour centre() {
    Colour c;
    screenCentreColour(c.rgb);
    return c;
}

Colour scene(int index) {
    Colour c;
    sceneColor(index, c.rgb);
    return c;
}

Colour rgb(int r, int g, int b) {
    Colour c;
    c.rgb[0] = r;
    c.rgb[1] = g;
    c.rgb[2] = b;
    return c;
}

// The pixel at (x, y) inside the studio's window, wherever X placed it.
Colour windowPixel(int x, int y) {
    Colour c;
    const std::string command =
        "eval $(xdotool search --name '^quillmoth studio$' getwindowgeometry --shell) && "
        "xwd -root -silent | convert xwd:- -crop 1x1+$((X + " +
        std::to_string(x) + "))+$((Y + " + std::to_string(y) + ")) -depth 8 rgb:- 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    unsigned char pixel[3];
    if (pipe && std::fread(pixel, 1, 3, pipe) == 3)
        for (int i = 0; i < 3; ++i) c.rgb[i] = pixel[i];
    if (pipe) pclose(pipe);
    return c;
}

// Waits for the screen's centre to show `want`; gives what it showed last.
Colour waitForCentre(const Colour& want, double seconds = 60.0) {
    Colour got;
    waitUntil([&] { return (got = centre()) == want; }, seconds);
    return got;
}

// A scene of one flat colour, as an author writes it.
std::string flatScene(int r, int g, int b) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "#version 410 core\n"
                  "uniform float uTime;\n"
                  "uniform vec2 uRes;\n"
                  "out vec4 fragColor;\n"
                  "void main() {\n"
                  "    fragColor = vec4(%d.0, %d.0, %d.0, 255.0) / 255.0 + vec4(step(1.0e30, uTime + uRes.x));\n"
                  "}\n",
                  r, g, b);
    return text;
}

// A fixture production whose choreography is written in the text form and
// compiled as the build does.
class StudioRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        writeFixtureRes(dir_.path(), 40.0);
        ASSERT_EQ(std::system("xsetroot -solid black"), 0);
    }

    void writeTracks(const std::string& text) {
        writeFile(path("res/rocket/demo.tracks"), text);
        std::vector<NamedTrack> tracks;
        std::vector<std::string> paths;
        std::string error;
        ASSERT_TRUE(parseTrackSet(text, "demo.tracks", tracks, error)) << error;
        ASSERT_TRUE(trackSetFilePaths(tracks, path("res/rocket"), "sync", "demo.tracks", paths, error)) << error;
        ASSERT_TRUE(writeTrackSetFiles(tracks, paths, error)) << error;
    }

    std::string path(const std::string& relative) const { return dir_.path() + "/" + relative; }
    std::string output() const { return outputSoFar(dir_.path()); }
    // The studio's window, by its title.
    std::string window_ = kWindow;
    bool waitForOutput(const std::string& what, size_t times = 1, double seconds = 60.0) const {
        return waitUntil([&] { return count(output(), what) >= times; }, seconds);
    }

    // Runs the studio with `arguments`; `whileRunning` drives it once its
    // first picture is up, then Escape ends it.
    RunResult run(std::vector<std::string> arguments, const std::function<void()>& whileRunning) {
        RunOptions options;
        options.program = kStudio;
        options.arguments = std::move(arguments);
        options.timeoutSeconds = 240.0;
        options.waitFor = "[studio] first picture at row";
        options.whileRunning = [&](int pid) {
            whileRunning();
            for (int attempt = 0; attempt < 10 && !ended(pid); ++attempt) {
                pressKey("Escape", window_);
                pause(0.5);
            }
        };
        return runQuillmoth(dir_.path(), options);
    }

private:
    TempDir dir_;
};

TEST_F(StudioRun, StartsAtTheRowGivenWithTheSceneItsTrackSelects) {
    writeTracks("track pingScene\n0 1 step\n256 5 step\n512 9 step\n");
    Colour got;
    const RunResult result = run({"--row", "256", "--overlay", "off"}, [&] { got = waitForCentre(scene(5)); });
    EXPECT_EQ(got, scene(5));
    EXPECT_NE(result.out.find("[studio] first picture at row 256.00\n"), std::string::npos) << result.out;
    EXPECT_EQ(result.exitStatus, 0) << result.err;
}

TEST_F(StudioRun, BarKeysMoveToTheSceneOfThatBar) {
    writeTracks("track pingScene\n0 1 step\n32 2 step\n64 3 step\n");
    Colour first, right, again, left, home;
    const RunResult result = run({"--paused", "--overlay", "off"}, [&] {
        first = waitForCentre(scene(1));
        ASSERT_TRUE(pressKey("Right"));
        ASSERT_TRUE(waitForOutput("[studio] seek to row 32.00"));
        right = waitForCentre(scene(2));
        ASSERT_TRUE(pressKey("Right"));
        ASSERT_TRUE(waitForOutput("[studio] seek to row 64.00"));
        again = waitForCentre(scene(3));
        ASSERT_TRUE(pressKey("Left"));
        ASSERT_TRUE(waitForOutput("[studio] seek to row 32.00", 2));
        left = waitForCentre(scene(2));
        ASSERT_TRUE(pressKey("Home"));
        ASSERT_TRUE(waitForOutput("[studio] seek to row 0.00"));
        home = waitForCentre(scene(1));
    });
    EXPECT_EQ(first, scene(1));
    EXPECT_EQ(right, scene(2));
    EXPECT_EQ(again, scene(3));
    EXPECT_EQ(left, scene(2));
    EXPECT_EQ(home, scene(1));
    EXPECT_EQ(result.exitStatus, 0) << result.err;
}

// A composite whose trails never fade while time stands still: each frame
// keeps the brighter of the scene and the last picture, the last picture
// halving per second of music.
const char* const kTrailComposite =
    "#version 410 core\n"
    "uniform float uTime;\n"
    "uniform float uTimeStep;\n"
    "uniform vec2 uRes;\n"
    "uniform sampler2D uScenePingColorDepth;\n"
    "uniform sampler2D uScenePongColorDepth;\n"
    "uniform sampler2D uPrevPing;\n"
    "uniform sampler2D uPrevPong;\n"
    "uniform sampler2D uFlow;\n"
    "uniform sampler2D uColorFeedback;\n"
    "layout(location = 0) out vec4 oColor;\n"
    "layout(location = 1) out vec4 oPrevPing;\n"
    "layout(location = 2) out vec4 oPrevPong;\n"
    "layout(location = 3) out vec4 oFlow;\n"
    "layout(location = 4) out vec4 oColorFeedback;\n"
    "void main() {\n"
    "    vec2 uv = gl_FragCoord.xy / uRes;\n"
    "    vec4 ping = texture(uScenePingColorDepth, uv);\n"
    "    vec4 trail = texture(uColorFeedback, uv) * exp2(-max(uTimeStep, 0.0));\n"
    "    vec4 unused = texture(uScenePongColorDepth, uv) + texture(uPrevPing, uv) + texture(uPrevPong, uv)\n"
    "                + texture(uFlow, uv);\n"
    "    oColor = vec4(max(ping.rgb, trail.rgb), 1.0) + vec4(step(1.0e30, unused.x + uTime));\n"
    "    oPrevPing = ping;\n"
    "    oPrevPong = vec4(0.0);\n"
    "    oFlow = vec4(0.0);\n"
    "    oColorFeedback = oColor;\n"
    "}\n";

TEST_F(StudioRun, ABarJumpLeavesNoTrailOfThePlaceItLeft) {
    // White for the first bar, dark from the second on.
    writeTracks("track pingScene\n0 0 step\n32 1 step\n");
    writeFile(path(sceneFragmentFile(0)), flatScene(255, 255, 255));
    writeFile(path(sceneFragmentFile(1)), flatScene(30, 40, 60));
    writeFile(path("res/shader/composite_frag.glsl"), kTrailComposite);
    Colour white, dark, stillDark;
    const RunResult result = run({"--paused", "--overlay", "off"}, [&] {
        white = waitForCentre(rgb(255, 255, 255));
        ASSERT_TRUE(pressKey("Right"));
        ASSERT_TRUE(waitForOutput("[studio] seek to row 32.00"));
        // Paused, time stands still: a trail left by the jump would stay.
        dark = waitForCentre(rgb(30, 40, 60), 20.0);
        pause(1.0);
        stillDark = centre();
    });
    EXPECT_EQ(white, rgb(255, 255, 255));
    EXPECT_EQ(dark, rgb(30, 40, 60)) << "the white bar's trail survived the jump";
    EXPECT_EQ(stillDark, rgb(30, 40, 60));
    EXPECT_EQ(result.exitStatus, 0) << result.err;
}

TEST_F(StudioRun, ASavedSceneChangesThePictureInTheSameProcessAndABrokenOneKeepsIt) {
    writeTracks("track pingScene\n0 1 step\n");
    const std::string file = path(sceneFragmentFile(1));
    Colour start, edited, kept, fixed;
    std::string brokenReport;
    const RunResult result = run({"--paused", "--overlay", "off"}, [&] {
        start = waitForCentre(scene(1));
        writeFile(file, flatScene(200, 100, 50));
        edited = waitForCentre(rgb(200, 100, 50));

        // Line 6 of the author's file names nothing declared.
        std::string broken = flatScene(10, 20, 30);
        broken.replace(broken.find("    fragColor"), 4, "    missingThing;\n");
        writeFile(file, broken);
        ASSERT_TRUE(waitForOutput("./" + sceneFragmentFile(1) + ":6:"));
        ASSERT_TRUE(waitForOutput("did not build"));
        pause(1.0);
        kept = centre();
        brokenReport = output();

        writeFile(file, flatScene(20, 220, 120));
        fixed = waitForCentre(rgb(20, 220, 120));
    });
    EXPECT_EQ(start, scene(1));
    EXPECT_EQ(edited, rgb(200, 100, 50));
    EXPECT_EQ(kept, rgb(200, 100, 50)) << "the last good picture stays";
    EXPECT_EQ(fixed, rgb(20, 220, 120));
    EXPECT_NE(brokenReport.find("./" + sceneFragmentFile(1) + ":6:"), std::string::npos) << brokenReport;
    EXPECT_NE(brokenReport.find("[studio] ./" + sceneFragmentFile(1) +
                                " did not build; the last good program keeps drawing\n"),
              std::string::npos)
        << brokenReport;
    EXPECT_GE(count(result.out, "[studio] reloaded ./" + sceneFragmentFile(1) + " (RayMarch): save to picture "), 2u)
        << result.out;
    EXPECT_EQ(result.exitStatus, 0) << result.err;
}

TEST_F(StudioRun, AnEditedTrackValueChangesThePictureAndTheCompiledFile) {
    writeTracks("track pingScene\n0 1 step\n");
    Colour start, edited, kept;
    std::string errorOutput;
    const RunResult result = run({"--paused", "--overlay", "off"}, [&] {
        start = waitForCentre(scene(1));
        writeFile(path("res/rocket/demo.tracks"), "track pingScene\n0 2 step\n");
        edited = waitForCentre(scene(2));
        writeFile(path("res/rocket/demo.tracks"), "track pingScene\n0 3 sideways\n");
        waitForOutput("[studio] res/rocket/demo.tracks:2: ");
        pause(1.0);
        kept = centre();
        errorOutput = output();
    });
    EXPECT_EQ(start, scene(1));
    EXPECT_EQ(edited, scene(2));
    EXPECT_EQ(kept, scene(2)) << "a parse error keeps the keys";
    EXPECT_NE(errorOutput.find("[studio] res/rocket/demo.tracks:2: "), std::string::npos) << errorOutput;
    std::vector<SyncKey> keys;
    std::string error;
    ASSERT_TRUE(loadTrackFile(path("res/rocket/sync_pingScene.track"), keys, error)) << error;
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].value, 2.0f) << "the player sees the same show";
    EXPECT_EQ(result.exitStatus, 0) << result.err;
}

TEST_F(StudioRun, SpaceStopsMusicAndTimeTogether) {
    writeTracks("track pingScene\n0 3 step\n");
    // Scene 3's colour follows the time.
    writeFile(path(sceneFragmentFile(3)),
              "#version 410 core\n"
              "uniform float uTime;\n"
              "uniform vec2 uRes;\n"
              "out vec4 fragColor;\n"
              "void main() { fragColor = vec4(fract(uTime * 0.37), 0.25, 0.75, 1.0) + vec4(step(1.0e30, uRes.x)); }\n");
    bool moving = false, movingAgain = false;
    Colour stopped, stillStopped;
    const RunResult result = run({"--overlay", "off"}, [&] {
        const Colour first = centre();
        moving = waitUntil([&] { return centre() != first; });
        ASSERT_TRUE(pressKey("space"));
        ASSERT_TRUE(waitForOutput("[studio] paused at row "));
        pause(1.0);  // frames drawn before the pause are long gone
        stopped = centre();
        pause(1.5);
        stillStopped = centre();
        ASSERT_TRUE(pressKey("space"));
        ASSERT_TRUE(waitForOutput("[studio] playing from row "));
        movingAgain = waitUntil([&] { return centre() != stillStopped; });
    });
    EXPECT_TRUE(moving);
    EXPECT_EQ(stopped, stillStopped);
    EXPECT_TRUE(movingAgain);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
}

TEST_F(StudioRun, ALoopReturnsToItsStart) {
    // Rows 32 to 48 show scene 2 and nothing else; after them comes scene 3.
    writeTracks("track pingScene\n0 1 step\n32 2 step\n48 3 step\n");
    std::vector<Colour> seen;
    const RunResult result = run({"--loop", "32:48", "--overlay", "off"}, [&] {
        ASSERT_TRUE(waitForOutput("[studio] loop back to row 32.00", 2));
        for (int i = 0; i < 10; ++i) {
            seen.push_back(centre());
            pause(0.2);
        }
    });
    EXPECT_NE(result.out.find("[studio] first picture at row 32.00\n"), std::string::npos) << result.out;
    for (const Colour& c : seen) EXPECT_EQ(c, scene(2));
    EXPECT_EQ(result.exitStatus, 0) << result.err;
}

// Every frame drawn during a loop shows a row inside it: the wrap happens
// before a frame is drawn, never after a frame past the end has been shown.
// Scene 3 follows right after the loop's end, scene 1 right before its start.
TEST_F(StudioRun, NoFrameOfALoopShowsARowOutsideIt) {
    writeTracks("track pingScene\n0 1 step\n32 2 step\n48 3 step\n");
    const RunResult result = run({"--loop", "32:48", "--overlay", "off", "--log-frames"},
                                 [&] { ASSERT_TRUE(waitForOutput("[studio] loop back to row 32.00", 4)); });
    const std::vector<double> rows = rowsAfter(result.out, "[studio] frame at row ");
    ASSERT_GT(rows.size(), 4u) << result.out;
    for (const double row : rows) {
        EXPECT_GE(row, 32.0) << result.out;
        EXPECT_LT(row, 48.0) << result.out;
    }
    // The frame after each wrap shows the loop's start.
    for (size_t at = result.out.find("[studio] loop back to row 32.00\n"); at != std::string::npos;
         at = result.out.find("[studio] loop back to row 32.00\n", at + 1)) {
        const size_t next = result.out.find("[studio] frame at row ", at);
        ASSERT_NE(next, std::string::npos);
        const std::string start = "[studio] frame at row 32\n";
        EXPECT_EQ(result.out.compare(next, start.size(), start), 0) << result.out.substr(at, 200);
    }
    EXPECT_EQ(result.exitStatus, 0) << result.err;
}

TEST_F(StudioRun, F1HidesTheOverlayAndTheTargetsFollowTheWindow) {
    writeTracks("track pingScene\n0 4 step\n");
    // The window's corner where the overlay sits.
    const auto corner = [] { return windowPixel(30, 14); };
    Colour withOverlay, without, afterResize;
    const RunResult result = run({"--paused", "--size", "800x600"}, [&] {
        waitForCentre(scene(4));
        // The GUI sizes a window on its first frame and shows it from the next.
        waitUntil([&] { return corner() != scene(4); });
        withOverlay = corner();
        ASSERT_TRUE(pressKey("F1"));
        waitUntil([&] { return corner() == scene(4); });
        without = corner();
        // Smaller, and centred again by hand: the centre must still be the scene.
        ASSERT_EQ(std::system(
                      "xdotool search --name '^quillmoth studio$' windowsize --sync 400 300 windowmove --sync 760 390"),
                  0);
        afterResize = waitForCentre(scene(4));
    });
    EXPECT_NE(withOverlay, scene(4)) << "the overlay covers the corner";
    EXPECT_EQ(without, scene(4));
    EXPECT_EQ(afterResize, scene(4));
    EXPECT_EQ(result.exitStatus, 0) << result.err;
}

// The whole X screen as 8-bit RGB rows.
struct Screen {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    Colour at(int x, int y) const {
        Colour c;
        const size_t i = (static_cast<size_t>(y) * width + x) * 3;
        for (int k = 0; k < 3; ++k) c.rgb[k] = rgb[i + k];
        return c;
    }
};

Screen screenshot() {
    Screen screen;
    FILE* pipe = popen("xwd -root -silent | convert xwd:- -depth 8 rgb:- 2>/dev/null", "r");
    if (!pipe) return screen;
    screen.width = 1920;
    screen.height = 1080;
    screen.rgb.resize(static_cast<size_t>(screen.width) * screen.height * 3);
    const size_t got = std::fread(screen.rgb.data(), 1, screen.rgb.size(), pipe);
    pclose(pipe);
    if (got != screen.rgb.size()) screen.rgb.clear();
    return screen;
}

// The middle of the pixels of one colour on the screen: where the editor
// drew a selected key. False when there are none.
bool findColour(const Colour& want, int& x, int& y) {
    const Screen screen = screenshot();
    if (screen.rgb.empty()) return false;
    long sumX = 0, sumY = 0, n = 0;
    for (int j = 0; j < screen.height; ++j)
        for (int i = 0; i < screen.width; ++i)
            if (screen.at(i, j) == want) {
                sumX += i;
                sumY += j;
                ++n;
            }
    if (n == 0) return false;
    x = static_cast<int>(sumX / n);
    y = static_cast<int>(sumY / n);
    return true;
}

// How many pixels of the screen show one colour.
size_t countColour(const Colour& want) {
    const Screen screen = screenshot();
    size_t n = 0;
    for (int j = 0; j < screen.height && !screen.rgb.empty(); ++j)
        for (int i = 0; i < screen.width; ++i) n += screen.at(i, j) == want;
    return n;
}

// The editor's music strip where it shows no sound: its background.
const Colour kStripBackground = rgb(12, 12, 16);

bool typeText(const std::string& text) {
    const std::string command = std::string("timeout 20 xdotool search --sync --name ") + kWindow +
                                " windowfocus --sync type --delay 50 '" + text + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

bool xdotool(const std::string& words) {
    return std::system(("timeout 20 xdotool " + words + " >/dev/null 2>&1").c_str()) == 0;
}

const Colour kSelectedKeyColour = rgb(255, 190, 60);

TEST_F(StudioRun, AKeySetAtThePlayheadAndTypedChangesPictureTextAndCompiledFileAndUndoRestoresBoth) {
    const std::string original = "# the show\ntrack pingScene\n0 1 step   # opening\n";
    writeTracks(original);
    const std::string compiledBefore = readFile(path("res/rocket/sync_pingScene.track"));
    Colour start, typed, afterRefusal, undone, redone;
    std::string textTyped, textUndone, compiledTyped, compiledUndone, outputAfterRefusal;
    const RunResult result = run({"--paused", "--row", "40", "--overlay", "off"}, [&] {
        start = waitForCentre(scene(1));
        ASSERT_TRUE(pressKey("Down"));    // the first lane: pingScene
        ASSERT_TRUE(pressKey("Return"));  // a key at row 40, value 1
        ASSERT_TRUE(waitForOutput("[studio] edit (key): new picture after "));
        ASSERT_TRUE(pressKey("equal"));
        pause(0.5);
        ASSERT_TRUE(typeText("abc"));
        ASSERT_TRUE(pressKey("Return"));  // refused: the field stays
        pause(0.5);
        ASSERT_TRUE(pressKey("Escape"));  // closes the field, does not quit
        pause(1.0);
        afterRefusal = centre();
        outputAfterRefusal = output();
        ASSERT_TRUE(pressKey("equal"));
        pause(0.5);
        ASSERT_TRUE(typeText("2"));
        ASSERT_TRUE(pressKey("Return"));
        ASSERT_TRUE(waitForOutput("[studio] edit (value): new picture after "));
        typed = waitForCentre(scene(2));
        textTyped = readFile(path("res/rocket/demo.tracks"));
        compiledTyped = readFile(path("res/rocket/sync_pingScene.track"));
        ASSERT_TRUE(pressKey("ctrl+z"));
        ASSERT_TRUE(pressKey("ctrl+z"));
        ASSERT_TRUE(waitForOutput("[studio] edit (undo): new picture after ", 2));
        undone = waitForCentre(scene(1));
        textUndone = readFile(path("res/rocket/demo.tracks"));
        compiledUndone = readFile(path("res/rocket/sync_pingScene.track"));
        ASSERT_TRUE(pressKey("ctrl+shift+z"));
        ASSERT_TRUE(pressKey("ctrl+y"));
        ASSERT_TRUE(waitForOutput("[studio] edit (redo): new picture after ", 2));
        redone = waitForCentre(scene(2));
    });
    EXPECT_EQ(start, scene(1));
    EXPECT_EQ(afterRefusal, scene(1));
    EXPECT_EQ(outputAfterRefusal.find("edit (value)"), std::string::npos) << "a refused value changes nothing";
    EXPECT_EQ(typed, scene(2));
    EXPECT_EQ(textTyped, original + "40 2 step\n");
    std::vector<SyncKey> keys;
    std::string error;
    ASSERT_TRUE(parseTrackText("0 1 step\n40 2 step\n", "keys", keys, error)) << error;
    const std::vector<unsigned char> bytes = encodeTrackFile(keys);
    EXPECT_EQ(compiledTyped, std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(undone, scene(1));
    EXPECT_EQ(textUndone, original) << "undo restores the author's bytes";
    EXPECT_EQ(compiledUndone, compiledBefore);
    EXPECT_EQ(redone, scene(2));
    EXPECT_EQ(readFile(path("res/rocket/demo.tracks")), original + "40 2 step\n");
    EXPECT_EQ(result.exitStatus, 0) << result.err;
}

TEST_F(StudioRun, DraggingAKeyWithTheMouseMovesItInTime) {
    writeTracks("track pingScene\n0 1 step\n");
    Colour start, withKey, afterDrag;
    std::string textAfterDrag;
    size_t stripPixels = 0;
    const RunResult result = run({"--paused", "--row", "40", "--overlay", "off"}, [&] {
        start = waitForCentre(scene(1));
        ASSERT_TRUE(pressKey("Down"));
        ASSERT_TRUE(pressKey("Return"));
        ASSERT_TRUE(pressKey("equal"));
        pause(0.5);
        ASSERT_TRUE(typeText("3"));
        ASSERT_TRUE(pressKey("Return"));
        withKey = waitForCentre(scene(3));
        stripPixels = countColour(kStripBackground);
        int x = 0, y = 0;
        ASSERT_TRUE(waitUntil([&] { return findColour(kSelectedKeyColour, x, y); }, 20.0));
        // Later by 120 pixels: the key leaves the playhead, which shows the key before again.
        ASSERT_TRUE(xdotool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) +
                            " mousedown 1 mousemove --sync " + std::to_string(x + 20) + " " + std::to_string(y) +
                            " sleep 0.3 mousemove --sync " + std::to_string(x + 120) + " " + std::to_string(y)));
        pause(0.5);
        ASSERT_TRUE(xdotool("mouseup 1"));
        ASSERT_TRUE(waitForOutput("[studio] edit (drag): new picture after "));
        afterDrag = waitForCentre(scene(1));
        textAfterDrag = readFile(path("res/rocket/demo.tracks"));
    });
    EXPECT_EQ(withKey, scene(3));
    EXPECT_EQ(afterDrag, scene(1));
    std::vector<NamedTrack> tracks;
    std::string error;
    ASSERT_TRUE(parseTrackSet(textAfterDrag, "demo.tracks", tracks, error)) << error << textAfterDrag;
    ASSERT_EQ(tracks.size(), 1u);
    ASSERT_EQ(tracks[0].keys.size(), 2u) << textAfterDrag;
    EXPECT_GT(tracks[0].keys[1].row, 41) << textAfterDrag;
    EXPECT_EQ(tracks[0].keys[1].value, 3.0f) << "a level drag keeps the value: " << textAfterDrag;
    EXPECT_GT(stripPixels, 20000u) << "the silent music's strip, across the lanes";
    EXPECT_EQ(result.out.find("no music strip"), std::string::npos) << result.out;
    EXPECT_EQ(result.exitStatus, 0) << result.err;
}

// Silent stereo WAV bytes: `tag` 1 is PCM, 6 A-law (which the mixer plays
// and the decoder does not read).
std::string silentWav(double seconds, uint32_t rate, uint32_t bits, uint32_t tag = 1) {
    const uint32_t channels = 2, bytesPerFrame = channels * bits / 8;
    const uint32_t dataSize = static_cast<uint32_t>(seconds * rate) * bytesPerFrame;
    std::string bytes;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto put16 = [&](uint32_t v) {
        for (int i = 0; i < 2; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    bytes += "RIFF";
    put32(36 + dataSize);
    bytes += "WAVEfmt ";
    put32(16);
    put16(tag);
    put16(channels);
    put32(rate);
    put32(rate * bytesPerFrame);
    put16(bytesPerFrame);
    put16(bits);
    bytes += "data";
    put32(dataSize);
    // A-law's silence is 0xD5.
    bytes.append(dataSize, tag == 6 ? static_cast<char>(0xD5) : '\0');
    return bytes;
}

// The key edit and the strip with music as it comes: a 24-bit 48 kHz song
// draws its strip (made away from the frames, so it comes when ready); a
// song the decoder can't read, though the mixer plays it, hides the strip
// with one line and the editor keeps working.
TEST_F(StudioRun, TheStripDrawsAnyDepthAndRateAndMusicItCannotReadHidesIt) {
    struct Case {
        const char* name;
        std::string music;
        size_t minStripPixels;
        size_t maxStripPixels;
        const char* line;
    };
    const Case cases[] = {
        {"24-bit 48 kHz", silentWav(20.0, 48000, 24), 20000, SIZE_MAX,
         "[studio] music strip: 20.0 s of 48000 Hz 24-bit WAV, ready after "},
        {"A-law", silentWav(20.0, 44100, 8, 6), 0, 0, "[studio] no music strip: encoding 6 is neither PCM nor float"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeTracks("track pingScene\n0 1 step\n");
        writeFile(path("res/vexel_aineet.wav"), c.music);
        Colour start, withKey;
        size_t stripPixels = 1;
        const RunResult result = run({"--paused", "--row", "40", "--overlay", "off"}, [&] {
            start = waitForCentre(scene(1));
            ASSERT_TRUE(waitForOutput("music strip"));
            ASSERT_TRUE(pressKey("Down"));
            ASSERT_TRUE(pressKey("Return"));
            ASSERT_TRUE(waitForOutput("[studio] edit (key): new picture after "));
            ASSERT_TRUE(pressKey("equal"));
            pause(0.5);
            ASSERT_TRUE(typeText("3"));
            ASSERT_TRUE(pressKey("Return"));
            withKey = waitForCentre(scene(3));
            int x = 0, y = 0;
            ASSERT_TRUE(waitUntil([&] { return findColour(kSelectedKeyColour, x, y); }, 20.0)) << "the key is drawn";
            stripPixels = countColour(kStripBackground);
        });
        EXPECT_EQ(start, scene(1));
        EXPECT_EQ(withKey, scene(3));
        EXPECT_GE(stripPixels, c.minStripPixels);
        EXPECT_LE(stripPixels, c.maxStripPixels);
        EXPECT_EQ(count(result.out, "music strip"), 1u) << result.out;
        EXPECT_NE(result.out.find(c.line), std::string::npos) << result.out;
        EXPECT_EQ(readFile(path("res/rocket/demo.tracks")), "track pingScene\n0 1 step\n40 3 step\n");
        EXPECT_EQ(result.exitStatus, 0) << result.err;
    }
}

// A watched folder removed under the studio is looked at on a timer from
// then on, and the studio says so in its own voice.
TEST_F(StudioRun, AWatchedFolderRemovedIsNamedInTheLog) {
    writeTracks("track pingScene\n0 1 step\n");
    bool said = false;
    const RunResult result = run({"--paused", "--overlay", "off"}, [&] {
        std::filesystem::remove_all(path("res/rocket"));
        said = waitForOutput(" is no longer watched: files are looked at every 0.25 s until it is back", 1, 20.0);
    });
    EXPECT_TRUE(said) << result.out;
    EXPECT_NE(result.out.find("[studio] res/rocket is no longer watched"), std::string::npos) << result.out;
    EXPECT_EQ(result.exitStatus, 0) << result.err;
}

// F5 probes the files as saved: a scene made NaN after the studio started
// is found, named with its rows, and the studio keeps running.
TEST_F(StudioRun, F5ProbesTheSavedScenesForValuesThatAreNotANumber) {
    writeTracks("track pingScene\n0 1 step\n64 2 step\n");
    bool said = false;
    const RunResult result = run({"--paused", "--overlay", "off"}, [&] {
        writeFile(path(sceneFragmentFile(2)),
                  "#version 410 core\nuniform float uTime;\nout vec4 fragColor;\n"
                  "void main() { fragColor = vec4(sqrt(-1.0 - uTime)); }\n");
        ASSERT_TRUE(pressKey("F5", window_));
        said = waitForOutput("[studio] probe: probed ", 1, 60.0);
    });
    EXPECT_TRUE(said) << result.out;
    EXPECT_NE(result.out.find("[studio] probe: Pedestal: not a number in 100.0 % of pixels at row 64 (first at 0,0)"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("[studio] probe: probed 3 scenes at 4 rows, 160x90"), std::string::npos) << result.out;
    EXPECT_EQ(result.exitStatus, 0) << result.err;
}

TEST_F(StudioRun, AnOutsideSaveIsOneUndoStepAndTabHidesTheEditor) {
    const std::string original = "track pingScene\n0 1 step\n";
    writeTracks(original);
    Colour start, saved, undone, panelShown, panelHidden;
    std::string textUndone;
    const RunResult result = run({"--paused", "--overlay", "off", "--size", "800x600"}, [&] {
        start = waitForCentre(scene(1));
        writeFile(path("res/rocket/demo.tracks"), "track pingScene\n0 4 step\n");
        saved = waitForCentre(scene(4));
        ASSERT_TRUE(pressKey("ctrl+z"));
        undone = waitForCentre(scene(1));
        textUndone = readFile(path("res/rocket/demo.tracks"));
        // The panel covers the window's lower part; Tab takes it away.
        const auto belowCentre = [] { return windowPixel(400, 560); };
        panelShown = belowCentre();
        ASSERT_TRUE(pressKey("Tab"));
        waitUntil([&] { return belowCentre() == scene(1); }, 20.0);
        panelHidden = belowCentre();
    });
    EXPECT_EQ(saved, scene(4));
    EXPECT_EQ(undone, scene(1));
    EXPECT_EQ(textUndone, original) << "the outside save was undone to the bytes before it";
    EXPECT_NE(panelShown, scene(1));
    EXPECT_EQ(panelHidden, scene(1));
    EXPECT_EQ(result.exitStatus, 0) << result.err;
}

// `,` `.` step a row, Shift+Left/Right a beat, Left/Right still a bar; a key
// typed into an open field moves nothing.
TEST_F(StudioRun, StepKeysMoveThePlayheadByARowABeatOrABar) {
    writeTracks("track pingScene\n0 1 step\n");
    const RunResult result = run({"--paused", "--row", "40", "--overlay", "off"}, [&] {
        waitForCentre(scene(1));
        int seeks = 0;
        for (const char* key : {"period", "comma", "comma", "shift+Right", "shift+Right", "shift+Left", "Right"}) {
            ASSERT_TRUE(pressKey(key));
            ASSERT_TRUE(waitForOutput("[studio] seek to row ", ++seeks)) << key;
        }
        ASSERT_TRUE(pressKey("ctrl+f"));  // the lane filter takes the keys
        pause(0.5);
        ASSERT_TRUE(pressKey("period"));
        ASSERT_TRUE(pressKey("comma"));
        ASSERT_TRUE(pressKey("Escape"));  // closes the field
        pause(0.5);
        ASSERT_TRUE(pressKey("period"));
        ASSERT_TRUE(waitForOutput("[studio] seek to row ", ++seeks));
    });
    EXPECT_EQ(rowsAfter(result.out, "[studio] seek to row "), (std::vector<double>{41, 40, 39, 40, 48, 40, 64, 65}))
        << result.out;
    EXPECT_EQ(result.exitStatus, 0) << result.err;
}

const Colour kRulerColour = rgb(36, 36, 44);

// A click on the ruler seeks to a whole row (the snap setting, rows at
// first); with Shift, to the row exactly under the mouse.
TEST_F(StudioRun, ARulerClickSeeksToTheSnappedRowAndShiftClickExactly) {
    writeTracks("track pingScene\n0 1 step\n");
    std::vector<double> snapped, exact;
    const RunResult result = run({"--paused", "--overlay", "off"}, [&] {
        waitForCentre(scene(1));
        int x = 0, y = 0;
        ASSERT_TRUE(waitUntil([&] { return findColour(kRulerColour, x, y); }, 20.0));
        const std::string at = std::to_string(x) + " " + std::to_string(y);
        const std::string nextTo = std::to_string(x + 1) + " " + std::to_string(y);
        ASSERT_TRUE(xdotool(std::string("search --sync --name ") + kWindow + " windowfocus --sync"));  // for Shift
        ASSERT_TRUE(xdotool("mousemove --sync " + at + " click 1"));
        ASSERT_TRUE(waitForOutput("[studio] seek to row ", 1));
        ASSERT_TRUE(xdotool("mousemove --sync " + nextTo + " click 1"));
        ASSERT_TRUE(waitForOutput("[studio] seek to row ", 2));
        ASSERT_TRUE(xdotool("mousemove --sync " + at + " keydown shift click 1 keyup shift"));
        ASSERT_TRUE(waitForOutput("[studio] seek to row ", 3));
        ASSERT_TRUE(xdotool("mousemove --sync " + nextTo + " keydown shift click 1 keyup shift"));
        ASSERT_TRUE(waitForOutput("[studio] seek to row ", 4));
        const std::vector<double> rows = rowsAfter(output(), "[studio] seek to row ");
        snapped = {rows[0], rows[1]};
        exact = {rows[2], rows[3]};
    });
    ASSERT_EQ(snapped.size(), 2u) << result.out;
    for (const double row : snapped) EXPECT_EQ(row, std::round(row)) << result.out;
    // A pixel apart: at most one of two exact rows a fraction of a row apart is whole.
    EXPECT_GT(exact[1], exact[0]) << result.out;
    EXPECT_LT(exact[1] - exact[0], 1.0) << result.out;
    EXPECT_TRUE(exact[0] != std::round(exact[0]) || exact[1] != std::round(exact[1])) << result.out;
    EXPECT_LE(std::fabs(exact[0] - snapped[0]), 0.5) << result.out;
    EXPECT_EQ(result.exitStatus, 0) << result.err;
}

const char* const kWaltzWindow = "'^Slow Waltz studio$'";
// The fixture scene each of the waltz's three scenes draws.
const int kWaltzScenes[3] = {3, 7, 11};

// A production of its own: its name, its music file, three of the fixture's
// scenes and a waltz's tempo: 127.5 beats a minute, 4 rows a beat, 3 beats a
// bar, so 12 rows a bar and 8.5 rows a second.
void writeWaltzProduction(const std::string& root) {
    ASSERT_EQ(std::rename((root + "/res/vexel_aineet.wav").c_str(), (root + "/res/waltz.wav").c_str()), 0);
    std::string text =
        "# a small production\nname Slow Waltz\nmusic res/waltz.wav\ntempo 127.5\nrows-per-beat 4\n"
        "beats-per-bar 3\n";
    const char* const names[3] = {"First", "Second", "Third"};
    for (int i = 0; i < 3; ++i)
        text += std::string("scene ") + names[i] + " " + shippedScenes()[kWaltzScenes[i]].fragmentFile + "\n";
    writeFile(root + "/res/production.conf", text);
}

// Beats, bars, eight bars and the loop in the production's tempo; the last
// bar is the last that starts inside its 40 s of music at its beats a
// minute; its scenes are what the scene track selects; its name titles the
// window.
TEST_F(StudioRun, StepKeysCountInTheProductionsOwnTempo) {
    writeWaltzProduction(path(""));
    writeTracks("track pingScene\n0 1 step\n");
    window_ = kWaltzWindow;
    Colour shown;
    const RunResult result = run({"--paused", "--row", "40", "--overlay", "off", "--log-frames"}, [&] {
        shown = waitForCentre(scene(kWaltzScenes[1]));
        int seeks = 0;
        for (const char* key :
             {"shift+Right", "Right", "shift+Left", "Left", "Next", "Next", "Next", "Next", "period", "Prior"}) {
            ASSERT_TRUE(pressKey(key, kWaltzWindow)) << key;
            ASSERT_TRUE(waitForOutput("[studio] seek to row ", ++seeks)) << key;
        }
        ASSERT_TRUE(pressKey("l", kWaltzWindow));
        ASSERT_TRUE(waitForOutput("[studio] looping rows "));
        ASSERT_TRUE(waitUntil([&] {
            const std::vector<double> frames = rowsAfter(output(), "[studio] frame at row ");
            return !frames.empty() && frames.back() == 240.0;
        }));
    });
    EXPECT_EQ(shown, scene(kWaltzScenes[1])) << "the production's second scene";
    EXPECT_EQ(rowsAfter(result.out, "[studio] seek to row "),
              (std::vector<double>{44, 48, 44, 24, 120, 216, 312, 336, 337, 240}))
        << result.out;
    const std::vector<double> frames = rowsAfter(result.out, "[studio] frame at row ");
    for (const double row : {24.0, 120.0, 336.0, 337.0})
        EXPECT_NE(std::find(frames.begin(), frames.end(), row), frames.end()) << "a frame at row " << row;
    EXPECT_NE(result.out.find("[studio] looping rows 240 to 288\n"), std::string::npos) << result.out;
    EXPECT_EQ(result.exitStatus, 0) << result.err;
}

// The editor's keys count in the production's tempo too: Alt a bar and
// Ctrl+Shift a beat when moving a key, ] and [ a beat (Shift: a bar) of time.
TEST_F(StudioRun, EditorKeysMoveKeysAndTimeByTheProductionsBeatsAndBars) {
    writeWaltzProduction(path(""));
    writeTracks("track pingScene\n0 1 step\n");
    window_ = kWaltzWindow;
    std::string text;
    const RunResult result = run({"--paused", "--row", "40", "--overlay", "off"}, [&] {
        waitForCentre(scene(kWaltzScenes[1]));
        ASSERT_TRUE(pressKey("Down", kWaltzWindow));    // the first lane: pingScene
        ASSERT_TRUE(pressKey("Return", kWaltzWindow));  // a key at row 40
        ASSERT_TRUE(waitForOutput("[studio] edit (key): new picture after "));
        int edits = 0;
        for (const char* key : {"alt+Right", "ctrl+shift+Right"}) {
            ASSERT_TRUE(pressKey(key, kWaltzWindow));
            ASSERT_TRUE(waitForOutput("[studio] edit (move): new picture after ", ++edits)) << key;
        }
        edits = 0;
        for (const char* key : {"bracketright", "shift+bracketright", "bracketleft"}) {
            ASSERT_TRUE(pressKey(key, kWaltzWindow));
            ASSERT_TRUE(waitForOutput("[studio] edit (time): new picture after ", ++edits)) << key;
        }
        text = readFile(path("res/rocket/demo.tracks"));
    });
    std::vector<NamedTrack> tracks;
    std::string error;
    ASSERT_TRUE(parseTrackSet(text, "demo.tracks", tracks, error)) << error << text << result.out;
    ASSERT_EQ(tracks.size(), 1u) << text;
    ASSERT_EQ(tracks[0].keys.size(), 2u) << text;
    // 40, a bar on (52), a beat on (56), a beat (60) and a bar (72) of time
    // inserted before it, a beat removed (68).
    EXPECT_EQ(tracks[0].keys[1].row, 68) << text;
    EXPECT_EQ(result.exitStatus, 0) << result.err;
}

TEST(StudioMusic, AFifoAtTheMusicPathEndsWithStatus1NamingItInsteadOfWaiting) {
    TempDir dir;
    writeFixtureRes(dir.path(), 1.0);
    const std::string music = dir.path() + "/res/vexel_aineet.wav";
    ASSERT_EQ(std::remove(music.c_str()), 0);
    ASSERT_EQ(mkfifo(music.c_str(), 0644), 0);
    RunOptions options;
    options.program = kStudio;
    options.timeoutSeconds = 120.0;  // a start-up that waits on the FIFO is killed here and fails below
    const RunResult run = runQuillmoth(dir.path(), options);
    EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("Failed to open music from ./res/vexel_aineet.wav\n"
                           "./res/vexel_aineet.wav is a FIFO, not a regular file\n"),
              std::string::npos)
        << run.err;
}

// --check: no window, no X server.
class StudioCheck : public ::testing::Test {
protected:
    RunResult check(const std::string& dir, std::map<std::string, std::string> environment = {}) {
        RunOptions options;
        options.program = kStudio;
        options.arguments = {"--check"};
        options.unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
        options.environment = std::move(environment);
        options.timeoutSeconds = 120.0;
        return runQuillmoth(dir, options);
    }
};

TEST_F(StudioCheck, ACleanProductionGives0) {
    TempDir dir;
    writeFixtureRes(dir.path(), 1.0);
    const RunResult result = check(dir.path());
    EXPECT_EQ(result.exitStatus, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("[studio] check: 32 of 32 programs built\n"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("Include aware error parsing"), std::string::npos);
}

TEST_F(StudioCheck, TheProgramsCheckedAreTheProductionsScenesAndTwoPasses) {
    TempDir dir;
    writeFixtureRes(dir.path(), 1.0);
    writeWaltzProduction(dir.path());
    const RunResult clean = check(dir.path());
    EXPECT_EQ(clean.exitStatus, 0) << clean.out << clean.err;
    EXPECT_NE(clean.out.find("[studio] check: 5 of 5 programs built\n"), std::string::npos) << clean.out;

    writeFile(dir.path() + "/" + sceneFragmentFile(kWaltzScenes[2]), "#version 410 core\nvoid main() { nothing; }\n");
    const RunResult broken = check(dir.path());
    EXPECT_EQ(broken.exitStatus, 1) << broken.out << broken.err;
    EXPECT_NE(broken.out.find("[studio] check: ./" + sceneFragmentFile(kWaltzScenes[2]) + " (Third) did not build\n"),
              std::string::npos)
        << broken.out;
    EXPECT_NE(broken.out.find("[studio] check: 4 of 5 programs built\n"), std::string::npos) << broken.out;
}

// Read before anything else: the reader's message and status 1, with a
// window asked for or with --check, and nothing on standard output.
TEST_F(StudioCheck, AProductionFileThatCannotBeReadEndsStartUpWithItsLine) {
    TempDir dir;
    writeFixtureRes(dir.path(), 1.0);
    writeFile(dir.path() + "/res/production.conf", "name Broken\ntempo fast\n");
    RunOptions windowed;
    windowed.program = kStudio;
    windowed.timeoutSeconds = 120.0;
    for (const RunResult& result : {check(dir.path()), runQuillmoth(dir.path(), windowed)}) {
        EXPECT_EQ(result.exitStatus, 1) << result.out << result.err;
        EXPECT_EQ(result.err.rfind("res/production.conf:2: tempo ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find("'fast'"), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

TEST_F(StudioCheck, ABrokenProgramGives1WithTheAuthorsFileAndLineWhateverTheVendor) {
    TempDir dir;
    writeFixtureRes(dir.path(), 1.0);
    writeFile(dir.path() + "/res/shader/lib/util.glsl", "float helper() {\n    return 1.0;\n}\nfloat bad = nothing;\n");
    writeFile(dir.path() + "/" + sceneFragmentFile(7),
              "#version 410 core\n#include \"lib/util.glsl\"\nout vec4 fragColor;\nvoid main() { fragColor = "
              "vec4(helper()); }\n");
    // Mesa's log form, once under its own name and once posing as another
    // vendor whose rule the player would apply.
    for (const char* vendor : {"", "NVIDIA Corporation"}) {
        std::map<std::string, std::string> environment;
        if (*vendor) environment["force_gl_vendor"] = vendor;
        const RunResult result = check(dir.path(), environment);
        EXPECT_EQ(result.exitStatus, 1) << vendor << result.out << result.err;
        EXPECT_NE(result.out.find("./res/shader/lib/util.glsl:4:"), std::string::npos) << vendor << result.out;
        EXPECT_NE(result.out.find("[studio] check: ./" + sceneFragmentFile(7) + " (" + shippedScenes()[7].name +
                                  ") did not build\n"),
                  std::string::npos)
            << result.out;
        EXPECT_NE(result.out.find("[studio] check: 31 of 32 programs built\n"), std::string::npos) << result.out;
    }
}

}  // namespace
