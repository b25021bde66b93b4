// The scenes' tSpectrum texture: the music's spectrum (row 0) and wave (row 1)
// at one sample frame, as the web audio analyser's bytes, from the samples alone.
#include "music/spectrum.h"
#include "support/alloc_counter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kN = kSpectrumWindowFrames;

using Picture = std::vector<uint8_t>;

Picture analyse(SpectrumAnalyser& analyser, const std::vector<float>& samples, int channels, int64_t at) {
    Picture out(kSpectrumBytes, 0xAB);  // not a byte any case expects everywhere
    analyser.analyse(samples.data(), static_cast<int64_t>(samples.size()) / channels, channels, at, out.data());
    return out;
}

uint8_t spectrumAt(const Picture& picture, int k) { return picture[k]; }
uint8_t waveAt(const Picture& picture, int i) { return picture[kSpectrumWidth + i]; }

// The middle of the first run of the highest bytes in row 0 (a loud sine tops
// its bin and the two beside it).
int brightest(const Picture& picture) {
    const auto top = std::max_element(picture.begin(), picture.begin() + kSpectrumWidth);
    auto end = top;
    while (end != picture.begin() + kSpectrumWidth && *end == *top) ++end;
    return static_cast<int>((top - picture.begin()) + (end - top - 1) / 2);
}

// A mono sine that makes `bin` whole turns in a window of 2048 frames.
std::vector<float> binSine(int64_t frames, double bin, double amplitude, double phase = 0.3) {
    std::vector<float> samples(frames);
    for (int64_t f = 0; f < frames; ++f)
        samples[f] = static_cast<float>(amplitude * std::sin(2.0 * kPi * bin * static_cast<double>(f) / kN + phase));
    return samples;
}

// Bin 40 until frame `change`, bin 200 from there on.
std::vector<float> twoSines(int64_t change, double amplitude) {
    std::vector<float> music = binSine(change, 40, amplitude);
    const std::vector<float> after = binSine(change, 200, amplitude);
    music.insert(music.end(), after.begin(), after.end());
    return music;
}

// The spectrum and wave as the definition says, slowly: a direct DFT and log10.
Picture directPicture(const std::vector<float>& samples, int channels, int64_t at) {
    const int64_t frames = static_cast<int64_t>(samples.size()) / channels;
    std::vector<double> mono(kN, 0.0);
    for (int n = 0; n < kN; ++n) {
        const int64_t f = at - (kN - 1) + n;
        if (f < 0 || f >= frames) continue;
        double sum = 0.0;
        for (int c = 0; c < channels; ++c) sum += samples[f * channels + c];
        mono[n] = sum / channels;
    }
    std::vector<double> cosine(kN), sine(kN);
    for (int m = 0; m < kN; ++m) {
        cosine[m] = std::cos(2.0 * kPi * m / kN);
        sine[m] = std::sin(2.0 * kPi * m / kN);
    }
    std::vector<double> windowed(kN);
    for (int n = 0; n < kN; ++n) windowed[n] = mono[n] * (0.42 - 0.5 * cosine[n] + 0.08 * cosine[(2 * n) % kN]);
    Picture out(kSpectrumBytes);
    for (int k = 0; k < kSpectrumWidth; ++k) {
        double re = 0.0, im = 0.0;
        for (int n = 0; n < kN; ++n) {
            const int m = (k * n) % kN;
            re += windowed[n] * cosine[m];
            im -= windowed[n] * sine[m];
        }
        const double level = std::sqrt(re * re + im * im) / kN;
        double byte = 0.0;
        if (level > 0.0) byte = std::floor(255.0 * (20.0 * std::log10(level) + 100.0) / 70.0);
        out[k] = static_cast<uint8_t>(std::clamp(byte, 0.0, 255.0));
    }
    for (int i = 0; i < kSpectrumWidth; ++i) {
        const double byte = std::floor(128.0 * (mono[kN - kSpectrumWidth + i] + 1.0));
        out[kSpectrumWidth + i] = static_cast<uint8_t>(std::clamp(byte, 0.0, 255.0));
    }
    return out;
}

