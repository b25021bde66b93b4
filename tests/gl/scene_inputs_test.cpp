// What scenes see beside time and tracks, drawn by the pass graph: pictures
// upright and unchanged, the noise, the music's spectrum at the frame's own
// time, the web form's channels, and black for every sampler that names no
// input.
#include "demo/demo.h"
#include "demo/scene_table.h"
#include "demo_fixture.h"
#include "image/noise_picture.h"
#include "image/picture_file.h"
#include "music/music_decoder.h"
#include "music/spectrum.h"
#include "music/wav_file.h"
#include "support/alloc_counter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int kWidth = 64;
const int kHeight = 36;

std::vector<float> readTarget(const RenderTarget& target) {
    std::vector<float> rgba(static_cast<size_t>(target.width()) * target.height() * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer());
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(0, 0, target.width(), target.height(), GL_RGBA, GL_FLOAT, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return rgba;
}

const float* pixelAt(const std::vector<float>& rgba, int width, int x, int y) {
    return &rgba[(static_cast<size_t>(y) * width + x) * 4];
}

FrameInput at(double seconds, int width = kWidth, int height = kHeight) {
    FrameInput input;
    input.row = 0.0;
    input.seconds = seconds;
    input.timeStep = 1.0 / 30.0;
    input.width = width;
    input.height = height;
    return input;
}

// A 2x2 picture, bottom row first: red, green below; blue, a grey with alpha above.
Picture cornersPicture() {
    Picture picture;
    picture.width = 2;
    picture.height = 2;
    picture.pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 40};
    return picture;
}

// The same corners in 16 bits, where 128 of 65535 is a value 8 bits can't keep.
Picture corners16Picture() {
    Picture picture;
    picture.width = 2;
    picture.height = 2;
    picture.bitsPerChannel = 16;
    const uint16_t values[16] = {65535, 0, 0, 65535, 0, 65535, 0, 65535, 0, 0, 65535, 65535, 128, 128, 128, 65535};
    picture.pixels.resize(sizeof values);
    std::memcpy(picture.pixels.data(), values, sizeof values);
    return picture;
}

class SceneInputsTest : public DemoFixtureTest {
protected:
    double musicSeconds() const override { return 3.0; }

    // Scene 0 (on screen from the start) is `source`; its channels and the
    // production's pictures are the test's.
    bool build(const std::string& source, const ChannelList& channels, std::string& printed, int width = kWidth,
               int height = kHeight) {
        writeFile(productionPath(sceneFragmentFile(0)), source);
        DemoBuildOptions options;
        options.scenes[0].channels = channels;
        options.pictures = pictureEntries;
        options.pictureData = &pictures;
        bool built = false;
        printed = printedBy([&] { built = demo.build(width, height, options); });
        return built;
    }

    // The fixture's music made a sine: `hertz` for the first second, then
    // `laterHertz`, at half of full scale (-6 dBFS).
    void writeSineMusic(double hertz, double laterHertz) {
        const int rate = 44100;
        std::vector<int16_t> samples(static_cast<size_t>(musicSeconds() * rate) * 2);
        for (size_t frame = 0; frame < samples.size() / 2; ++frame) {
            const double f = frame < static_cast<size_t>(rate) ? hertz : laterHertz;
            const auto value = static_cast<int16_t>(std::lround(16383.0 * std::sin(2.0 * M_PI * f * frame / rate)));
            samples[frame * 2] = samples[frame * 2 + 1] = value;
        }
        std::string error;
        ASSERT_TRUE(writeWavFile(productionPath("res/vexel_aineet.wav"), samples, rate, 2, error)) << error;
    }

    std::vector<PictureEntry> pictureEntries;
    std::vector<Picture> pictures;
    Demo demo;
};

const char* const kPictureScene =
    "#version 410 core\n"
    "uniform vec2 uRes;\n"
    "uniform sampler2D tCorners;\n"
    "uniform sampler2D tDeep;\n"
    "layout(location = 0) out vec4 fragColor;\n"
    "void main() {\n"
    "    vec2 uv = gl_FragCoord.xy / uRes;\n"
    "    fragColor = uv.y < 0.5 ? texture(tCorners, vec2(uv.x, uv.y * 2.0))\n"
    "                           : texture(tDeep, vec2(uv.x, uv.y * 2.0 - 1.0));\n"
    "}\n";

