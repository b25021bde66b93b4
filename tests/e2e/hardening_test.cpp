// The player against special files a user or a broken checkout can put in
// place of its inputs: each is refused at once with a message naming it, and
// the run goes on to the end of the music.
#include "e2e_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::string writeEmpty(const std::string& path) {
    writeFile(path, "");
    return path;
}

TEST(Hardening, SpecialFilesHugeTracksAndNulBytesFailTheirStageOrTrackWithoutHangingTheRun) {
    using namespace std::string_literals;
    TempDir dir;
    writeFixtureRes(dir.path(), 1.0);
    const std::string shaders = dir.path() + "/res/shader/";
    // Three scenes, each broken its own way (scenes 4 and 24 share a file:
    // neither is used); the tracks that pick the scenes a FIFO and a file far
    // larger than any track.
    const std::string pipeScene = sceneFragmentFile(0);
    const std::string zeroScene = sceneFragmentFile(1);
    const std::string nulScene = sceneFragmentFile(2);
    writeFile(dir.path() + "/" + pipeScene, "#version 410 core\n#include \"lib/pipe.glsl\"\n");
    writeFile(dir.path() + "/" + zeroScene, "#version 410 core\n#include \"lib/zero.glsl\"\n");
    writeFile(dir.path() + "/" + nulScene, "#version 410 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\0\n"s);
    ASSERT_EQ(mkdir((shaders + "lib").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo((shaders + "lib/pipe.glsl").c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", (shaders + "lib/zero.glsl").c_str()), 0);
    ASSERT_EQ(mkfifo((dir.path() + "/res/rocket/sync_pingScene.track").c_str(), 0644), 0);
    // A gigabyte of zeros without writing them.
    ASSERT_EQ(truncate(writeEmpty(dir.path() + "/res/rocket/sync_pongScene.track").c_str(), off_t(1) << 30), 0);

    RunOptions options;
    options.timeoutSeconds = 120.0;  // a hang is killed here and fails below
    const RunResult run = runQuillmoth(dir.path(), options);
    EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;

    EXPECT_EQ(count(run.out,
                    "[shader] Unable to open file './res/shader/lib/pipe.glsl'\n"
                    "[shader] './res/shader/lib/pipe.glsl' is a FIFO, not a regular file\n"),
              1u)
        << run.out;
    EXPECT_EQ(count(run.out,
                    "[shader] Unable to open file './res/shader/lib/zero.glsl'\n"
                    "[shader] './res/shader/lib/zero.glsl' is a character device, not a regular file\n"),
              1u)
        << run.out;
    EXPECT_EQ(count(run.out, "[shader] NUL byte in './" + nulScene + "' on line 3\n"), 1u) << run.out;
    EXPECT_EQ(count(run.out, " loaded\n"), 29u) << run.out;
    EXPECT_EQ(run.err,
              "[sync] Track file 'res/rocket/sync_pingScene.track' is a FIFO, not a regular file; "
              "the track stays empty\n"
              "[sync] Track file 'res/rocket/sync_pongScene.track' is 1073741824 bytes, over the 16777216-byte "
              "limit for a track file (room for 1864134 keys, more than any track needs); the track stays empty\n");
}

TEST(Hardening, AShaderThatIsItselfAFifoFailsLikeAMissingOne) {
    TempDir dir;
    writeFixtureRes(dir.path(), 1.0);
    const std::string composite = dir.path() + "/res/shader/composite_frag.glsl";
    ASSERT_EQ(unlink(composite.c_str()), 0);
    ASSERT_EQ(mkfifo(composite.c_str(), 0644), 0);
    RunOptions options;
    options.timeoutSeconds = 120.0;
    const RunResult run = runQuillmoth(dir.path(), options);
    EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
    EXPECT_EQ(count(run.out,
                    "[shader] Unable to open file './res/shader/composite_frag.glsl'\n"
                    "[shader] './res/shader/composite_frag.glsl' is a FIFO, not a regular file\n"),
              1u)
        << run.out;
    EXPECT_EQ(run.err, "");
}

}  // namespace

namespace {

// A WAV header claiming `channels` and `rate` over a few silent bytes.
std::string wavClaiming(uint32_t channels, uint32_t rate, uint32_t dataSize, uint32_t bytesPresent) {
    std::string bytes;
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    bytes += "RIFF";
    put(36 + dataSize, 4);
    bytes += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(channels, 2);
    put(rate, 4);
    put(rate * channels * 2, 4);
    put(channels * 2, 2);
    put(16, 2);
    bytes += "data";
    put(dataSize, 4);
    bytes.append(bytesPresent, '\0');
    return bytes;
}

}  // namespace

// Music no program can use, each in the music's place: the player says it
// can't open it (its own words) and the capture why, each with status 1 and
// at once; music whose sizes lie but whose samples are there is used.
TEST(Hardening, BadMusicEndsThePlayerAndTheCaptureWithItsReason) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;  // the capture's reason; "" where the music is used
    };
    const std::string text = "These are the liner notes, not a song.\n";
    // An Ogg Vorbis whose vendor string claims some 2 GiB.
    std::string lyingOgg = readFile(QUILLMOTH_TEST_MUSIC_DIR "/tone_48k.ogg");
    const size_t vendorAt = lyingOgg.find("\x03vorbis") + 7;
    ASSERT_LT(vendorAt, lyingOgg.size());
    lyingOgg[vendorAt + 3] = 0x7F;
    const Case cases[] = {
        {"empty", "", "is empty"},
        {"a text file", text, "is not a music file this program reads"},
        {"0 Hz", wavClaiming(2, 0, 4000, 4000), "has a sample rate of 0 Hz"},
        {"1000 channels", wavClaiming(1000, 44100, 4000, 4000), "has 1000 channels; only mono and stereo"},
        {"cut short after its header", wavClaiming(2, 44100, 4000, 0).substr(0, 30), "fmt chunk too short"},
        {"an Ogg Vorbis comment header that lies", lyingOgg,
         "is not an Ogg Vorbis stream this program can decode: its comment header claims more than it holds"},
        {"a data size of 4 GiB", wavClaiming(2, 44100, 0xFFFFFFFFu, 44100 * 4), ""},
        {"a data size of 0", wavClaiming(2, 44100, 0, 44100 * 4), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeFixtureRes(dir.path(), 1.0);
        writeFile(dir.path() + "/res/vexel_aineet.wav", c.bytes);

        RunOptions capture;
        capture.program = QUILLMOTH_CAPTURE_EXE;
        capture.arguments = {"--out", "out/a.mkv", "--size", "64x36", "--fps", "10", "--frames", "0:2"};
        capture.unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
        const RunResult captured = runQuillmoth(dir.path(), capture);
        if (*c.why) {
            EXPECT_EQ(captured.exitStatus, 1) << captured.err;
            EXPECT_NE(captured.err.find(std::string("quillmoth_capture: ./res/vexel_aineet.wav: ") + c.why),
                      std::string::npos)
                << captured.err;
        } else {
            EXPECT_EQ(captured.exitStatus, 0) << captured.err;
        }
        if (!*c.why) continue;
        const RunResult played = runQuillmoth(dir.path(), RunOptions());
        EXPECT_EQ(played.exitStatus, 1) << played.err;
        EXPECT_NE(played.err.find("Failed to open music from ./res/vexel_aineet.wav\n"), std::string::npos)
            << played.err;
        // The lying Ogg never reaches the mixer, whose Vorbis decoder trusts it.
        if (c.bytes == lyingOgg) {
            EXPECT_NE(played.err.find("./res/vexel_aineet.wav has an Ogg Vorbis comment header that claims more "
                                      "than it holds\n"),
                      std::string::npos)
                << played.err;
        }
    }
}
