// Scenes that see, as a user runs the programs: a picture named in the
// production file on screen upright (also the Windows player's), the spectrum
// of the music in captured frames (whole or in segments), a web audio shader
// pasted as the README shows it, and every bad input refused before anything
// starts.
#include "e2e_support.h"
#include "image/png_writer.h"
#include "music/wav_file.h"
#include "support/temp_dir.h"
#include "unit/capture_media_decode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const int kRate = 44100;

// A 4x4 RGBA picture whose corners are red (top left), green (top right),
// blue (bottom left) and a grey with alpha (bottom right); the rest black.
void writeCornersPng(const std::string& path) {
    std::vector<uint8_t> rgba(4 * 4 * 4, 0);
    const auto set = [&](int x, int yFromTop, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        uint8_t* p = &rgba[(static_cast<size_t>(yFromTop) * 4 + x) * 4];
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    };
    set(0, 0, 255, 0, 0, 255);
    set(3, 0, 0, 255, 0, 255);
    set(0, 3, 0, 0, 255, 255);
    set(3, 3, 10, 20, 30, 40);
    std::string error;
    ASSERT_TRUE(png::writePng(path, 4, 4, 4, rgba.data(), 4 * 4, error)) << error;
}

// Green when each corner texel is where a scene's coordinates put it, with
// the value the file stores (texture coordinate (0,0) is the lower left);
// red otherwise.
const char* const kCornersCheckScene =
    "#version 410 core\n"
    "uniform sampler2D tCorners;\n"
    "out vec4 fragColor;\n"
    "bool is(ivec2 at, vec4 want) { return all(lessThan(abs(texelFetch(tCorners, at, 0) - want), vec4(0.002))); }\n"
    "void main() {\n"
    "    bool upright = is(ivec2(0, 3), vec4(1, 0, 0, 1)) && is(ivec2(3, 3), vec4(0, 1, 0, 1))\n"
    "        && is(ivec2(0, 0), vec4(0, 0, 1, 1)) && is(ivec2(3, 0), vec4(10, 20, 30, 40) / 255.0)\n"
    "        && textureSize(tCorners, 0) == ivec2(4, 4);\n"
    "    fragColor = upright ? vec4(0.2, 0.8, 0.4, 1.0) : vec4(1.0, 0.0, 0.0, 1.0);\n"
    "}\n";

TEST(ScenePicture, APicturesCornersReachTheScreenUprightWithTheirStoredValues) {
    TempDir dir;
    writeFixtureRes(dir.path(), 30.0);
    writeCornersPng(dir.path() + "/res/pictures/corners.png");
    writeFile(dir.path() + "/res/shader/check.glsl", kCornersCheckScene);
    writeFile(dir.path() + "/res/production.conf",
              "image Corners nearest clamp res/pictures/corners.png\nscene Check check.glsl\n");
    const int want[3] = {51, 204, 102};
    int got[3] = {-1, -1, -1};
    const RunResult run = playUntilTheScreenCentreShows(dir.path(), want, 2, got);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 2) << "channel " << c << " (red: a corner is wrong)";
}

// Music: a -6 dBFS sine at bin 40 of a 2048-sample transform for the first
// second, then at bin 100.
void writeSineMusic(const std::string& path, double seconds) {
    std::vector<int16_t> samples(static_cast<size_t>(seconds * kRate) * 2);
    for (size_t frame = 0; frame < samples.size() / 2; ++frame) {
        const double bin = frame < static_cast<size_t>(kRate) ? 40.0 : 100.0;
        const double hertz = bin * kRate / 2048.0;
        const auto value = static_cast<int16_t>(std::lround(16383.0 * std::sin(2.0 * M_PI * hertz * frame / kRate)));
        samples[frame * 2] = samples[frame * 2 + 1] = value;
    }
    std::string error;
    ASSERT_TRUE(writeWavFile(path, samples, kRate, 2, error)) << error;
}

