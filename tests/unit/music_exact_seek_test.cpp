// Where the exact-seek source sends a seek: the WAV layout and frame offsets.
#include "music/exact_seek_source.h"
#include "music/wav_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ExactSeek, LayoutOfAPcmWav) {
    const std::vector<uint8_t> wav = encodeWav(std::vector<int16_t>(44100 * 2 * 3), 44100, 2);
    WavLayout layout;
    std::string error;
    ASSERT_TRUE(readWavLayout(wav.data(), wav.size(), wav.size(), layout, error)) << error;
    EXPECT_EQ(layout.sampleRate, 44100u);
    EXPECT_EQ(layout.blockAlign, 4u);
    EXPECT_EQ(layout.dataStart, 44u);
    EXPECT_EQ(layout.dataSize, 44100u * 4 * 3);
}

TEST(ExactSeek, ChunksBeforeTheDataAreSkippedAndAShortFileClampsTheData) {
    std::vector<uint8_t> wav = encodeWav(std::vector<int16_t>(400), 22050, 1);
    // A "LIST" chunk of odd length (padded) between "fmt " and "data".
    const std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    wav.insert(wav.begin() + 36, list.begin(), list.end());
    WavLayout layout;
    std::string error;
    ASSERT_TRUE(readWavLayout(wav.data(), wav.size(), wav.size() - 100, layout, error)) << error;
    EXPECT_EQ(layout.blockAlign, 2u);
    EXPECT_EQ(layout.dataStart, 44u + list.size());
    EXPECT_EQ(layout.dataSize, 800u - 100u);
}

TEST(ExactSeek, AnythingElseIsNoWav) {
    std::vector<uint8_t> wav = encodeWav(std::vector<int16_t>(8), 44100, 2);
    WavLayout layout;
    std::string error;
    const std::string ogg = "OggS and more bytes than a header";
    EXPECT_FALSE(
        readWavLayout(reinterpret_cast<const unsigned char*>(ogg.data()), ogg.size(), ogg.size(), layout, error));
    EXPECT_FALSE(readWavLayout(wav.data(), 30, wav.size(), layout, error)) << "cut inside the format";
    std::vector<uint8_t> floats = wav;
    floats[20] = 3;  // IEEE float samples: the mixer plays them, and they seek alike
    ASSERT_TRUE(readWavLayout(floats.data(), floats.size(), floats.size(), layout, error)) << error;
    EXPECT_EQ(layout.encoding, kWavFloat);
    std::vector<uint8_t> alaw = wav;
    alaw[20] = 6;
    EXPECT_FALSE(readWavLayout(alaw.data(), alaw.size(), alaw.size(), layout, error));
    std::vector<uint8_t> noData = wav;
    noData[36] = 'x';
    EXPECT_FALSE(readWavLayout(noData.data(), noData.size(), noData.size(), layout, error));
}

TEST(ExactSeek, FrameOffsetsLandOnFramesWithinTheData) {
    WavLayout layout;
    layout.sampleRate = 44100;
    layout.blockAlign = 4;
    layout.dataStart = 44;
    layout.dataSize = 44100 * 4 * 10;
    EXPECT_EQ(frameOffset(layout, 0.0), 44u);
    EXPECT_EQ(frameOffset(layout, 1.0), 44u + 44100u * 4);
    EXPECT_EQ(frameOffset(layout, 1.655), 44u + 72986u * 4);  // 72985.5 frames: the next whole one
    // Row 32 at 145 BPM, 8 rows a beat: 72993.1 frames. The frame before it
    // would be reported as row 31.9999, the scene before the row's.
    const double row32 = 32.0 / (145.0 * 8.0 / 60.0);
    const uint64_t frame = (frameOffset(layout, row32) - 44u) / 4;
    EXPECT_GE(static_cast<double>(frame) / 44100.0, row32);
    EXPECT_EQ(frame, 72994u);
    EXPECT_EQ(frameOffset(layout, -2.0), 44u);
    EXPECT_EQ(frameOffset(layout, 99.0), 44u + layout.dataSize);
}

}  // namespace
