// The whole demo, run as a user runs it, against a small fixture res/ tree.
#include "demo/scene_table.h"
#include "e2e_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

std::string loadedLine(const std::string& fragmentFile) { return "[shader] Shader ./" + fragmentFile + " loaded\n"; }

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(Demo, RunsToTheEndOfTheMusicWithTheStartUpLinesInOrder) {
    TempDir dir;
    writeFixtureRes(dir.path(), 1.5);
    const std::vector<std::string> before = listFiles(dir.path());

    const RunResult run = runQuillmoth(dir.path(), {});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");

    // The driver's vendor is not one whose logs are traced (Mesa's name
    // varies between versions): one line per program names it.
    const std::string vendorPrefix = "[shader] Include aware error parsing not supported for '";
    const size_t at = run.out.find(vendorPrefix);
    ASSERT_NE(at, std::string::npos) << run.out;
    const std::string vendorLine = run.out.substr(at, run.out.find('\n', at) + 1 - at);
    EXPECT_EQ(vendorLine.substr(vendorLine.size() - 2), "'\n");

    // Samplers are uniforms of a type the shader system doesn't set; each is
    // reported once at build.
    const std::string sampler = "[shader] Unknown uniform type 35678\n";
    std::string expected = "Opened audio at 44100 Hz 16 bit stereo\n";
    for (int i = 0; i < static_cast<int>(shippedScenes().size()); ++i)
        expected += vendorLine + loadedLine(sceneFragmentFile(i));
    expected += vendorLine;
    for (int i = 0; i < 6; ++i) expected += sampler;
    expected += loadedLine("res/shader/composite_frag.glsl");
    expected += vendorLine + sampler + loadedLine("res/shader/render_quad_frag.glsl");
    EXPECT_EQ(run.out, expected);

    // The run writes no file: no settings, no logs, no tracks.
    EXPECT_EQ(listFiles(dir.path()), before);
}

// Music as musicians hand it over: the production names an Ogg Vorbis,
// FLAC or MP3 file (made by ffmpeg from the fixture's song) and the demo
// plays it to its end as it plays the WAV.
TEST(Demo, MusicInEveryFormatPlaysToItsEnd) {
    for (const char* extension : {"ogg", "flac", "mp3"}) {
        SCOPED_TRACE(extension);
        TempDir dir;
        writeFixtureRes(dir.path(), 1.5);
        const std::string song = std::string("res/song.") + extension;
        const std::string make = "cd '" + dir.path() + "' && ffmpeg -nostdin -v error -y -i res/vexel_aineet.wav " +
                                 song + " && rm res/vexel_aineet.wav";
        ASSERT_EQ(std::system(make.c_str()), 0) << make;
        writeFile(dir.path() + "/res/production.conf", "music " + song + "\n");
        const RunResult run = runQuillmoth(dir.path(), {});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out.rfind("Opened audio at 44100 Hz 16 bit stereo\n", 0), 0u) << run.out;
        EXPECT_NE(run.out.find(kLastProgramLoaded), std::string::npos) << run.out;
    }
}

TEST(Demo, AMissingMusicFileEndsWithStatus1BeforeAnyProgramIsBuilt) {
    TempDir dir;
    writeFixtureRes(dir.path(), 1.0);
    std::remove((dir.path() + "/res/vexel_aineet.wav").c_str());
    const RunResult run = runQuillmoth(dir.path(), {});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, "Opened audio at 44100 Hz 16 bit stereo\n");
    const std::string first = "Failed to open music from ./res/vexel_aineet.wav\n";
    EXPECT_EQ(run.err.substr(0, first.size()), first);
    EXPECT_EQ(count(run.err, "\n"), 2u) << run.err;  // the mixer's reason on its own line
}

TEST(Demo, AFifoOrDeviceAtTheMusicPathEndsWithStatus1NamingItInsteadOfWaiting) {
    struct Case {
        const char* what;
        std::string reason;
    };
    for (const Case& c :
         {Case{"fifo", "is a FIFO, not a regular file"}, Case{"device", "is a character device, not a regular file"}}) {
        TempDir dir;
        writeFixtureRes(dir.path(), 1.0);
        const std::string music = dir.path() + "/res/vexel_aineet.wav";
        ASSERT_EQ(std::remove(music.c_str()), 0);
        if (c.what == std::string("fifo")) {
            ASSERT_EQ(mkfifo(music.c_str(), 0644), 0);
        } else {
            ASSERT_EQ(symlink("/dev/zero", music.c_str()), 0);
        }
        RunOptions options;
        options.timeoutSeconds = 60.0;  // a start-up that waits on the file is killed here and fails below
        const RunResult run = runQuillmoth(dir.path(), options);
        EXPECT_EQ(run.exitStatus, 1) << c.what;
        EXPECT_EQ(run.out, "Opened audio at 44100 Hz 16 bit stereo\n") << c.what;
        EXPECT_EQ(run.err,
                  "Failed to open music from ./res/vexel_aineet.wav\n./res/vexel_aineet.wav " + c.reason + "\n");
    }
}

