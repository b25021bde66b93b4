/*
 * Checks how a range of video frames becomes a range of music samples, and how those samples are
 * cut out and converted. The tests follow that path: frame numbers to sample positions, positions
 * to an AudioSpan holding samples and a count of trailing silence, then the output's bit depth,
 * integers and channel count. Positions and frameCount() count sample frames, while the samples
 * vectors are interleaved, so a stereo position is doubled to index them. All the music is built
 * in memory.
 */
#include "capture/audio_span.h"

#include "music/music_decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

// Frame f starts at sample f * rate / fps, rounded to the nearest: frame 5 at 30 fps and 44100 Hz
// is 5 * 1470 = 7350. The end of a range follows the same rule for its end frame, so an empty
// frame range gives an empty sample range.
TEST(CaptureAudioSpan, FramesMapToRoundedSamples) {
    const struct {
        int64_t first, end;
        int fps, rate;
        int64_t firstSample, endSample;
    } cases[] = {
        {0, 10, 60, 44100, 0, 7350},     {5, 10, 30, 44100, 7350, 14700},
        {1, 2, 24, 44100, 1838, 3675},                                      // 1837.5 rounds up, 3675 exact
        {0, 1, 7, 44100, 0, 6300},       {1, 3, 7, 48000, 6857, 20571},     // 6857.14, 20571.43
        {3, 4, 7, 48000, 20571, 27429},                                     // 20571.43, 27428.57
        {0, 3, 60, 48000, 0, 2400},      {4, 4, 60, 48000, 3200, 3200},     // empty
        {7, 19, 60, 48000, 5600, 15200}, {7, 19, 30, 48000, 11200, 30400},  // 800 and 1600 a frame
        {1, 2, 30, 48000, 1600, 3200},   {1, 2, 30, 44100, 1470, 2940},
    };
    for (const auto& c : cases) {
        // A failed EXPECT doesn't stop the loop, so the trace is what tells which row it came
        // from.
        SCOPED_TRACE(testing::Message() << c.first << ":" << c.end << " at " << c.fps << " fps, " << c.rate << " Hz");
        const capture::SampleRange range = capture::sampleRangeForFrames(c.first, c.end, c.fps, c.rate);
        EXPECT_EQ(range.first, c.firstSample);
        EXPECT_EQ(range.end, c.endSample);
    }
}

// Spans captured one after another must meet without a gap or an overlap, which needs each
// boundary rounded from frame 0 and not by adding up rounded lengths. At 7 fps and 48000 Hz, 37
// frames are 253714.29 samples; the second boundary is 507429, while twice the rounded length
// would be 507428.
TEST(CaptureAudioSpan, AdjacentSpansTileTheMusic) {
    for (int fps : {60, 30, 24, 25, 7}) {
        for (int rate : {44100, 48000, 22050}) {
            SCOPED_TRACE(testing::Message() << fps << " fps, " << rate << " Hz");
            int64_t previousEnd = 0;
            for (int64_t a = 0; a < 1000; a += 37) {
                const capture::SampleRange range = capture::sampleRangeForFrames(a, a + 37, fps, rate);
                EXPECT_EQ(range.first, previousEnd);
                previousEnd = range.end;
            }
            // A whole number of seconds lands on its exact sample.
            EXPECT_EQ(capture::sampleAtFrame(fps * 13, fps, rate), 13 * rate);
        }
    }
}