TEST_F(SceneInputsTest, APictureReachesTheSceneUprightWithItsStoredValues) {
    PictureEntry corners{"Corners", "res/corners.png", PictureFilter::Nearest, PictureWrap::Clamp};
    PictureEntry deep{"Deep", "res/deep.png", PictureFilter::Nearest, PictureWrap::Clamp};
    pictureEntries = {corners, deep};
    pictures = {cornersPicture(), corners16Picture()};
    std::string printed;
    ASSERT_TRUE(build(kPictureScene, SceneEntry().channels, printed)) << printed;
    demo.render(at(0.0));
    const std::vector<float> rgba = readTarget(demo.pingTarget());
    struct Case {
        int x, y;
        float want[4];
    };
    // The lower half shows the 8-bit picture, the upper half the 16-bit one.
    const Case cases[] = {
        {1, 1, {1.0f, 0.0f, 0.0f, 1.0f}},
        {kWidth - 2, 1, {0.0f, 1.0f, 0.0f, 1.0f}},
        {1, kHeight / 2 - 2, {0.0f, 0.0f, 1.0f, 1.0f}},
        {kWidth - 2, kHeight / 2 - 2, {10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 40 / 255.0f}},
        {1, kHeight / 2 + 1, {1.0f, 0.0f, 0.0f, 1.0f}},
        {kWidth - 2, kHeight - 2, {128 / 65535.0f, 128 / 65535.0f, 128 / 65535.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        const float* pixel = pixelAt(rgba, kWidth, c.x, c.y);
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_NEAR(pixel[channel], c.want[channel], 2e-4) << "at " << c.x << "," << c.y << " channel " << channel;
    }
}

TEST_F(SceneInputsTest, ASamplerThatNamesNoInputReadsBlackAndIsNamedOnce) {
    // Read where the graph's own targets were bound a frame before: unit 0
    // held the ping target, which this scene draws into.
    const char* const scene =
        "#version 410 core\n"
        "uniform vec2 uRes;\n"
        "uniform sampler2D tLgo;\n"
        "uniform sampler2D uAnything;\n"
        "layout(location = 0) out vec4 fragColor;\n"
        "void main() {\n"
        "    vec2 uv = gl_FragCoord.xy / uRes;\n"
        "    fragColor = texture(tLgo, uv) + texture(uAnything, uv) + vec4(0.0, 0.0, 0.0, 0.25);\n"
        "}\n";
    std::string printed;
    ASSERT_TRUE(build(scene, SceneEntry().channels, printed)) << printed;
    printed += printedBy([&] {
        for (int frame = 0; frame < 3; ++frame) demo.render(at(frame / 30.0));
    });
    const std::string line = "[shader] ./" + sceneFragmentFile(0) +
                             ": sampler 'tLgo' names no input (tNoise, tSpectrum, tPrevious or t and an image's or "
                             "buffer's name); it reads black\n";
    const size_t first = printed.find(line);
    ASSERT_NE(first, std::string::npos) << printed;
    EXPECT_EQ(printed.find(line, first + 1), std::string::npos) << "said more than once:\n" << printed;
    EXPECT_EQ(printed.find("uAnything' names"), std::string::npos) << printed;
    const std::vector<float> rgba = readTarget(demo.pingTarget());
    for (const auto& [x, y] : {std::pair{0, 0}, {kWidth / 2, kHeight / 2}, {kWidth - 1, kHeight - 1}}) {
        const float* pixel = pixelAt(rgba, kWidth, x, y);
        EXPECT_EQ(pixel[0], 0.0f);
        EXPECT_EQ(pixel[1], 0.0f);
        EXPECT_EQ(pixel[2], 0.0f);
        EXPECT_EQ(pixel[3], 0.25f);
    }
}

TEST_F(SceneInputsTest, TheNoiseIsTheNoisePicturesBytes) {
    const char* const scene =
        "#version 410 core\n"
        "uniform sampler2D tNoise;\n"
        "layout(location = 0) out vec4 fragColor;\n"
        "void main() { fragColor = texelFetch(tNoise, ivec2(gl_FragCoord.xy), 0); }\n";
    std::string printed;
    ASSERT_TRUE(build(scene, SceneEntry().channels, printed)) << printed;
    demo.render(at(0.0));
    const std::vector<float> rgba = readTarget(demo.pingTarget());
    const Picture noise = noisePicture();
    for (const auto& [x, y] : {std::pair{0, 0}, {5, 3}, {kWidth - 1, kHeight - 1}}) {
        const float* pixel = pixelAt(rgba, kWidth, x, y);
        const uint8_t* want = &noise.pixels[(static_cast<size_t>(y) * noise.width + x) * 4];
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_EQ(std::lround(pixel[channel] * 255.0f), want[channel]) << x << "," << y << " channel " << channel;
    }
}

// The spectrum as a 512x2 picture: the scene shows tSpectrum texel for texel.
const char* const kSpectrumScene =
    "#version 410 core\n"
    "uniform sampler2D tSpectrum;\n"
    "layout(location = 0) out vec4 fragColor;\n"
    "void main() { fragColor = texelFetch(tSpectrum, ivec2(gl_FragCoord.xy), 0); }\n";

std::vector<uint8_t> shownSpectrum(const RenderTarget& target) {
    const std::vector<float> rgba = readTarget(target);
    std::vector<uint8_t> bytes(kSpectrumBytes);
    for (int row = 0; row < kSpectrumRows; ++row)
        for (int x = 0; x < kSpectrumWidth; ++x)
            bytes[static_cast<size_t>(row) * kSpectrumWidth + x] =
                static_cast<uint8_t>(std::lround(pixelAt(rgba, kSpectrumWidth, x, row)[0] * 255.0f));
    return bytes;
}

// The middle of the brightest bins: a tone lights its own bin and, through
// the window, its neighbours as brightly.
int brightestBin(const std::vector<uint8_t>& bytes) {
    uint8_t top = 0;
    for (int k = 0; k < kSpectrumWidth; ++k) top = std::max(top, bytes[static_cast<size_t>(k)]);
    int first = -1, last = -1;
    for (int k = 0; k < kSpectrumWidth; ++k) {
        if (bytes[static_cast<size_t>(k)] != top) continue;
        if (first < 0) first = k;
        last = k;
    }
    return (first + last) / 2;
}

TEST_F(SceneInputsTest, TheSpectrumIsTheMusicsAtTheFramesTimeWhateverCameBefore) {
    // Bin 40 and bin 100 of a 2048-sample transform at 44.1 kHz.
    const double rate = 44100.0;
    writeSineMusic(40 * rate / 2048, 100 * rate / 2048);
    std::string printed;
    ASSERT_TRUE(build(kSpectrumScene, SceneEntry().channels, printed, kSpectrumWidth, kSpectrumRows)) << printed;

    DecodedMusic music;
    std::string error;
    ASSERT_TRUE(decodeMusicFile(productionPath("res/vexel_aineet.wav"), music, error)) << error;
    SpectrumAnalyser analyser;
    const auto expected = [&](double seconds) {
        std::vector<uint8_t> bytes(kSpectrumBytes);
        analyser.analyse(music.samples.data(), music.frames(), music.info.channels,
                         firstFrameAtOrAfter(seconds, music.info.sampleRate), bytes.data());
        return bytes;
    };
    // In order, then a jump back as a seek makes, then a frame repeated as a
    // paused studio draws it.
    const double times[] = {0.5, 0.9, 1.5, 2.25, 0.5, 2.25, 2.25};
    // Decoded at set-up, not when the scene first comes on screen.
    EXPECT_TRUE(demo.sceneInputs().musicDecoded());
    demo.render(at(0.0, kSpectrumWidth, kSpectrumRows));  // the driver's first-use work is not ours
    for (double seconds : times) {
        const size_t allocations = allocationCount();
        demo.render(at(seconds, kSpectrumWidth, kSpectrumRows));
        // The music was decoded and the bindings made when the demo was built.
        EXPECT_EQ(allocationCount() - allocations, 0u) << "a frame allocated at " << seconds << " s";
        const std::vector<uint8_t> shown = shownSpectrum(demo.pingTarget());
        EXPECT_EQ(shown, expected(seconds)) << "at " << seconds << " s";
        EXPECT_EQ(brightestBin(shown), seconds < 1.0 ? 40 : 100) << "at " << seconds << " s";
    }
}

TEST_F(SceneInputsTest, AWebShaderReadsItsChannelsAndTheirSizes) {
    // Channel 0 the spectrum, 1 the noise, 2 a picture, 3 nothing.
    const char* const scene =
        "void mainImage(out vec4 fragColor, in vec2 fragCoord) {\n"
        "    if (fragCoord.x < 1.0) {\n"
        "        fragColor = vec4(iChannelResolution[0].xy, iChannelResolution[1].x, iChannelResolution[2].z);\n"
        "    } else if (fragCoord.x < 2.0) {\n"
        "        fragColor = vec4(iChannelResolution[3], iSampleRate);\n"
        "    } else if (fragCoord.x < 3.0) {\n"
        "        fragColor = vec4(texture(iChannel2, vec2(0.25)).rgb, texture(iChannel3, vec2(0.5)).a);\n"
        "    } else {\n"
        "        fragColor = vec4(iChannelTime[3], iFrameRate, iMouse.x + iDate.x, iGlobalTime);\n"
        "    }\n"
        "}\n";
    pictureEntries = {{"Corners", "res/corners.png", PictureFilter::Nearest, PictureWrap::Clamp}};
    pictures = {cornersPicture()};
    std::string printed;
    ASSERT_TRUE(build(scene, {"spectrum", "noise", "Corners", "none"}, printed)) << printed;
    demo.render(at(1.5));
    const std::vector<float> rgba = readTarget(demo.pingTarget());
    const auto expectPixel = [&](int x, std::vector<float> want) {
        const float* pixel = pixelAt(rgba, kWidth, x, 0);
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_NEAR(pixel[channel], want[static_cast<size_t>(channel)], 1e-3f * std::max(1.0f, want[channel]))
                << "x " << x << " channel " << channel;
    };
    expectPixel(0, {512.0f, 2.0f, 256.0f, 1.0f});
    expectPixel(1, {0.0f, 0.0f, 0.0f, 44100.0f});
    expectPixel(2, {1.0f, 0.0f, 0.0f, 0.0f});
    expectPixel(3, {1.5f, 30.0f, 2026.0f, 1.5f});
}

}  // namespace