TEST(Demo, MissingShadersAndTracksDoNotStopTheRun) {
    TempDir dir;
    writeFixtureRes(dir.path(), 1.0);
    std::remove((dir.path() + "/res/shader/pedestal.glsl").c_str());
    std::remove((dir.path() + "/res/shader/kukkatunneli.glsl").c_str());
    // The scene tracks select exactly the two programs that failed to build,
    // so every frame binds and draws them; no other track file exists.
    writeTrack(dir.path() + "/res/rocket/sync_pingScene.track", {{0, 2.0f, 0}});
    writeTrack(dir.path() + "/res/rocket/sync_pongScene.track", {{0, 29.0f, 0}});
    const RunResult run = runQuillmoth(dir.path(), {});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(count(run.out, "[shader] Unable to open file './res/shader/pedestal.glsl'\n"), 1u);
    EXPECT_EQ(count(run.out, "[shader] Unable to open file './res/shader/kukkatunneli.glsl'\n"), 1u);
    EXPECT_EQ(count(run.out, " loaded\n"), 30u);
    EXPECT_EQ(run.err, "");
}

TEST(Demo, ACompileErrorInAnIncludedFileIsReportedAgainstThatFile) {
    TempDir dir;
    writeFixtureRes(dir.path(), 1.0);
    writeFile(dir.path() + "/res/shader/lib/colour.glsl",
              "// shared colour\n"
              "vec4 colour() {\n"
              "    return vec4(1.0, 0.0, 0.0, 1.0) + undefinedThing;\n"
              "}\n");
    writeFile(dir.path() + "/res/shader/ray_marching_frag.glsl",
              "#version 410 core\n"
              "uniform float uTime;\n"
              "#include \"lib/colour.glsl\"\n"
              "out vec4 fragColor;\n"
              "void main() { fragColor = colour() * uTime; }\n");
    RunOptions options;
    options.environment = {{"force_gl_vendor", "AMD"}};
    const RunResult run = runQuillmoth(dir.path(), options);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(count(run.out, "[shader] Include aware error parsing"), 0u);
    EXPECT_NE(run.out.find("[shader] ./res/shader/ray_marching_frag.glsl\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("./res/shader/lib/colour.glsl:3("), std::string::npos) << run.out;
    EXPECT_EQ(count(run.out, " loaded\n"), 31u);
}

// Runs the fixture with the given track files and gives the colour at the
// centre of the screen (see playUntilTheScreenCentreShows).
void screenWithTracks(const std::map<std::string, std::vector<SyncKey>>& tracks,
                      const std::map<std::string, std::string>& extraFiles, const int want[3], int got[3]) {
    TempDir dir;
    writeFixtureRes(dir.path(), 30.0);
    for (const auto& [name, keys] : tracks) {
        writeTrack(dir.path() + "/res/rocket/sync_" + name + ".track", keys);
    }
    for (const auto& [path, content] : extraFiles) writeFile(dir.path() + "/" + path, content);
    const RunResult run = playUntilTheScreenCentreShows(dir.path(), want, 2, got);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
}

void expectColour(const int got[3], const int want[3], const std::string& label) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 2) << label << " channel " << c;
}

TEST(DemoPicture, TheScreenShowsTheSceneThatThePingTrackSelects) {
    const struct {
        float value;
        int scene;
    } cases[] = {{29.5f, 29}, {2.9f, 2}, {45.0f, 29}, {-0.7f, 0}};  // no colour twice in a row
    for (const auto& c : cases) {
        int want[3];
        sceneColor(c.scene, want);
        int got[3] = {-1, -1, -1};
        // The pong scene is another one, so a mix-up shows.
        screenWithTracks({{"pingScene", {{0, c.value, 0}}}, {"pongScene", {{0, 7.0f, 0}}}}, {}, want, got);
        expectColour(got, want, "ping value " + std::to_string(c.value));
    }
}

TEST(DemoPicture, ATrackDrivenUniformReachesTheScreen) {
    const std::string pedestal =
        "#version 410 core\n"
        "uniform float uTime;\n"
        "uniform vec2 uRes;\n"
        "uniform float rLevel;\n"
        "out vec4 fragColor;\n"
        "void main() { fragColor = vec4(rLevel, 0.25, 0.75, 1.0) + vec4(step(1.0e30, uTime + uRes.x)); }\n";
    const int want[3] = {153, 64, 191};
    int got[3] = {-1, -1, -1};
    screenWithTracks({{"pingScene", {{0, 2.0f, 0}}}, {"Pedestal-3ArLevel", {{0, 0.6f, 0}}}},
                     {{"res/shader/pedestal.glsl", pedestal}}, want, got);
    expectColour(got, want, "rLevel 0.6");
}

}  // namespace
