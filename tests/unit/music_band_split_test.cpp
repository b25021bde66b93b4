// The band split under the editor's music strip: cookbook biquads and the
// three bands they make, at the rates music comes in.
#include "music/band_split.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The steady level (RMS) of a filter's output for a sine, after a settling second.
double sineGain(Biquad filter, double hz, int rate) {
    // The filter comes in by value, so the run changes a copy and leaves the caller's filter as it
    // was.
    double squares = 0.0;
    const int settle = rate;
    const int measure = rate / 2;
    for (int i = 0; i < settle + measure; ++i) {
        const double y = filter.process(std::sin(2.0 * kPi * hz * i / rate));
        if (i >= settle) squares += y * y;
    }
    // A sine of amplitude 1 has an RMS of 0.7071, so the factor turns the RMS into a gain:
    // unchanged input gives 1.0. The frequencies used here fit whole cycles into the half second
    // measured, 50 of them at 100 Hz, so no part of a cycle tilts the mean.
    return std::sqrt(squares / measure) * std::sqrt(2.0);
}

TEST(BandSplit, CookbookFiltersPassAndStopWhereTheirKindSays) {
    const int rate = 44100;
    // With this q the low and high pass stand at 0.7071 on their cut-off, inside the 0.69 to 0.72
    // asked for. The band pass falls more gently: ten times below its centre it still lets through
    // about 0.14, hence its wider bound of 0.15.
    const double q = 0.70710678;
    struct Case {
        BiquadKind kind;
        double cutoff;
        double hz;
        double low;  // the gain lies in [low, high]
        double high;
    } cases[] = {
        {BiquadKind::LowPass, 1000.0, 100.0, 0.98, 1.01},   // pass band
        {BiquadKind::LowPass, 1000.0, 1000.0, 0.69, 0.72},  // -3 dB at the cut-off
        {BiquadKind::LowPass, 1000.0, 8000.0, 0.0, 0.02},   // two octaves past: 12 dB an octave and more
        {BiquadKind::HighPass, 1000.0, 8000.0, 0.98, 1.01},
        {BiquadKind::HighPass, 1000.0, 1000.0, 0.69, 0.72},
        {BiquadKind::HighPass, 1000.0, 100.0, 0.0, 0.02},
        {BiquadKind::BandPass, 1000.0, 1000.0, 0.98, 1.01},  // 0 dB at its centre
        {BiquadKind::BandPass, 1000.0, 100.0, 0.0, 0.15},
        {BiquadKind::BandPass, 1000.0, 10000.0, 0.0, 0.15},
    };
    for (const Case& c : cases) {
        const double gain = sineGain(biquad(c.kind, c.cutoff, q, rate), c.hz, rate);
        EXPECT_GE(gain, c.low) << static_cast<int>(c.kind) << " at " << c.hz;
        EXPECT_LE(gain, c.high) << static_cast<int>(c.kind) << " at " << c.hz;
    }
}

TEST(BandSplit, ImpossibleFiltersPassTheirInputUnchanged) {
    // One impossible value in each: a cut-off over 22050 Hz, a rate of 0, a q of 0, a cut-off that
    // is no number and a negative one.
    const Biquad cases[] = {biquad(BiquadKind::LowPass, 30000.0, 0.7, 44100),  // past Nyquist
                            biquad(BiquadKind::HighPass, 100.0, 0.7, 0), biquad(BiquadKind::LowPass, 100.0, 0.0, 44100),
                            biquad(BiquadKind::BandPass, NAN, 0.7, 44100),
                            biquad(BiquadKind::LowPass, -5.0, 0.7, 44100)};
    for (Biquad filter : cases) {
        // Three different values in a row, so a filter that mixed in earlier samples would show by
        // the second.
        for (double x : {0.5, -0.25, 1.0}) EXPECT_DOUBLE_EQ(filter.process(x), x);
    }
}

TEST(BandSplit, EdgesStayUnderNyquistAndInOrderAtAnyRate) {
    // The high edge gives way first: at 4000 Hz it drops to 0.45 of the rate, 1800. The low edge
    // moves once it would pass half the high one: at 1000 Hz 150 still fits under 225, at 200 Hz
    // it becomes 45 under 90.
    struct Case {
        int rate;
        double lowHz;
        double highHz;
    } cases[] = {{44100, 150.0, 2000.0}, {48000, 150.0, 2000.0}, {22050, 150.0, 2000.0}, {8000, 150.0, 2000.0},
                 {4000, 150.0, 1800.0},  {1000, 150.0, 450.0},   {200, 45.0, 90.0},      {1, 0.225, 0.45}};
    for (const Case& c : cases) {
        const BandEdges edges = edgesForRate(BandEdges(), c.rate);
        EXPECT_DOUBLE_EQ(edges.lowHz, c.lowHz) << c.rate;
        EXPECT_DOUBLE_EQ(edges.highHz, c.highHz) << c.rate;
    }
}

// A sine's level in each band once the filters have settled.
std::vector<double> bandLevels(double hz, int rate) {
    BandSplit split(rate);
    std::vector<double> squares(kBandCount, 0.0);
    for (int i = 0; i < rate; ++i) {
        const BandSample out = split.process(static_cast<float>(std::sin(2.0 * kPi * hz * i / rate)));
        // The first half second is left out while the filters settle. The rates used are even, so
        // exactly rate / 2 samples are summed, which is the divisor below.
        if (i < rate / 2) continue;
        for (int b = 0; b < kBandCount; ++b) squares[b] += static_cast<double>(out.band[b]) * out.band[b];
    }
    // Twice the mean square under the root is the sine's amplitude, so 1.0 means that the band
    // passed it whole.
    for (double& s : squares) s = std::sqrt(s / (rate / 2) * 2.0);
    return squares;
}

TEST(BandSplit, ASineLandsInItsBandAtEveryRate) {
    struct Case {
        double hz;
        Band band;
    } cases[] = {{55.0, kLowBand},   {100.0, kLowBand},   {250.0, kMidBand},  {700.0, kMidBand},
                 {1400.0, kMidBand}, {3000.0, kHighBand}, {7000.0, kHighBand}};
    for (int rate : {22050, 44100, 48000, 96000}) {
        for (const Case& c : cases) {
            const std::vector<double> levels = bandLevels(c.hz, rate);
            for (int b = 0; b < kBandCount; ++b) {
                if (b == c.band) continue;
                // The right band must be more than twice as strong, about 6 dB, as each of the
                // others. That holds even for 100 and 250 Hz, which lie near the 150 Hz edge.
                EXPECT_GT(levels[c.band], 2.0 * levels[b]) << c.hz << " Hz at " << rate << ": band " << b;
            }
            // Far inside its band a sine keeps its level there.
            if (c.hz == 55.0 || c.hz == 700.0 || c.hz == 7000.0) {
                EXPECT_NEAR(levels[c.band], 1.0, 0.05) << c.hz << " Hz at " << rate;
            }
        }
    }
}

TEST(BandSplit, TheTailsOfASoundFadeToNothingInSilence) {
    BandSplit split(44100);
    // A tenth of a second of a tone near 70 Hz fills the filters' memory; the ten seconds of zeros
    // after it must drain each band.
    for (int i = 0; i < 4410; ++i) split.process(std::sin(i * 0.01f));
    BandSample out;
    for (int i = 0; i < 441000; ++i) out = split.process(0.0f);
    for (int b = 0; b < kBandCount; ++b) {
        EXPECT_LT(std::fabs(out.band[b]), 1e-12f) << b;
        EXPECT_TRUE(std::isfinite(out.band[b])) << b;
    }
}

}  // namespace