class SceneSpectrum : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        writeFixtureRes(dir.path(), 2.0);
        writeSineMusic(dir.path() + "/res/vexel_aineet.wav", 2.0);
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

// The middle of the brightest columns of a frame's bottom row (RGB24, rows
// top to bottom): a tone lights its bin and, through the window, its
// neighbours as brightly.
int brightestColumn(const std::vector<uint8_t>& rgb, int width, int height) {
    const size_t row = static_cast<size_t>(height - 1) * width * 3;
    uint8_t top = 0;
    for (int x = 0; x < width; ++x) top = std::max(top, rgb[row + x * 3]);
    int first = -1, last = -1;
    for (int x = 0; x < width; ++x) {
        if (rgb[row + x * 3] != top) continue;
        if (first < 0) first = x;
        last = x;
    }
    return (first + last) / 2;
}

TEST_F(SceneSpectrum, CapturedFramesShowTheMusicAtTheirOwnTimeWholeOrInSegments) {
    // Scene 0 shows the spectrum row, texel for texel, in grey.
    writeFile(dir.path() + "/res/shader/basic_frag.glsl",
              "#version 410 core\n"
              "uniform sampler2D tSpectrum;\n"
              "out vec4 fragColor;\n"
              "void main() { fragColor = vec4(texelFetch(tSpectrum, ivec2(gl_FragCoord.x, 0), 0).xxx, 1.0); }\n");
    const std::vector<std::string> common = {"--size", "512x16", "--fps", "30", "--no-audio"};
    auto with = [&common](std::vector<std::string> more) {
        more.insert(more.end(), common.begin(), common.end());
        return more;
    };
    const RunResult whole = capture(with({"--out", "out/whole.mkv", "--frames", "20:40"}));
    ASSERT_EQ(whole.exitStatus, 0) << whole.err;
    ASSERT_EQ(capture(with({"--out", "out/a.mkv", "--frames", "20:31"})).exitStatus, 0);
    ASSERT_EQ(capture(with({"--out", "out/b.mkv", "--frames", "31:40"})).exitStatus, 0);
    const capture_test::DecodedMedia single = decode("out/whole.mkv");
    const capture_test::DecodedMedia a = decode("out/a.mkv");
    const capture_test::DecodedMedia b = decode("out/b.mkv");
    ASSERT_EQ(single.frames.size(), 20u);
    ASSERT_EQ(a.frames.size() + b.frames.size(), 20u);
    for (size_t i = 0; i < single.frames.size(); ++i) {
        const int64_t frame = 20 + static_cast<int64_t>(i);
        // Frame 30 ends its window on sample 44100, the first of the new tone:
        // the old one still fills it.
        EXPECT_EQ(brightestColumn(single.frames[i], 512, 16), frame <= 30 ? 40 : 100) << "frame " << frame;
        const std::vector<uint8_t>& segment = i < a.frames.size() ? a.frames[i] : b.frames[i - a.frames.size()];
        EXPECT_TRUE(segment == single.frames[i]) << "frame " << frame << " differs between the segments and one run";
    }
}

// The README's shell block that writes `file` and the line after it, with
// ~/garden as `root`: the pasted web shader and its production lines.
std::string readmeBlockWriting(const std::string& readme, const std::string& marker) {
    const size_t end = readme.find(marker);
    if (end == std::string::npos) return "";
    const size_t start = readme.rfind("\n\n", end);
    const size_t stop = readme.find("\n\n", end);
    return readme.substr(start + 2, stop - start - 2);
}

