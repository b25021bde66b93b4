#include "capture/audio_span.h"

#include "music/wav_file.h"

#include <gtest/gtest.h>

#include <vector>

TEST(CaptureAudioSpan, FramesMapToRoundedSamples) {
    const struct {
        int64_t first, end;
        int fps, rate;
        int64_t firstSample, endSample;
    } cases[] = {
        {0, 10, 60, 44100, 0, 7350},    {5, 10, 30, 44100, 7350, 14700},
        {1, 2, 24, 44100, 1838, 3675},                                  // 1837.5 rounds up, 3675 exact
        {0, 1, 7, 44100, 0, 6300},      {1, 3, 7, 48000, 6857, 20571},  // 6857.14, 20571.43
        {3, 4, 7, 48000, 20571, 27429},                                 // 20571.43, 27428.57
        {0, 3, 60, 48000, 0, 2400},     {4, 4, 60, 48000, 3200, 3200},  // empty
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ":" << c.end << " at " << c.fps << " fps, " << c.rate << " Hz");
        const capture::SampleRange range = capture::sampleRangeForFrames(c.first, c.end, c.fps, c.rate);
        EXPECT_EQ(range.first, c.firstSample);
        EXPECT_EQ(range.end, c.endSample);
    }
}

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
    WavAudio music;
    music.sampleRate = 8;
    music.channels = 2;
    for (int i = 0; i < 10; ++i) {  // 10 sample frames: (1, -1), (2, -2), ...
        music.samples.push_back(static_cast<int16_t>(i + 1));
        music.samples.push_back(static_cast<int16_t>(-(i + 1)));
    }
    const capture::AudioSpan span = capture::audioSpanFrom(music, capture::SampleRange{7, 13});
    EXPECT_EQ(span.sampleRate, 8);
    EXPECT_EQ(span.channels, 2);
    EXPECT_EQ(span.firstSample, 7);
    EXPECT_EQ(span.frameCount(), 6);
    EXPECT_EQ(span.samples, (std::vector<int16_t>{8, -8, 9, -9, 10, -10}));
    EXPECT_EQ(span.silenceAfter, 3);

    const capture::AudioSpan beyond = capture::audioSpanFrom(music, capture::SampleRange{20, 22});
    EXPECT_EQ(beyond.samples, (std::vector<int16_t>{}));
    EXPECT_EQ(beyond.frameCount(), 2);

    // Days of silence past the end are a count, not memory.
    const capture::AudioSpan days = capture::audioSpanFrom(music, capture::SampleRange{5, 8LL * 86400 * 3});
    EXPECT_EQ(days.samples.size(), 10u);
    EXPECT_EQ(days.frameCount(), 8LL * 86400 * 3 - 5);

    const capture::AudioSpan before = capture::audioSpanFrom(music, capture::SampleRange{-2, 1});
    EXPECT_EQ(before.samples, (std::vector<int16_t>{0, 0, 0, 0, 1, -1}));
    EXPECT_EQ(before.silenceAfter, 0);
}
