// The capture as a user runs it: the real quillmoth_capture in a fixture
// production, with no display, its output decoded and checked frame by frame
// and sample by sample.
#include "demo/scene_table.h"
#include "e2e_support.h"
#include "music/tempo.h"
#include "music/wav_file.h"
#include "support/pcm24_wav.h"
#include "unit/capture_media_decode.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

const int kRate = 44100;
const double kMusicSeconds = 2.0;
const int64_t kClickSample = 33075;  // 0.75 s
const int kSwitchRow = 20;           // the ping track goes from scene 3 to scene 7 here
const int kFps = 30;

// The first frame whose row reaches `row`, from the tempo and the frame rate
// alone: frame n shows n / fps seconds.
int64_t firstFrameAtRow(double row, int fps) {
    const double rowsPerSecond =
        static_cast<double>(rowsPerSecondFor(kShippedTempo.beatsPerMinute, kShippedTempo.rowsPerBeat));
    int64_t n = static_cast<int64_t>(std::floor(row / rowsPerSecond * fps)) - 1;
    while (static_cast<double>(n) / fps * rowsPerSecond < row) ++n;
    return n;
}

// Which of the two fixture scenes a decoded RGB24 pixel shows: 3, 7, or -1.
int sceneAt(const std::vector<uint8_t>& rgb, int width, int height, int tolerance) {
    const size_t at = (static_cast<size_t>(height / 2) * width + width / 2) * 3;
    for (int scene : {3, 7}) {
        int want[3];
        sceneColor(scene, want);
        bool match = true;
        for (int c = 0; c < 3; ++c) match = match && std::abs(rgb[at + c] - want[c]) <= tolerance;
        if (match) return scene;
    }
    return -1;
}

// The README's command that starts with `prefix` (with its code block's
// indentation, so prose naming the command is passed over), through its
// continued (backslash-ended) lines; empty when the README has none.
std::string readmeCommand(const std::string& readme, const std::string& prefix) {
    const size_t start = readme.find(prefix);
    if (start == std::string::npos) return "";
    size_t end = start;
    for (;;) {
        end = readme.find('\n', end);
        if (end == std::string::npos) return readme.substr(start);
        if (readme[end - 1] != '\\') return readme.substr(start, end - start);
        ++end;
    }
}

// Replaces the one occurrence of `from`; false (and nothing replaced) when
// there is none or more than one.
bool replaceOnce(std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) return false;
    text.replace(at, from.size(), to);
    return true;
}

// The executable `name` on PATH, or "" when there is none.
std::string programOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

class Capture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        writeFixtureRes(dir.path(), kMusicSeconds);
        // The music: silence with one click.
        std::vector<int16_t> samples(static_cast<size_t>(kMusicSeconds * kRate) * 2, 0);
        samples[static_cast<size_t>(kClickSample) * 2] = 30000;
        samples[static_cast<size_t>(kClickSample) * 2 + 1] = 30000;
        std::string error;
        ASSERT_TRUE(writeWavFile(dir.path() + "/res/vexel_aineet.wav", samples, kRate, 2, error)) << error;
        writeTrack(dir.path() + "/res/rocket/sync_pingScene.track", {{0, 3.0f, 0}, {kSwitchRow, 7.0f, 0}});
    }

    RunResult capture(const std::vector<std::string>& arguments) { return runCapture(dir.path(), arguments); }

    capture_test::DecodedMedia decode(const std::string& relative) {
        capture_test::DecodedMedia media;
        std::string error;
        EXPECT_TRUE(capture_test::decodeMedia(dir.path() + "/" + relative, media, error)) << error;
        return media;
    }

    TempDir dir;
};