// Runs the README's block that holds `marker` in `root`, as if it were ~/garden.
void runReadmeBlock(const std::string& marker, const std::string& root) {
    std::ifstream file(std::string(QUILLMOTH_SOURCE_DIR) + "/README.md");
    std::stringstream readme;
    readme << file.rdbuf();
    std::string block = readmeBlockWriting(readme.str(), marker);
    ASSERT_FALSE(block.empty()) << "the README has no block with " << marker;
    for (size_t at = block.find("~/garden"); at != std::string::npos; at = block.find("~/garden", at))
        block.replace(at, 8, root);
    writeFile(root + "/paste.sh", block + "\n");
    ASSERT_EQ(std::system(("bash " + root + "/paste.sh").c_str()), 0) << block;
}

TEST_F(SceneSpectrum, TheReadmesPastedWebAudioShaderDrawsTheMusic) {
    writeFile(dir.path() + "/res/production.conf", "tempo 145\n");
    runReadmeBlock("'channels Bars spectrum noise'", dir.path());

    const RunResult run = capture({"--out", "out/bars.mkv", "--size", "512x64", "--frames", "15:16", "--no-audio"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.out.find("[shader] Shader ./res/shader/bars.glsl loaded"), std::string::npos) << run.out;
    const capture_test::DecodedMedia media = decode("out/bars.mkv");
    ASSERT_EQ(media.frames.size(), 1u);
    // Near the top the bar of the tone's bin stands high; a bin far from it is low.
    const std::vector<uint8_t>& rgb = media.frames[0];
    const auto at = [&](int x, int yFromTop) { return rgb[(static_cast<size_t>(yFromTop) * 512 + x) * 3]; };
    EXPECT_GE(at(40, 4), 140) << "the tone's bar";
    EXPECT_LE(at(300, 4), 80) << "a silent bin's bar";
}

// A scene whose buffer counts its frames on screen: the capture of a
// segment that starts far into its stretch renders from the stretch's start,
// and the segments join into the whole capture, frame for frame.
TEST_F(SceneSpectrum, SegmentsOfACaptureWithMemoryJoinIntoTheWholeCapture) {
    writeSineMusic(dir.path() + "/res/vexel_aineet.wav", 6.0);
    writeFile(dir.path() + "/res/shader/count.glsl",
              "#version 410 core\n"
              "uniform sampler2D tCount;\n"
              "out vec4 fragColor;\n"
              "void main() { fragColor = texelFetch(tCount, ivec2(gl_FragCoord.xy), 0) + vec4(1.0 / 256.0); }\n");
    writeFile(dir.path() + "/res/shader/show.glsl",
              "#version 410 core\n"
              "uniform sampler2D tCount;\n"
              "out vec4 fragColor;\n"
              "void main() { fragColor = vec4(texelFetch(tCount, ivec2(gl_FragCoord.xy), 0).rgb, 1.0); }\n");
    writeFile(dir.path() + "/res/production.conf", "scene Show show.glsl\nbuffer Show Count count.glsl\n");
    const std::vector<std::string> common = {"--size", "64x36", "--fps", "30", "--no-audio"};
    auto with = [&common](std::vector<std::string> more) {
        more.insert(more.end(), common.begin(), common.end());
        return more;
    };
    ASSERT_EQ(capture(with({"--out", "out/whole.mkv", "--frames", "100:140"})).exitStatus, 0);
    const RunResult late = capture(with({"--out", "out/b.mkv", "--frames", "120:140"}));
    ASSERT_EQ(late.exitStatus, 0) << late.err;
    EXPECT_NE(late.err.find("Show remembers back to frame 0: rendering the 120 frames before 120 first"),
              std::string::npos)
        << late.err;
    ASSERT_EQ(capture(with({"--out", "out/a.mkv", "--frames", "100:120"})).exitStatus, 0);
    const capture_test::DecodedMedia whole = decode("out/whole.mkv");
    const capture_test::DecodedMedia a = decode("out/a.mkv");
    const capture_test::DecodedMedia b = decode("out/b.mkv");
    ASSERT_EQ(whole.frames.size(), 40u);
    ASSERT_EQ(a.frames.size() + b.frames.size(), 40u);
    for (size_t i = 0; i < whole.frames.size(); ++i) {
        const std::vector<uint8_t>& segment = i < a.frames.size() ? a.frames[i] : b.frames[i - a.frames.size()];
        EXPECT_TRUE(segment == whole.frames[i]) << "frame " << 100 + i << " differs";
    }
    // Frame n is the buffer's (n + 1)th step: 101 of 256 at frame 100.
    EXPECT_NEAR(whole.frames[0][(18 * 64 + 32) * 3], 101 * 255 / 256, 2);
}

// The README's web multipass shader, pasted as it says: the player's screen
// and the capture's frame show the colour its buffer eases to.
TEST_F(SceneSpectrum, TheReadmesPastedMultipassShaderDrawsTheSameInThePlayerAndTheCapture) {
    writeFixtureRes(dir.path(), 30.0);
    writeFile(dir.path() + "/res/production.conf", "tempo 145\n");
    runReadmeBlock("'buffer Ease A ease_a.glsl'", dir.path());
    const RunResult run = capture({"--out", "out/ease.mkv", "--size", "64x36", "--frames", "60:61", "--no-audio"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const capture_test::DecodedMedia media = decode("out/ease.mkv");
    ASSERT_EQ(media.frames.size(), 1u);
    const uint8_t* centre = &media.frames[0][(18 * 64 + 32) * 3];
    const int captured[3] = {centre[0], centre[1], centre[2]};
    const int want[3] = {51, 153, 230};
    EXPECT_TRUE(coloursNear(captured, want, 3)) << captured[0] << "," << captured[1] << "," << captured[2];

    int got[3] = {-1, -1, -1};
    const RunResult played = playUntilTheScreenCentreShows(dir.path(), captured, 3, got);
    EXPECT_EQ(played.exitStatus, 0) << played.err;
    EXPECT_TRUE(coloursNear(got, captured, 3)) << got[0] << "," << got[1] << "," << got[2];
}

// A buffer that does not build is refused as a scene is: the capture
// writes no black frames for it.
TEST_F(SceneSpectrum, TheCaptureRefusesABufferThatDoesNotBuild) {
    writeFile(dir.path() + "/res/shader/broken.glsl", "void mainImage(out vec4 c, in vec2 p) { c = nothing; }\n");
    writeFile(dir.path() + "/res/production.conf", "buffer Basic A broken.glsl\n");
    const RunResult run = capture({"--out", "out/f.mkv", "--size", "64x36", "--frames", "0:2", "--no-audio"});
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    EXPECT_NE(run.out.find("[demo] ./res/shader/broken.glsl (Basic.A) did not build\n"), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(dir.path() + "/out/f.mkv"));
}

// The production printer says the inputs as the programs read them: the
// release packs the pictures by its image lines.
TEST_F(SceneSpectrum, TheProductionPrinterSaysThePicturesChannelsAndBuffers) {
    writeCornersPng(dir.path() + "/res/my pictures/logo.png");
    writeFile(dir.path() + "/res/production.conf",
              "scene Fluid fluid.glsl\n"
              "scene Fluid fluid2.glsl\n"
              "image Logo nearest res/my pictures/logo.png\n"
              "buffer Fluid Dye dye.glsl\n"
              "channels Fluid Dye noise\n"
              "channels Fluid.Dye previous Logo spectrum\n");
    RunOptions options;
    options.program = QUILLMOTH_PRODUCTION_EXE;
    const RunResult run = runQuillmoth(dir.path(), options);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // The clock's rows per second (145 / 60 x 8 in single precision) and the
    // tracks' files, for the scripts.
    for (const char* line :
         {"rows-per-second 19.333333969116211\n", "tracks res/rocket/demo.tracks\n", "track-files res/rocket/sync\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
    const size_t from = run.out.find("scene Fluid fluid.glsl\n");
    ASSERT_NE(from, std::string::npos) << run.out;
    EXPECT_EQ(run.out.substr(from),
              "scene Fluid fluid.glsl\n"
              "scene Fluid fluid2.glsl\n"
              "image Logo nearest repeat res/my pictures/logo.png\n"
              "channels Fluid Dye noise none none\n"
              "buffer Fluid Dye dye.glsl\n"
              "channels Fluid.Dye previous Logo spectrum none\n"
              "inputs tNoise tSpectrum tPrevious tLogo\n");
}

// Every bad input ends the program before it builds or writes anything, with
// the line or file and why on standard error and status 1.
TEST_F(SceneSpectrum, BadPicturesAndChannelsAreRefusedBeforeAnythingStarts) {
    writeCornersPng(dir.path() + "/res/good.png");
    std::ifstream good(dir.path() + "/res/good.png", std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(good)), std::istreambuf_iterator<char>());
    std::string huge = png;  // the header says 20000 wide; its checksum is left as it is
    huge[16] = 0, huge[17] = 0, huge[18] = 0x4e, huge[19] = 0x20;
    const struct {
        const char* conf;
        bool writeBad;  // res/bad.png holds `file`
        std::string file;
        const char* error;
    } cases[] = {
        {"image Logo blurry res/good.png", false, "", "res/production.conf:1: image Logo: 'blurry' is not an option"},
        {"image Logo res/good.png\nimage Logo res/good.png", false, "",
         "res/production.conf:2: image Logo is given twice (first on line 1)"},
        {"image logo res/good.png", false, "",
         "res/production.conf:1: image name 'logo' must start with an upper-case"},
        {"image Logo res/none.png", false, "", "res/none.png: "},
        {"image Logo res/bad.png", true, "", "res/bad.png: is empty"},
        {"image Logo res/bad.png", true, png.substr(0, png.size() / 2), "res/bad.png: "},
        {"image Logo res/bad.png", true, "void main() {}\n", "res/bad.png: is not a PNG or JPEG picture"},
        {"image Logo res/bad.png", true, huge, "res/bad.png: "},
        {"channels Nowhere noise", false, "", "res/production.conf:1: channels for an unknown scene 'Nowhere'"},
        {"channels Basic noise noise noise noise spectrum", false, "",
         "res/production.conf:1: channels takes at most four"},
        {"channels Basic Logo", false, "", "res/production.conf:1: channels for Basic: 'Logo' is no input"},
        {"buffer Nowhere A a.glsl", false, "", "res/production.conf:1: buffer for an unknown scene 'Nowhere'"},
        {"buffer Basic A a\nbuffer Basic B b\nbuffer Basic C c\nbuffer Basic D d\nbuffer Basic E e", false, "",
         "res/production.conf:5: buffer Basic.E is Basic's fifth"},
        {"image Logo res/good.png\nbuffer Basic Logo a.glsl", false, "",
         "res/production.conf:2: buffer Basic.Logo has the name of an image (line 1)"},
        {"buffer Basic A a.glsl\nchannels Basic B", false, "",
         "res/production.conf:2: channels for Basic: 'B' is no input"},
    };
    for (const auto& c : cases) {
        writeFile(dir.path() + "/res/production.conf", std::string(c.conf) + "\n");
        fs::remove(dir.path() + "/res/bad.png");
        if (c.writeBad) writeFile(dir.path() + "/res/bad.png", c.file);
        const RunResult run = capture({"--out", "out/refused.mkv", "--size", "64x36", "--frames", "0:2"});
        EXPECT_EQ(run.exitStatus, 1) << c.conf;
        EXPECT_EQ(run.err.rfind(c.error, 0), 0u) << c.conf << "\n  said: " << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
        EXPECT_EQ(run.out.find("[shader]"), std::string::npos) << c.conf << ": something was built\n" << run.out;
        EXPECT_FALSE(fs::exists(dir.path() + "/out")) << c.conf << ": something was written";
    }
}

}  // namespace