TEST(CaptureAudioSpan, SilencePastTheMusicsEnd) {
    DecodedMusic music;
    music.info.sampleRate = 8;
    music.info.channels = 2;
    music.info.sourceBits = 16;
    for (int i = 0; i < 10; ++i) {  // 10 sample frames: (1, -1), (2, -2), ...
        music.samples.push_back(static_cast<float>(i + 1));
        music.samples.push_back(static_cast<float>(-(i + 1)));
    }
    // Sample frames 7 to 9 exist and 10 to 12 don't, so three are copied and three counted as
    // silence, which makes a frameCount() of 6.
    const capture::AudioSpan span = capture::audioSpanFrom(music, capture::SampleRange{7, 13});
    EXPECT_EQ(span.sampleRate(), 8);
    EXPECT_EQ(span.channels(), 2);
    EXPECT_EQ(span.source.sourceBits, 16);
    EXPECT_EQ(span.firstSample, 7);
    EXPECT_EQ(span.frameCount(), 6);
    EXPECT_EQ(span.samples, (std::vector<float>{8, -8, 9, -9, 10, -10}));
    EXPECT_EQ(span.silenceAfter, 3);

    // A range wholly past the end holds no samples, yet keeps its length of 22 - 20 = 2.
    const capture::AudioSpan beyond = capture::audioSpanFrom(music, capture::SampleRange{20, 22});
    EXPECT_EQ(beyond.samples, (std::vector<float>{}));
    EXPECT_EQ(beyond.frameCount(), 2);

    // Days of silence past the end are a count, not memory.
    const capture::AudioSpan days = capture::audioSpanFrom(music, capture::SampleRange{5, 8LL * 86400 * 3});
    // Sample frames 5 to 9 in stereo are the 10 floats; at 8 Hz the whole range ends three days
    // in.
    EXPECT_EQ(days.samples.size(), 10u);
    EXPECT_EQ(days.frameCount(), 8LL * 86400 * 3 - 5);

    // Silence before the start is stored as zeros, unlike silence after the end: positions -2 and
    // -1 become four zeros, then comes the first frame (1, -1).
    const capture::AudioSpan before = capture::audioSpanFrom(music, capture::SampleRange{-2, 1});
    EXPECT_EQ(before.samples, (std::vector<float>{0, 0, 0, 0, 1, -1}));
    EXPECT_EQ(before.silenceAfter, 0);
}

// A span of frames A:B at the music's own rate is exactly the music's samples
// from sampleAtFrame(A) to sampleAtFrame(B), whatever the rate and frame rate.
TEST(CaptureAudioSpan, ASpanOfFramesIsTheSourcesSamplesAtItsOwnRate) {
    for (const int rate : {48000, 44100}) {
        DecodedMusic music;
        music.info.sampleRate = rate;
        music.info.channels = 2;
        music.info.sourceBits = 24;
        // Each pass adds one stereo frame. The values are whole numbers over 2^23, which a float
        // holds exactly, so the samples can be compared without a tolerance.
        for (int64_t i = 0; i < 2 * rate; ++i) {  // 1 s, a distinct 24-bit value in each sample
            music.samples.push_back(static_cast<float>(i % 8388608) / 8388608.0f);
            music.samples.push_back(static_cast<float>(-i % 8388608) / 8388608.0f);
        }
        for (const int fps : {60, 30}) {
            for (const auto& [a, b] : {std::pair<int64_t, int64_t>{0, 1}, {7, 19}, {13, 29}, {fps - 1, fps}}) {
                SCOPED_TRACE(testing::Message() << a << ":" << b << " at " << fps << " fps, " << rate << " Hz");
                const capture::AudioSpan span =
                    capture::audioSpanFrom(music, capture::sampleRangeForFrames(a, b, fps, rate));
                // One video frame is 800 or 1600 samples at 48000 Hz and 735 or 1470 at 44100 Hz,
                // so the division leaves no remainder. Frames 7:19 at 60 fps and 44100 Hz are
                // samples 5145 to 13965.
                const int64_t first = a * rate / fps, end = b * rate / fps;  // exact at these rates
                EXPECT_EQ(span.sampleRate(), rate);
                EXPECT_EQ(span.source.sourceBits, 24);
                EXPECT_EQ(span.firstSample, first);
                EXPECT_EQ(span.silenceAfter, 0);
                EXPECT_TRUE(span.samples ==
                            std::vector<float>(music.samples.begin() + first * 2, music.samples.begin() + end * 2));
            }
        }
    }
}

