// The music's waveform read per block and per pixel column: pure arithmetic.
#include "music/waveform_peaks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(MusicWaveform, BlocksKeepTheLowestAndHighestOfTheMixedChannels) {
    // Stereo: left a ramp, right its negative, except one spike on the left.
    std::vector<float> samples;
    for (int i = 0; i < 256; ++i) {
        const float left = (i == 70 ? 32000 : i * 100) / 32768.0f;
        samples.push_back(left);
        samples.push_back((i == 70 ? 32000 : 0) / 32768.0f);
    }
    const WaveformPeaks peaks = waveformPeaks(samples.data(), 256, 2, 1000, 64);
    ASSERT_EQ(peaks.low.size(), 4u);
    EXPECT_FLOAT_EQ(peaks.low[0], 0.0f);
    EXPECT_FLOAT_EQ(peaks.high[0], 63 * 100 / 2 / 32768.0f);
    EXPECT_FLOAT_EQ(peaks.high[1], 32000 / 32768.0f) << "the spike in block 1 survives the mix";
    EXPECT_DOUBLE_EQ(peaks.seconds(), 0.256);

    // A column covering blocks 1 and 2; a narrow one inside block 3; past the end.
    const ColumnPeak wide = peakBetween(peaks, 0.064, 0.128 + 0.064);
    EXPECT_FALSE(wide.empty);
    EXPECT_FLOAT_EQ(wide.high, 32000 / 32768.0f);
    EXPECT_FLOAT_EQ(wide.low, 64 * 100 / 2 / 32768.0f);
    const ColumnPeak narrow = peakBetween(peaks, 0.200, 0.2001);
    EXPECT_FALSE(narrow.empty);
    EXPECT_FLOAT_EQ(narrow.high, 255 * 100 / 2 / 32768.0f);
    EXPECT_FALSE(peakBetween(peaks, 0.192, 0.192).empty) << "a column narrower than a block still shows it";
    EXPECT_TRUE(peakBetween(peaks, 0.3, 0.4).empty);
    EXPECT_TRUE(peakBetween(WaveformPeaks(), 0.0, 1.0).empty);
}

}  // namespace