// Music with a spread of levels: sines between bins, a quiet one, and noise.
std::vector<float> randomMusic(int64_t frames, int channels, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    std::vector<float> samples(frames * channels);
    for (int64_t f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / kN;
        for (int c = 0; c < channels; ++c) {
            const double x = 0.3 * std::sin(2.0 * kPi * 37.3 * t + c) + 0.05 * std::sin(2.0 * kPi * 151.7 * t) +
                             0.001 * std::sin(2.0 * kPi * 402.5 * t) + 0.02 * noise(random);
            samples[f * channels + c] = static_cast<float>(x);
        }
    }
    return samples;
}

void expectSilence(const Picture& picture, const char* what) {
    for (int k = 0; k < kSpectrumWidth; ++k) ASSERT_EQ(spectrumAt(picture, k), 0) << what << ": bin " << k;
    for (int i = 0; i < kSpectrumWidth; ++i) ASSERT_EQ(waveAt(picture, i), 128) << what << ": wave " << i;
}

TEST(Spectrum, AMinusSixDecibelSineReachesTheTopAtItsBinAndNothingFarAway) {
    SpectrumAnalyser analyser;
    const int bin = 100;
    const std::vector<float> music = binSine(44100, bin, 0.5);
    for (int64_t at : {int64_t{2047}, int64_t{20000}, int64_t{44099}}) {
        const Picture picture = analyse(analyser, music, 1, at);
        // The Blackman window's main lobe: |X| / N is 0.21 at the bin, 0.125
        // one off (both over -30 dB), 0.02 two off (-40 dB: byte 218), and
        // a whole number of turns leaves nothing past it.
        EXPECT_EQ(spectrumAt(picture, bin), 255) << at;
        EXPECT_EQ(spectrumAt(picture, bin - 1), 255) << at;
        EXPECT_EQ(spectrumAt(picture, bin + 1), 255) << at;
        EXPECT_EQ(spectrumAt(picture, bin - 2), 218) << at;
        EXPECT_EQ(spectrumAt(picture, bin + 2), 218) << at;
        for (int k = 0; k < kSpectrumWidth; ++k) {
            if (std::abs(k - bin) > 2) {
                EXPECT_EQ(spectrumAt(picture, k), 0) << "bin " << k << " at " << at;
            }
        }
    }
}

TEST(Spectrum, LevelBytesFollowTheWebAnalysersDecibelMapping) {
    // The definition: -100 dB is 0, -30 dB is 255, floor, clamped.
    EXPECT_EQ(spectrumLevelByte(0.0), 0);
    EXPECT_EQ(spectrumLevelByte(-1.0), 0);
    EXPECT_EQ(spectrumLevelByte(std::nan("")), 0);
    EXPECT_EQ(spectrumLevelByte(std::pow(10.0, -120.0 / 20.0)), 0);
    EXPECT_EQ(spectrumLevelByte(std::pow(10.0, -99.9 / 20.0)), 0);
    EXPECT_EQ(spectrumLevelByte(std::pow(10.0, -65.1 / 20.0)), 127);
    EXPECT_EQ(spectrumLevelByte(std::pow(10.0, -64.9 / 20.0)), 127);
    EXPECT_EQ(spectrumLevelByte(std::pow(10.0, -30.2 / 20.0)), 254);
    EXPECT_EQ(spectrumLevelByte(std::pow(10.0, -29.9 / 20.0)), 255);
    EXPECT_EQ(spectrumLevelByte(1.0), 255);
    EXPECT_EQ(spectrumLevelByte(1e30), 255);

    // Through the analyser: a sine on a bin has |X[k]| / N = 0.21 x its
    // amplitude; one at the middle of each byte's half-decibel step gives that byte.
    SpectrumAnalyser analyser;
    const int bin = 64;
    for (int byte : {0, 1, 2, 50, 100, 127, 128, 200, 253, 254}) {
        const double decibels = -100.0 + 70.0 * (byte + 0.5) / 255.0;
        const double amplitude = std::pow(10.0, decibels / 20.0) / 0.21;
        const Picture picture = analyse(analyser, binSine(4096, bin, amplitude), 1, 4000);
        EXPECT_EQ(spectrumAt(picture, bin), byte) << decibels << " dB";
        EXPECT_EQ(spectrumLevelByte(0.21 * amplitude), byte) << decibels << " dB";
    }
}