// The answer is 16 or 24 in every row: 8-bit sources go up to 16, and 32-bit integers stop at 24,
// the precision of the float samples they are decoded to.
TEST(CaptureAudioSpan, LosslessDepthFollowsTheSource) {
    const struct {
        int bits;
        bool isFloat;
        int lossless;
    } cases[] = {
        {8, false, 16}, {16, false, 16}, {24, false, 24}, {32, false, 24},
        {32, true, 24}, {64, true, 24},  {0, false, 24},  // lossy: the decoder's floats
    };
    for (const auto& c : cases) {
        MusicInfo info;
        info.sourceBits = c.bits;
        info.sourceFloat = c.isFloat;
        EXPECT_EQ(capture::losslessBitsFor(info), c.lossless) << c.bits << (c.isFloat ? " float" : "");
    }
}

// Full scale is 2^(bits - 1): 8388608 at 24 bits and 32768 at 16. The integer range isn't
// symmetric, so -1.0 has an exact integer, while 1.0 would land one past the top and becomes
// 8388607.
TEST(CaptureAudioSpan, SamplesBecomeTheSourcesIntegers) {
    // Every 24-bit value a float holds comes back exactly, the ends included.
    for (int32_t value : {-8388608, -8388607, -65536, -257, -1, 0, 1, 255, 256, 4097, 8388606, 8388607}) {
        // Dividing by a power of two loses nothing in a float, so the round trip has to be exact
        // and not merely close.
        EXPECT_EQ(capture::sampleToInteger(static_cast<float>(value) / 8388608.0f, 24), value) << value;
    }
    for (int32_t value : {-32768, -12345, -1, 0, 1, 20000, 32767}) {
        EXPECT_EQ(capture::sampleToInteger(static_cast<float>(value) / 32768.0f, 16), value) << value;
    }
    // Past full scale (a float source may go there) clips; NaN is silence.
    EXPECT_EQ(capture::sampleToInteger(1.0f, 24), 8388607);
    EXPECT_EQ(capture::sampleToInteger(3.5f, 16), 32767);
    EXPECT_EQ(capture::sampleToInteger(-2.0f, 24), -8388608);
    EXPECT_EQ(capture::sampleToInteger(std::nanf(""), 24), 0);
    // Between two steps, the nearer.
    EXPECT_EQ(capture::sampleToInteger(100.4f / 32768.0f, 16), 100);
    EXPECT_EQ(capture::sampleToInteger(100.6f / 32768.0f, 16), 101);
}

TEST(CaptureAudioSpan, StereoFromMonoPlaysTheOneChannelOnBoth) {
    capture::AudioSpan mono;
    mono.source.sampleRate = 48000;
    mono.source.channels = 1;
    mono.source.sourceBits = 24;
    mono.firstSample = 96;
    mono.samples = {0.25f, -0.5f, 0.125f};
    mono.silenceAfter = 7;
    const capture::AudioSpan stereo = capture::stereoFrom(mono);
    EXPECT_EQ(stereo.channels(), 2);
    EXPECT_EQ(stereo.sampleRate(), 48000);
    EXPECT_EQ(stereo.source.sourceBits, 24);
    EXPECT_EQ(stereo.firstSample, 96);
    EXPECT_EQ(stereo.samples, (std::vector<float>{0.25f, 0.25f, -0.5f, -0.5f, 0.125f, 0.125f}));
    // Both counts are in sample frames, 3 stored and 7 silent, so doubling the channels must leave
    // the total at 10.
    EXPECT_EQ(stereo.frameCount(), mono.frameCount());

    // A span that is already stereo must come through unchanged; doubling it again would put four
    // values in each frame.
    const capture::AudioSpan again = capture::stereoFrom(stereo);
    EXPECT_EQ(again.channels(), 2);
    EXPECT_EQ(again.samples, stereo.samples);
}
