// The built-in noise: the same bytes everywhere, each channel's bytes spread
// evenly over 0..255, and no channel following another.
#include "image/noise_picture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr size_t kPixels = static_cast<size_t>(kNoiseSide) * kNoiseSide;

TEST(NoisePicture, TheSameBytesOnEveryRun) {
    const Picture noise = noisePicture();
    EXPECT_EQ(noise.width, kNoiseSide);
    EXPECT_EQ(noise.height, kNoiseSide);
    EXPECT_EQ(noise.bitsPerChannel, 8);
    ASSERT_EQ(noise.pixels.size(), kPixels * 4);
    // Computed apart from this code, from splitmix64's published definition
    // and the header's seed.
    const std::vector<uint8_t> firstPixels(noise.pixels.begin(), noise.pixels.begin() + 12);
    EXPECT_EQ(firstPixels, (std::vector<uint8_t>{239, 240, 169, 223, 10, 84, 216, 102, 214, 189, 121, 231}));
    const std::vector<uint8_t> lastPixel(noise.pixels.end() - 4, noise.pixels.end());
    EXPECT_EQ(lastPixel, (std::vector<uint8_t>{191, 102, 236, 39}));
    uint64_t fnv = 0xCBF29CE484222325u;  // FNV-1a over every byte
    for (uint8_t byte : noise.pixels) fnv = (fnv ^ byte) * 0x100000001B3u;
    EXPECT_EQ(fnv, 0xA1596B84866E0434u);
    EXPECT_EQ(noisePicture().pixels, noise.pixels);
}

TEST(NoisePicture, EachChannelIsSpreadEvenly) {
    const Picture noise = noisePicture();
    ASSERT_EQ(noise.pixels.size(), kPixels * 4);
    for (int channel = 0; channel < 4; ++channel) {
        std::array<double, 256> counts{};
        for (size_t i = 0; i < kPixels; ++i) counts[noise.pixels[i * 4 + channel]] += 1;
        const double expected = static_cast<double>(kPixels) / 256;
        double chiSquare = 0;
        for (double count : counts) chiSquare += (count - expected) * (count - expected) / expected;
        // 255 degrees of freedom: about 255 +- 23. Far above means uneven;
        // far below, too even to be noise (a counter, a repeated pattern).
        EXPECT_GT(chiSquare, 150) << "channel " << channel;
        EXPECT_LT(chiSquare, 400) << "channel " << channel;
    }
}

// Pearson's correlation of two sequences of bytes, `stride` apart.
double correlation(const std::vector<uint8_t>& bytes, size_t a, size_t b, size_t stride, size_t count) {
    double sumA = 0, sumB = 0, sumAA = 0, sumBB = 0, sumAB = 0;
    for (size_t i = 0; i < count; ++i) {
        const double x = bytes[a + i * stride], y = bytes[b + i * stride];
        sumA += x;
        sumB += y;
        sumAA += x * x;
        sumBB += y * y;
        sumAB += x * y;
    }
    const double n = static_cast<double>(count);
    const double covariance = sumAB / n - (sumA / n) * (sumB / n);
    const double varianceA = sumAA / n - (sumA / n) * (sumA / n);
    const double varianceB = sumBB / n - (sumB / n) * (sumB / n);
    return covariance / std::sqrt(varianceA * varianceB);
}

TEST(NoisePicture, ChannelsAndNeighboursAreIndependent) {
    const Picture noise = noisePicture();
    ASSERT_EQ(noise.pixels.size(), kPixels * 4);
    // Independent bytes give correlations of about +-0.004 here; 0.02 is five
    // times that.
    const double kBound = 0.02;
    for (size_t a = 0; a < 4; ++a)
        for (size_t b = a + 1; b < 4; ++b)
            EXPECT_LT(std::fabs(correlation(noise.pixels, a, b, 4, kPixels)), kBound) << a << " with " << b;
    // A pixel and the one beside it, and the one above it.
    EXPECT_LT(std::fabs(correlation(noise.pixels, 0, 4, 4, kPixels - 1)), kBound);
    const size_t row = static_cast<size_t>(kNoiseSide) * 4;
    EXPECT_LT(std::fabs(correlation(noise.pixels, 0, row, 4, kPixels - kNoiseSide)), kBound);
}

}  // namespace