TEST(Spectrum, TheAnalysersStepsAreTheDecibelFormulas) {
    // Every thousandth of a decibel from -110 to -20: the analyser's powers
    // against its steps give the bytes that log10 gives.
    const SpectrumAnalyser analyser;
    int differing = 0;
    for (int milli = -110000; milli <= -20000; ++milli) {
        const double level = std::pow(10.0, milli / 20000.0);
        const int byte = analyser.levelByte(level);
        ASSERT_LE(std::abs(byte - spectrumLevelByte(level)), 1) << milli / 1000.0 << " dB";
        differing += byte != spectrumLevelByte(level);
    }
    EXPECT_LE(differing, 5);
    EXPECT_EQ(analyser.levelByte(0.0), 0);
    EXPECT_EQ(analyser.levelByte(std::nan("")), 0);
    EXPECT_EQ(analyser.levelByte(1.0), 255);
    EXPECT_EQ(analyser.levelByte(1e200), 255);
    EXPECT_EQ(analyser.levelByte(HUGE_VAL), 255);
}

TEST(Spectrum, TheBrightestTexelMovesWhereTheFrequencyChanges) {
    const int64_t change = 100000;
    const std::vector<float> music = twoSines(change, 0.5);
    SpectrumAnalyser analyser;

    // The last frame before: the new sine is nowhere in the window.
    Picture picture = analyse(analyser, music, 1, change - 1);
    EXPECT_EQ(brightest(picture), 40);
    EXPECT_EQ(spectrumAt(picture, 40), 255);
    EXPECT_EQ(spectrumAt(picture, 200), 0);
    // The window's middle (where the Blackman weight is) passes the change;
    // quieter sines, so that neither tops out.
    const std::vector<float> quiet = twoSines(change, 0.02);
    picture = analyse(analyser, quiet, 1, change + kN / 2 - 200);
    EXPECT_EQ(brightest(picture), 40);
    EXPECT_GT(spectrumAt(picture, 200), 0);
    picture = analyse(analyser, quiet, 1, change + kN / 2 + 200);
    EXPECT_EQ(brightest(picture), 200);
    EXPECT_GT(spectrumAt(picture, 40), 0);
    // The first frame whose window holds only the new sine.
    picture = analyse(analyser, music, 1, change + kN - 1);
    EXPECT_EQ(brightest(picture), 200);
    EXPECT_EQ(spectrumAt(picture, 200), 255);
    EXPECT_EQ(spectrumAt(picture, 40), 0);
    // The wave row sees the change at the frame itself: its last texel is
    // the frame's own sample.
    picture = analyse(analyser, music, 1, change);
    EXPECT_EQ(waveAt(picture, kSpectrumWidth - 1), spectrumWaveByte(music[change]));
    EXPECT_EQ(waveAt(picture, kSpectrumWidth - 2), spectrumWaveByte(music[change - 1]));
}

TEST(Spectrum, TheWaveRowRunsFromTheOldestFrameToTheFramesOwnSample) {
    // Frame f holds the sample whose byte is f mod 256.
    std::vector<float> music(5000);
    for (size_t f = 0; f < music.size(); ++f) music[f] = static_cast<float>((static_cast<int>(f % 256) - 128) / 128.0);
    SpectrumAnalyser analyser;
    for (int64_t at : {int64_t{511}, int64_t{1000}, int64_t{2047}, int64_t{4999}}) {
        const Picture picture = analyse(analyser, music, 1, at);
        for (int i = 0; i < kSpectrumWidth; ++i)
            ASSERT_EQ(waveAt(picture, i), (at - (kSpectrumWidth - 1) + i) % 256) << "texel " << i << " at " << at;
        EXPECT_EQ(waveAt(picture, kSpectrumWidth - 1), at % 256);
    }
}