TEST_F(Capture, LosslessFramesShowTheirOwnTimeAndTheClickLandsOnItsSample) {
    const RunResult run = capture({"--out", "out/demo.mkv", "--size", "64x36", "--fps", "30", "--frames", "20:45"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.err.find("Captured 25 frames (20 to 44) at 64x36, 30 fps"), std::string::npos) << run.err;

    const capture_test::DecodedMedia media = decode("out/demo.mkv");
    ASSERT_EQ(media.frames.size(), 25u);
    EXPECT_EQ(media.width, 64);
    EXPECT_EQ(media.height, 36);
    EXPECT_EQ(media.frameRate.num, 30 * media.frameRate.den);
    // Matroska keeps times in milliseconds.
    EXPECT_NEAR(media.frameSeconds.front(), 20.0 / kFps, 0.0005);
    EXPECT_EQ(media.decodeErrors, 0);

    const int64_t switchFrame = firstFrameAtRow(kSwitchRow, kFps);
    ASSERT_GT(switchFrame, 20);
    ASSERT_LT(switchFrame, 45);
    for (size_t i = 0; i < media.frames.size(); ++i) {
        const int64_t frame = 20 + static_cast<int64_t>(i);
        EXPECT_EQ(sceneAt(media.frames[i], 64, 36, 0), frame < switchFrame ? 3 : 7) << "frame " << frame;
    }

    ASSERT_TRUE(media.hasAudio);
    EXPECT_EQ(media.sampleRate, kRate);
    // The audio starts with the first frame, to the container's millisecond,
    // and holds the music's samples from that frame's one on, exactly.
    EXPECT_NEAR(media.audioStartSeconds, 20.0 / kFps, 0.0005);
    const int64_t firstSample = 20 * kRate / kFps;
    EXPECT_EQ(firstSample + capture_test::loudestSample(media), kClickSample);
    // Exactly the rendered span of the music.
    EXPECT_EQ(static_cast<int64_t>(media.samples.size()) / media.channels, 25 * kRate / kFps);
}

TEST_F(Capture, H264FramesAndTheAacClickAreWhereTheyBelong) {
    const RunResult run = capture({"--out", "out/demo.mp4", "--size", "64x36", "--fps", "30", "--frames", "20:45"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const capture_test::DecodedMedia media = decode("out/demo.mp4");
    ASSERT_EQ(media.frames.size(), 25u);
    EXPECT_EQ(media.videoCodec, "h264");
    EXPECT_NEAR(media.frameSeconds.front(), 20.0 / kFps, 1e-3);
    const int64_t switchFrame = firstFrameAtRow(kSwitchRow, kFps);
    for (size_t i = 0; i < media.frames.size(); ++i) {
        const int64_t frame = 20 + static_cast<int64_t>(i);
        EXPECT_EQ(sceneAt(media.frames[i], 64, 36, 12), frame < switchFrame ? 3 : 7) << "frame " << frame;
    }
    ASSERT_TRUE(media.hasAudio);
    const double clickSeconds =
        media.audioStartSeconds + static_cast<double>(capture_test::loudestSample(media)) / kRate;
    EXPECT_NEAR(clickSeconds, static_cast<double>(kClickSample) / kRate, 0.001);
}

TEST_F(Capture, TwoRunsGiveTheSameFramesAndTwoJoinedSegmentsEqualOneRun) {
    const std::vector<std::string> common = {"--size", "64x36", "--fps", "30"};
    auto with = [&common](std::vector<std::string> more) {
        more.insert(more.end(), common.begin(), common.end());
        return more;
    };
    ASSERT_EQ(capture(with({"--out", "out/single.mkv", "--frames", "10:50"})).exitStatus, 0);
    ASSERT_EQ(capture(with({"--out", "out/again.mkv", "--frames", "10:50"})).exitStatus, 0);
    // Two segments rendered by two processes at once, as two machines would.
    RunResult first, second;
    std::thread a([&] { first = capture(with({"--out", "out/a.mkv", "--frames", "10:33", "--no-audio"})); });
    std::thread b([&] { second = capture(with({"--out", "out/b.mkv", "--frames", "33:50", "--no-audio"})); });
    a.join();
    b.join();
    ASSERT_EQ(first.exitStatus, 0) << first.err;
    ASSERT_EQ(second.exitStatus, 0) << second.err;
    const RunResult joined = capture({"--join", "out/joined.mkv", "out/a.mkv", "out/b.mkv"});
    ASSERT_EQ(joined.exitStatus, 0) << joined.err;

    const capture_test::DecodedMedia single = decode("out/single.mkv");
    const capture_test::DecodedMedia again = decode("out/again.mkv");
    const capture_test::DecodedMedia segmentA = decode("out/a.mkv");
    const capture_test::DecodedMedia both = decode("out/joined.mkv");
    EXPECT_FALSE(segmentA.hasAudio);
    ASSERT_EQ(single.frames.size(), 40u);
    EXPECT_TRUE(single.frames == again.frames) << "two runs differ";
    ASSERT_EQ(both.frames.size(), single.frames.size());
    EXPECT_EQ(both.frameSeconds, single.frameSeconds);
    EXPECT_TRUE(both.frames == single.frames) << "the join differs from a single run";
    ASSERT_TRUE(both.hasAudio);
    EXPECT_EQ(both.samples, single.samples);
}

// The README's GNU parallel line for segments, as written but with this
// machine as the only host and the fixture's size and frames, then the
// README's join line: the joined file is one run of the whole music, frame
// for frame and sample for sample. A change to either line fails here until
// this test follows it.
TEST_F(Capture, TheReadmesParallelSegmentsJoinIntoOneRun) {
    if (programOnPath("parallel").empty()) GTEST_SKIP() << "GNU parallel is not installed";
    const std::string readme = readFile(QUILLMOTH_SOURCE_DIR "/README.md");
    std::string segments = readmeCommand(readme, "    parallel -S ");
    const std::string join = readmeCommand(readme, "    build/tools/quillmoth_capture --join ");
    ASSERT_NE(segments, "") << "no GNU parallel line in the README";
    ASSERT_NE(join, "") << "no join line in the README";
    // The music lasts 2 s = 60 frames at 30 fps; the last segment runs to its end.
    const std::pair<std::string, std::string> fixtureSized[] = {
        {"-S host1,host2 ", "-S : "},
        {"--size 1280x720 ", "--size 64x36 "},
        {"::: 0:1200 1200:2400 2400:3600 3600: :::+", "::: 0:15 15:30 30:45 45: :::+"},
    };
    for (const auto& [from, to] : fixtureSized)
        ASSERT_TRUE(replaceOnce(segments, from, to)) << from << " in\n" << segments;

    // The README's commands run from the production's root, the capture where a build puts it.
    fs::create_directories(dir.path() + "/build/tools");
    fs::create_symlink(QUILLMOTH_CAPTURE_EXE, dir.path() + "/build/tools/quillmoth_capture");
    TempDir parallelHome;  // parallel's own files, away from the user's home
    auto shell = [&](const std::string& command) {
        RunOptions options;
        options.program = "/bin/sh";
        options.arguments = {"-c", command};
        options.environment = {{"PARALLEL_HOME", parallelHome.path()}};
        options.unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
        options.timeoutSeconds = 300.0;
        return runQuillmoth(dir.path(), options);
    };
    const RunResult rendered = shell(segments);
    ASSERT_EQ(rendered.exitStatus, 0) << segments << "\n" << rendered.out << rendered.err;
    EXPECT_EQ(listFiles(dir.path() + "/seg"),
              (std::vector<std::string>{"0001.mp4", "0002.mp4", "0003.mp4", "0004.mp4"}));
    const RunResult joined = shell(join);
    ASSERT_EQ(joined.exitStatus, 0) << join << "\n" << joined.err;
    ASSERT_EQ(capture({"--size", "64x36", "--fps", "30", "--out", "out/single.mp4"}).exitStatus, 0);

    const capture_test::DecodedMedia single = decode("out/single.mp4");
    const capture_test::DecodedMedia both = decode("out/quillmoth.mp4");
    ASSERT_EQ(single.frames.size(), 60u);
    ASSERT_EQ(both.frames.size(), single.frames.size());
    EXPECT_EQ(both.frameSeconds, single.frameSeconds);
    EXPECT_TRUE(both.frames == single.frames) << "the join differs from a single run";
    ASSERT_TRUE(both.hasAudio);
    EXPECT_EQ(both.samples, single.samples);
}

// A song at 48 kHz and 24 bits: the mkv's audio is at 48 kHz, 24-bit, and
// holds exactly the source's samples for the rendered frames.
TEST_F(Capture, A24Bit48kHzSongKeepsItsRateAndEverySampleInTheMkv) {
    const int rate = 48000;
    const std::vector<int32_t> source = distinct24BitSamples(static_cast<int64_t>(kMusicSeconds * rate));
    writeFile(dir.path() + "/res/vexel_aineet.wav", pcm24Wav(source, rate, 2));
    const RunResult run = capture({"--out", "out/deep.mkv", "--size", "64x36", "--fps", "30", "--frames", "20:45"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.err.find("Captured 25 frames (20 to 44) at 64x36, 30 fps"), std::string::npos) << run.err;

    const capture_test::DecodedMedia media = decode("out/deep.mkv");
    ASSERT_EQ(media.frames.size(), 25u);
    ASSERT_TRUE(media.hasAudio);
    EXPECT_EQ(media.sampleRate, rate);
    EXPECT_EQ(media.channels, 2);
    EXPECT_EQ(media.sampleFormat, "s32");
    EXPECT_EQ(media.bitsPerRawSample, 24);
    EXPECT_NEAR(media.audioStartSeconds, 20.0 / kFps, 0.0005);
    // Frames 20 to 44 at 30 fps are samples 32000 to 72000 at 48 kHz.
    const int64_t first = 20 * rate / kFps, end = 45 * rate / kFps;
    ASSERT_EQ(static_cast<int64_t>(media.samples32.size()), (end - first) * 2);
    int64_t differing = 0, firstDifference = -1;
    for (size_t i = 0; i < media.samples32.size(); ++i) {
        if (media.samples32[i] == source[static_cast<size_t>(first) * 2 + i] * 256) continue;
        if (differing++ == 0) firstDifference = static_cast<int64_t>(i);
    }
    EXPECT_EQ(differing, 0) << "first at sample " << firstDifference;
}

TEST_F(Capture, PastTheMusicsEndTheAudioIsSilenceForTheWholeSpan) {
    // The music lasts 2 s = 60 frames; frames 50 to 69 reach 10 frames past it.
    const RunResult run = capture({"--out", "out/tail.mkv", "--size", "32x18", "--fps", "30", "--frames", "50:70"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const capture_test::DecodedMedia media = decode("out/tail.mkv");
    EXPECT_EQ(media.frames.size(), 20u);
    ASSERT_TRUE(media.hasAudio);
    ASSERT_EQ(static_cast<int64_t>(media.samples.size()) / media.channels, 20 * kRate / kFps);
    for (int16_t sample : media.samples) ASSERT_EQ(sample, 0);
}

TEST_F(Capture, APatternWritesOnePngPerFrameNamedByItsIndex) {
    const RunResult run = capture({"--out", "out/frames/%04d.png", "--size", "32x18", "--frames", "5:8"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(listFiles(dir.path() + "/out"),
              (std::vector<std::string>{"frames", "frames/0005.png", "frames/0006.png", "frames/0007.png"}));
}

// One stream's fields from `ffprobe -of compact`: "stream|key=value|...".
std::map<std::string, std::string> compactFields(const std::string& line) {
    std::map<std::string, std::string> fields;
    std::istringstream parts(line);
    std::string part;
    while (std::getline(parts, part, '|')) {
        const size_t equals = part.find('=');
        if (equals != std::string::npos) fields[part.substr(0, equals)] = part.substr(equals + 1);
    }
    return fields;
}

// What a party asks of a video beside an entry, read back by ffprobe from the
// file as a party's organisers would: H.264 Main at level 4.1 or lower,
// 30 fps, yuv420p, AAC stereo at 128 kb/s or more.
TEST_F(Capture, APartyVideoIsMainProfileLevel41At30FpsWithStereoAac) {
    const std::string ffprobe = programOnPath("ffprobe");
    if (ffprobe.empty()) GTEST_SKIP() << "ffprobe is not installed";
    // Music with something in it everywhere, so the AAC encoder spends the
    // bit rate it was given (silence costs nothing).
    std::vector<int16_t> samples(static_cast<size_t>(kMusicSeconds * kRate) * 2);
    uint32_t noise = 12345;
    for (int16_t& sample : samples) {
        noise = noise * 1664525u + 1013904223u;
        sample = static_cast<int16_t>(static_cast<int32_t>(noise >> 16) - 32768) / 4;
    }
    std::string error;
    ASSERT_TRUE(writeWavFile(dir.path() + "/res/vexel_aineet.wav", samples, kRate, 2, error)) << error;

    const RunResult run = capture({"--party", "--size", "64x36", "--frames", "0:45"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.err.find("Captured 45 frames (0 to 44) at 64x36, 30 fps"), std::string::npos) << run.err;
    ASSERT_TRUE(fs::exists(dir.path() + "/out/quillmoth-party.mp4")) << "the default --party output";

    RunOptions probe;
    probe.program = ffprobe;
    probe.arguments = {"-v",
                       "error",
                       "-of",
                       "compact",
                       "-show_entries",
                       "stream=codec_type,codec_name,profile,level,width,height,r_frame_rate,avg_frame_rate,pix_fmt,"
                       "channels,bit_rate",
                       "out/quillmoth-party.mp4"};
    const RunResult probed = runQuillmoth(dir.path(), probe);
    ASSERT_EQ(probed.exitStatus, 0) << probed.err;
    std::map<std::string, std::string> video, audio;
    std::istringstream lines(probed.out);
    std::string line;
    int streams = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("stream|", 0) != 0) continue;
        ++streams;
        const auto fields = compactFields(line);
        (fields.count("codec_type") && fields.at("codec_type") == "audio" ? audio : video) = fields;
    }
    ASSERT_EQ(streams, 2) << probed.out;
    EXPECT_EQ(video["codec_name"], "h264") << probed.out;
    EXPECT_EQ(video["profile"], "Main") << probed.out;
    EXPECT_GT(std::atoi(video["level"].c_str()), 0) << probed.out;
    EXPECT_LE(std::atoi(video["level"].c_str()), 41) << probed.out;
    EXPECT_EQ(video["width"], "64");
    EXPECT_EQ(video["height"], "36");
    EXPECT_EQ(video["r_frame_rate"], "30/1");
    EXPECT_EQ(video["avg_frame_rate"], "30/1");
    EXPECT_EQ(video["pix_fmt"], "yuv420p");
    EXPECT_EQ(audio["codec_name"], "aac") << probed.out;
    EXPECT_EQ(audio["channels"], "2");
    EXPECT_GE(std::atol(audio["bit_rate"].c_str()), 128000) << probed.out;
}

// A 48 kHz song keeps its rate in the party's AAC, and a mono one is made
// stereo there (what a party asks), at the party's bit rate.
TEST_F(Capture, APartyVideoKeepsA48kHzSongsRateAndPlaysAMonoSongInStereo) {
    const std::string ffprobe = programOnPath("ffprobe");
    if (ffprobe.empty()) GTEST_SKIP() << "ffprobe is not installed";
    const int rate = 48000;
    // Noise, so the encoder spends its bit rate; frames of two samples make
    // kMusicSeconds of mono.
    const std::vector<int32_t> noise = distinct24BitSamples(static_cast<int64_t>(kMusicSeconds * rate) / 2);
    writeFile(dir.path() + "/res/vexel_aineet.wav", pcm24Wav(noise, rate, 1));
    const RunResult run = capture({"--party", "--size", "64x36", "--frames", "0:45"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;

    RunOptions probe;
    probe.program = ffprobe;
    probe.arguments = {"-v",
                       "error",
                       "-select_streams",
                       "a:0",
                       "-of",
                       "compact",
                       "-show_entries",
                       "stream=codec_name,sample_rate,channels,bit_rate",
                       "out/quillmoth-party.mp4"};
    const RunResult probed = runQuillmoth(dir.path(), probe);
    ASSERT_EQ(probed.exitStatus, 0) << probed.err;
    const auto audio = compactFields(probed.out.substr(0, probed.out.find('\n')));
    EXPECT_EQ(audio.count("codec_name") ? audio.at("codec_name") : "", "aac") << probed.out;
    EXPECT_EQ(audio.count("sample_rate") ? audio.at("sample_rate") : "", "48000") << probed.out;
    EXPECT_EQ(audio.count("channels") ? audio.at("channels") : "", "2") << probed.out;
    EXPECT_GE(std::atol(audio.count("bit_rate") ? audio.at("bit_rate").c_str() : "0"), 128000) << probed.out;
}

TEST_F(Capture, BadOptionsAreNamedBeforeAnythingStarts) {
    struct Case {
        std::vector<std::string> arguments;
        std::string named;
    };
    const Case cases[] = {
        {{"--fps", "0"}, "--fps"},
        {{"--size", "10x0"}, "--size"},
        {{"--size", "64"}, "--size"},
        {{"--frames", "5:5"}, "--frames"},
        {{"--frames", "x"}, "--frames"},
        {{"--crf", "60"}, "--crf"},
        {{"--bogus"}, "--bogus"},
        {{"--fps"}, "--fps"},
        {{"extra"}, "extra"},
        {{"--out", "out/demo.avi"}, "out/demo.avi"},
        {{"--join", "j.mkv"}, "--join"},
        {{"--out", "out/%s.png"}, "out/%s.png"},
        {{"--party", "--out", "out/entry.mkv"}, "out/entry.mkv"},
    };
    for (const Case& c : cases) {
        const RunResult run = capture(c.arguments);
        EXPECT_EQ(run.exitStatus, 2) << c.named;
        EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.out, "") << c.named;
    }
    EXPECT_FALSE(fs::exists(dir.path() + "/out"));

    const RunResult help = capture({"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.out.find("--frames A:B"), std::string::npos);
    EXPECT_NE(help.out.find("--join OUT"), std::string::npos);
    EXPECT_NE(help.out.find("--party"), std::string::npos);
}

TEST_F(Capture, AFifoInTheMusicsPlaceFailsAtOnceNamingIt) {
    const std::string music = dir.path() + "/res/vexel_aineet.wav";
    ASSERT_EQ(std::remove(music.c_str()), 0);
    ASSERT_EQ(mkfifo(music.c_str(), 0644), 0);
    const RunResult run = capture({"--out", "out/demo.mkv", "--size", "32x18", "--frames", "0:3"});
    EXPECT_EQ(run.exitStatus, 1);  // -1 when it waited on the FIFO until killed
    EXPECT_EQ(run.err, "quillmoth_capture: ./res/vexel_aineet.wav: is a FIFO, not a regular file\n");
    EXPECT_FALSE(fs::exists(dir.path() + "/out/demo.mkv"));
}

TEST_F(Capture, AnUnwritableOutputFailsAndLeavesNoFile) {
    writeFile(dir.path() + "/blocker", "a file, not a folder");
    const RunResult run = capture({"--out", "blocker/demo.mkv", "--size", "32x18", "--frames", "0:3"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find("blocker/demo.mkv"), std::string::npos) << run.err;
    EXPECT_EQ(readFile(dir.path() + "/blocker"), "a file, not a folder");
}

TEST_F(Capture, AnInterruptedCaptureLeavesNoFileUnderItsName) {
    RunOptions options;
    options.program = QUILLMOTH_CAPTURE_EXE;
    // Far more frames than the run will get to before the signal.
    // Far past the music's end, too: the silence there must cost no memory.
    options.arguments = {"--out", "out/long.mkv", "--size", "32x18", "--frames", "0:1000000000"};
    options.unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    options.waitFor = "render_quad_frag.glsl loaded";
    options.whileRunning = [](int pid) { kill(pid, SIGINT); };
    const RunResult run = runQuillmoth(dir.path(), options);
    EXPECT_EQ(run.exitStatus, 130) << run.err;
    EXPECT_NE(run.err.find("interrupted"), std::string::npos) << run.err;
    EXPECT_EQ(listFiles(dir.path() + "/out"), std::vector<std::string>{}) << "no file, not even a temporary one";
}

}  // namespace
