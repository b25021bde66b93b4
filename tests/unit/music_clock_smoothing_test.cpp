/*
 * Checks the arithmetic behind the music clock on plain numbers, with no audio device. A position
 * reading is blended into the previous one by the time passed, a tempo becomes rows per second,
 * and that rate turns seconds into a row. The rate is single precision, so the row tests expect
 * its rounding error to carry through. The last test covers the line that describes an opened
 * device.
 */
#include "music/clock_smoothing.h"
#include "music/tempo.h"

#include <gtest/gtest.h>

namespace {

TEST(SmoothedPosition, GapOfATenthOrMoreTakesTheReadingWhole) {
    // Exactly 0.1 s already counts as a gap; one nanosecond less is still blended, as the next
    // test shows.
    for (int64_t elapsed : {int64_t{100000000}, int64_t{250000000}, int64_t{5000000000}}) {
        EXPECT_EQ(smoothedPosition(3.0, 7.25, elapsed), 7.25) << elapsed;
    }
}

TEST(SmoothedPosition, WeightIsTenTimesTheElapsedSeconds) {
    struct Case {
        int64_t elapsedNanoseconds;
        double weight;
    };
    const Case cases[] = {
        {5000000, 0.05},                                           // two updates 5 ms apart
        {16666667, 0.16666667},                                    // one frame at 60 Hz
        {50000000, 0.5},        {99999999, 0.99999999}, {0, 0.0},  // same instant: the reading has no weight
    };
    for (const Case& c : cases) {
        const double previous = 2.0, reported = 3.0;
        // The two positions are 1.0 apart, so the weight itself is the distance moved: 5 ms gives
        // 2.05.
        EXPECT_NEAR(smoothedPosition(previous, reported, c.elapsedNanoseconds), previous + c.weight, 1e-12)
            << c.elapsedNanoseconds;
    }
    // Moving backwards works the same way (the music restarted).
    EXPECT_NEAR(smoothedPosition(10.0, 0.0, 5000000), 9.5, 1e-12);
}

TEST(RowsPerSecond, IsRoundedToSinglePrecision) {
    EXPECT_EQ(rowsPerSecondFor(145.0, 8), 19.333334f);
    EXPECT_EQ(rowsPerSecondFor(120.0, 4), 8.0f);
    EXPECT_EQ(rowsPerSecondFor(60.0, 1), 1.0f);
    // No rows per beat gives a rate of zero, so the row stands still.
    EXPECT_EQ(rowsPerSecondFor(145.0, 0), 0.0f);
}

TEST(RowAt, ThreeSecondsAt145BpmIsJustPastRow58) {
    const double row = rowAt(rowsPerSecondFor(145.0, 8), 3.0);
    // The float nearest to 58/3 lies a little above it, so three seconds come to 58.000002 and not
    // 58. The row is worked out in double from that float.
    EXPECT_EQ(row, static_cast<double>(19.333334f) * 3.0);
    EXPECT_NEAR(row, 58.000002, 1e-6);
    EXPECT_NE(row, 58.0);
    EXPECT_EQ(rowAt(19.333334f, 0.0), 0.0);
}

// The format's low byte holds the bits and 0x0100 marks float, so 0x8120 reads as 32 bit float.
// More than two channels are surround, fewer than two mono.
TEST(AudioLine, NamesRateBitsFloatAndLayout) {
    struct Case {
        int frequency;
        uint16_t format;
        int channels;
        const char* line;
    };
    const Case cases[] = {
        {44100, 0x8010, 2, "Opened audio at 44100 Hz 16 bit stereo\n"},
        {22050, 0x0008, 1, "Opened audio at 22050 Hz 8 bit mono\n"},
        {48000, 0x8120, 2, "Opened audio at 48000 Hz 32 bit (float) stereo\n"},
        {48000, 0x8020, 2, "Opened audio at 48000 Hz 32 bit stereo\n"},
        {44100, 0x8010, 6, "Opened audio at 44100 Hz 16 bit surround\n"},
        {44100, 0x8010, 3, "Opened audio at 44100 Hz 16 bit surround\n"},
        {44100, 0x8010, 0, "Opened audio at 44100 Hz 16 bit mono\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(audioLine(c.frequency, c.format, c.channels), c.line);
}

}  // namespace