TEST(Spectrum, WaveBytesMapMinusOneToOneOntoTheBytes) {
    EXPECT_EQ(spectrumWaveByte(-1.0), 0);
    EXPECT_EQ(spectrumWaveByte(-0.5), 64);
    EXPECT_EQ(spectrumWaveByte(-1.0 / 256.0), 127);
    EXPECT_EQ(spectrumWaveByte(0.0), 128);
    EXPECT_EQ(spectrumWaveByte(1.0 / 256.0), 128);
    EXPECT_EQ(spectrumWaveByte(0.5), 192);
    EXPECT_EQ(spectrumWaveByte(0.99), 254);
    EXPECT_EQ(spectrumWaveByte(1.0), 255);
    EXPECT_EQ(spectrumWaveByte(-3.0), 0);
    EXPECT_EQ(spectrumWaveByte(3.0), 255);
    EXPECT_EQ(spectrumWaveByte(std::nan("")), 0);

    SpectrumAnalyser analyser;
    for (const float x : {-1.0f, -0.5f, -0.25f, 0.0f, 0.25f, 0.75f}) {
        const Picture picture = analyse(analyser, std::vector<float>(3000, x), 1, 2999);
        const int expected = static_cast<int>(std::floor(128.0 * (x + 1.0)));
        for (int i = 0; i < kSpectrumWidth; ++i) ASSERT_EQ(waveAt(picture, i), expected) << x;
    }
}

TEST(Spectrum, SilenceIsAnEmptySpectrumAndAFlatWave) {
    SpectrumAnalyser analyser;
    expectSilence(analyse(analyser, std::vector<float>(10000, 0.0f), 1, 5000), "mono zeros");
    expectSilence(analyse(analyser, std::vector<float>(20000, 0.0f), 2, 5000), "stereo zeros");
    Picture picture(kSpectrumBytes, 0xAB);
    analyser.analyse(nullptr, 0, 2, 100, picture.data());
    expectSilence(picture, "no music");
}

TEST(Spectrum, StereoIsTheMeanOfTheChannels) {
    const std::vector<float> mono = randomMusic(8000, 1, 7);
    std::vector<float> opposed(2 * mono.size()), same(2 * mono.size()), left(2 * mono.size()), half(mono.size());
    for (size_t f = 0; f < mono.size(); ++f) {
        opposed[2 * f] = mono[f];
        opposed[2 * f + 1] = -mono[f];
        same[2 * f] = same[2 * f + 1] = mono[f];
        left[2 * f] = mono[f];
        left[2 * f + 1] = 0.0f;
        half[f] = mono[f] / 2;
    }
    SpectrumAnalyser analyser;
    for (int64_t at : {int64_t{1000}, int64_t{6000}}) {
        expectSilence(analyse(analyser, opposed, 2, at), "L = +s, R = -s");
        EXPECT_EQ(analyse(analyser, same, 2, at), analyse(analyser, mono, 1, at)) << at;
        EXPECT_EQ(analyse(analyser, left, 2, at), analyse(analyser, half, 1, at)) << at;
    }
}

TEST(Spectrum, FramesBeforeTheStartAndPastTheEndAreSilence) {
    // The music against the same music with silence written around it.
    const int64_t frames = 10000;
    const int64_t pad = 3 * kN;
    const std::vector<float> music = randomMusic(frames, 2, 11);
    std::vector<float> padded(2 * pad, 0.0f);
    padded.insert(padded.end(), music.begin(), music.end());
    padded.insert(padded.end(), 2 * pad, 0.0f);
    SpectrumAnalyser analyser;
    for (int64_t at : {int64_t{0}, int64_t{1}, int64_t{100}, int64_t{511}, int64_t{2046}, int64_t{2047}, frames - 1,
                       frames, frames + 1, frames + 511, frames + 2046}) {
        // A window whole in the music first, so that nothing of it may linger.
        analyse(analyser, music, 2, frames / 2);
        const Picture picture = analyse(analyser, music, 2, at);
        EXPECT_EQ(picture, analyse(analyser, padded, 2, at + pad)) << at;
        const Picture direct = directPicture(music, 2, at);
        for (size_t i = 0; i < kSpectrumBytes; ++i)
            ASSERT_LE(std::abs(picture[i] - direct[i]), 1) << "byte " << i << " at " << at;
    }
    // Windows that hold no frame of the music at all.
    for (int64_t at : {int64_t{-1}, int64_t{-5000}, frames + 2047, frames + 100000, std::numeric_limits<int64_t>::max(),
                       std::numeric_limits<int64_t>::min()}) {
        analyse(analyser, music, 2, frames / 2);
        expectSilence(analyse(analyser, music, 2, at), "outside");
    }
    // The first frame's own sample is in the wave's last texel alone.
    const Picture first = analyse(analyser, music, 2, 0);
    EXPECT_EQ(waveAt(first, kSpectrumWidth - 1), spectrumWaveByte(0.5 * (double{music[0]} + double{music[1]})));
    for (int i = 0; i < kSpectrumWidth - 1; ++i) EXPECT_EQ(waveAt(first, i), 128) << i;
}

TEST(Spectrum, FullScaleAndBeyondClampAtTheTop) {
    SpectrumAnalyser analyser;
    Picture picture = analyse(analyser, std::vector<float>(4000, 1.0f), 1, 3000);
    EXPECT_EQ(spectrumAt(picture, 0), 255);  // a level of 0.42: -7.5 dB
    for (int i = 0; i < kSpectrumWidth; ++i) ASSERT_EQ(waveAt(picture, i), 255);
    picture = analyse(analyser, std::vector<float>(4000, -1.0f), 1, 3000);
    EXPECT_EQ(spectrumAt(picture, 0), 255);
    for (int i = 0; i < kSpectrumWidth; ++i) ASSERT_EQ(waveAt(picture, i), 0);
    // A full-scale sine, and one four times over full scale: the top, no wrap.
    for (double amplitude : {1.0, 4.0}) {
        const std::vector<float> music = binSine(4096, 300, amplitude, 0.0);
        picture = analyse(analyser, music, 1, 4095);
        EXPECT_EQ(spectrumAt(picture, 300), 255) << amplitude;
        EXPECT_EQ(brightest(picture), 300) << amplitude;
        EXPECT_EQ(spectrumAt(picture, 100), 0) << amplitude;
        const auto wave = picture.begin() + kSpectrumWidth;
        EXPECT_EQ(*std::min_element(wave, picture.end()), 0) << amplitude;
        EXPECT_EQ(*std::max_element(wave, picture.end()), 255) << amplitude;
    }
}

TEST(Spectrum, MatchesADirectDftOfRandomMusic) {
    const std::vector<float> music = randomMusic(30000, 2, 3);
    SpectrumAnalyser analyser;
    int differing = 0;
    int spread[256] = {};
    for (int64_t at : {int64_t{2047}, int64_t{4321}, int64_t{17000}, int64_t{29999}}) {
        const Picture picture = analyse(analyser, music, 2, at);
        const Picture direct = directPicture(music, 2, at);
        for (int k = 0; k < kSpectrumWidth; ++k) {
            ASSERT_LE(std::abs(spectrumAt(picture, k) - spectrumAt(direct, k)), 1) << "bin " << k << " at " << at;
            differing += spectrumAt(picture, k) != spectrumAt(direct, k);
            ++spread[spectrumAt(direct, k)];
        }
        for (int i = 0; i < kSpectrumWidth; ++i) ASSERT_EQ(waveAt(picture, i), waveAt(direct, i)) << i << " at " << at;
    }
    // Off by one only where a level lies within rounding of a step.
    EXPECT_LE(differing, 4);
    // The music covers the bytes widely, so the comparison means something.
    int used = 0;
    for (int count : spread) used += count > 0;
    EXPECT_GE(used, 100);
}

TEST(Spectrum, AnalyseAllocatesNothing) {
    const std::vector<float> music = randomMusic(20000, 2, 5);
    SpectrumAnalyser analyser;
    uint8_t out[kSpectrumBytes];
    const size_t before = allocationCount();
    for (int64_t at = -3000; at < 25000; at += 997) analyser.analyse(music.data(), 20000, 2, at, out);
    EXPECT_EQ(allocationCount(), before);
}

}  // namespace
