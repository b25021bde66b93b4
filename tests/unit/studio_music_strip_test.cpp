// The editor's music strip: per-block peaks, RMS and band levels of the
// music, read per pixel column; a kick, a snare and a hat each show as their
// band, silence as a flat zero strip, and bad music as a strip, never a crash.
#include "music/band_split.h"
#include "studio/strip_colour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A deterministic noise source in [-1, 1].
struct Noise {
    // Each Noise starts from this same seed, so every drum built from it is the same on each run
    // and the thresholds below don't flicker.
    uint32_t state = 0x1234567u;
    double next() {
        // Unsigned arithmetic wraps modulo 2^32 by definition, which the generator relies on; a
        // signed state would overflow.
        state = state * 1664525u + 1013904223u;
        // Dropping the low 8 bits, the least random of such a generator, leaves 24. Divided by
        // 2^23 they span 0 to just under 2, so the result runs from -1 to just under 1.
        return static_cast<double>(state >> 8) / (1u << 23) - 1.0;
    }
};

// One drum hit at `rate`, as mono samples in [-1, 1].
using Drum = std::function<std::vector<double>(int rate)>;

// The decay has a time constant of 0.12 s, so at the end of the 0.4 s the level is down to about
// 4% and the cut makes no click to speak of.
std::vector<double> kick(int rate) {
    // A decaying 55 Hz sine burst.
    std::vector<double> out(static_cast<size_t>(0.4 * rate));
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        out[i] = 0.9 * std::sin(2.0 * kPi * 55.0 * t) * std::exp(-t / 0.12);
    }
    return out;
}

std::vector<double> snare(int rate) {
    // A noise burst coloured round 1 kHz, where a snare cracks, on a 200 Hz body.
    std::vector<double> out(static_cast<size_t>(0.25 * rate));
    Noise noise;
    // The filter carries state from sample to sample, so it is built anew for each hit and must be
    // fed in order.
    Biquad crack = biquad(BiquadKind::BandPass, 1000.0, 0.8, rate);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The body fades with 0.04 s and the noise with 0.07 s, so the noise outlasts it and keeps
        // the hit in the mids. The noise is filtered before its envelope is applied. A sum beyond
        // 1 is clamped in interleaved().
        out[i] = 0.5 * std::sin(2.0 * kPi * 200.0 * t) * std::exp(-t / 0.04) +
                 1.2 * crack.process(noise.next()) * std::exp(-t / 0.07);
    }
    return out;
}

std::vector<double> hat(int rate) {
    // Short high-passed noise.
    std::vector<double> out(static_cast<size_t>(0.06 * rate));
    Noise noise;
    // Two filters in series for a steeper slope. Each needs its own state, so one object can't
    // serve for both passes. The 6 kHz corner still lies below half of the lowest rate used here,
    // 22050 / 2 = 11025 Hz.
    Biquad first = biquad(BiquadKind::HighPass, 6000.0, 0.707, rate);
    Biquad second = biquad(BiquadKind::HighPass, 6000.0, 0.707, rate);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        out[i] = 0.7 * second.process(first.process(noise.next())) * std::exp(-t / 0.015);
    }
    return out;
}

// Interleaved 16-bit samples: the hit in every channel, after `leadSeconds` of silence.
std::vector<float> interleaved(const std::vector<double>& mono, int channels, int rate, double leadSeconds) {
    // Counted in frames; the factor `channels` turns frames into samples in the indexes below.
    // Samples are clamped, rounded to 16-bit steps of 32767 and divided by 32768, so full scale
    // comes out as 0.99997 and not 1.
    const size_t lead = static_cast<size_t>(leadSeconds * rate);
    std::vector<float> out((lead + mono.size()) * channels, 0.0f);
    for (size_t i = 0; i < mono.size(); ++i)
        for (int c = 0; c < channels; ++c)
            out[(lead + i) * channels + c] =
                static_cast<float>(std::lround(std::clamp(mono[i], -1.0, 1.0) * 32767.0)) / 32768.0f;
    return out;
}

// Indexed by Band, so the order must follow the band constants.
const char* const kBandNames[] = {"lows", "mids", "highs"};

// How far apart two colours are, hue and brightness together.
float distance(const StripColour& a, const StripColour& b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

// Each drum is synthesised at each rate, then read back in columns. Every column that still sounds
// must be dominated by the drum's band, and the average colours of the three drums must be far
// enough apart to tell them by eye.
TEST(MusicStrip, AKickASnareAndAHatEachShowAsTheirBandAtAnyRateAndChannelCount) {
    struct Case {
        const char* name;
        Drum drum;
        Band band;
    } drums[] = {{"kick", kick, kLowBand}, {"snare", snare, kMidBand}, {"hat", hat, kHighBand}};
    struct Format {
        int rate;
        int channels;
    } formats[] = {{44100, 2}, {48000, 1}, {22050, 2}};
    // Columns of a one-bar zoom (about 1.6 ms) and of a phrase (about 13 ms).
    for (const double column : {0.0016, 0.013}) {
        for (const Format& format : formats) {
            // In the order of `drums`: 0 kick, 1 snare, 2 hat.
            StripColour seen[3];
            for (const Case& c : drums) {
                const double lead = 0.1;
                const std::vector<double> hit = c.drum(format.rate);
                const std::vector<float> samples = interleaved(hit, format.channels, format.rate, lead);
                const WaveformPeaks peaks =
                    waveformPeaks(samples.data(), samples.size() / format.channels, format.channels, format.rate);
                const double end = lead + static_cast<double>(hit.size()) / format.rate;
                float loudest = 0.0f;
                for (double t = lead; t < end; t += column)
                    loudest = std::max(loudest, peakBetween(peaks, t, t + column).rms);
                // Guards the relative threshold below: if the strip were silent, a quarter of the
                // loudest level would be 0 and no column would be skipped.
                ASSERT_GT(loudest, 0.05f) << c.name;
                int sounding = 0;
                StripColour sum;
                for (double t = lead; t + column < end; t += column) {
                    const ColumnPeak p = peakBetween(peaks, t, t + column);
                    // With a loudest level of 0.4, columns under 0.1 are left out; so far down the
                    // decay the band is no longer clear.
                    if (p.rms < 0.25f * loudest) continue;  // the fading tail
                    ++sounding;
                    const std::string where = std::string(c.name) + " at " + std::to_string(t) + " s, " +
                                              std::to_string(format.rate) + " Hz, " + std::to_string(format.channels) +
                                              " ch, columns of " + std::to_string(column);
                    EXPECT_EQ(dominantBand(p), c.band) << where << ": " << kBandNames[dominantBand(p)];
                    const StripColour colour = columnColour(p);
                    sum.r += colour.r;
                    sum.g += colour.g;
                    sum.b += colour.b;
                }
                // Comes before the averages, which divide by this count.
                ASSERT_GE(sounding, 1) << c.name;
                // The index is the distance of c from the start of the array. This works only
                // because c is a reference; a copy would have an unrelated address.
                seen[&c - drums] = StripColour{sum.r / sounding, sum.g / sounding, sum.b / sounding};
            }
            // As an author sees them: a red kick, a blue hat, a snare greener than the hat.
            const std::string where = std::to_string(format.rate) + " Hz, columns of " + std::to_string(column);
            EXPECT_GT(seen[0].r, std::max(seen[0].g, seen[0].b) * 1.5f) << "kick, " << where;
            EXPECT_GT(seen[2].b, std::max(seen[2].r, seen[2].g) * 1.2f) << "hat, " << where;
            EXPECT_GT(distance(seen[0], seen[1]), 0.4f) << "kick and snare, " << where;
            EXPECT_GT(distance(seen[0], seen[2]), 0.4f) << "kick and hat, " << where;
            // A snare's mids tint it green, where a hat is blue.
            EXPECT_GT(seen[1].g / seen[1].b, 1.15f * seen[2].g / seen[2].b) << "snare and hat, " << where;
        }
    }
}

TEST(MusicStrip, RmsIsInsideThePeaksOfEveryColumnAtEveryZoom) {
    // A bar of kick, hat, snare and silence in turn.
    const int rate = 44100;
    std::vector<double> bar;
    // Three hits of 0.4, 0.06 and 0.25 s, each followed by 0.1 s of silence, give 1.01 s after the
    // lead.
    for (const Drum& drum : std::vector<Drum>{kick, hat, snare}) {
        const std::vector<double> hit = drum(rate);
        bar.insert(bar.end(), hit.begin(), hit.end());
        bar.insert(bar.end(), rate / 10, 0.0);
    }
    const std::vector<float> samples = interleaved(bar, 2, rate, 0.05);
    const WaveformPeaks peaks = waveformPeaks(samples.data(), samples.size() / 2, 2, rate);
    const double seconds = peaks.seconds();
    // The narrowest column is about 13 frames, less than a block of 64, and the widest holds
    // several hits, so reading part of a block and joining many blocks are both covered.
    for (const double column : {0.0003, 0.0016, 0.006, 0.05, 0.4}) {
        bool sawSound = false;
        for (double t = 0.0; t < seconds; t += column) {
            const ColumnPeak p = peakBetween(peaks, t, t + column);
            ASSERT_FALSE(p.empty) << t;
            EXPECT_LE(p.low, p.high) << t;
            EXPECT_GE(p.rms, 0.0f) << t;
            // Holds for any signal as long as the RMS and the peaks are taken from the same
            // frames. It fails if a column reads one of them from a wider span than the other.
            EXPECT_LE(p.rms, std::max(std::fabs(p.low), std::fabs(p.high)))
                << "at " << t << " s, columns of " << column;
            sawSound = sawSound || p.rms > 0.1f;
        }
        // Without this an all-zero strip would pass each check above.
        EXPECT_TRUE(sawSound) << column;
    }
}

TEST(MusicStrip, ASteadySineHasItsRmsAndPeaksInAWideColumn) {
    const int rate = 44100;
    std::vector<double> tone(rate);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5 * std::sin(2.0 * kPi * 440.0 * i / rate);
    const std::vector<float> samples = interleaved(tone, 1, rate, 0.0);
    const WaveformPeaks peaks = waveformPeaks(samples.data(), samples.size(), 1, rate);
    // The column lies well inside the tone, away from the filters' settling at the start, and
    // holds 88 whole cycles. At about 100 samples a cycle some sample falls within 1.8 degrees of
    // each crest, so the measured peak is at least 0.4997.
    const ColumnPeak p = peakBetween(peaks, 0.3, 0.5);
    EXPECT_NEAR(p.high, 0.5f, 0.001f);
    EXPECT_NEAR(p.low, -0.5f, 0.001f);
    EXPECT_NEAR(p.rms, 0.5f / std::sqrt(2.0f), 0.002f);
    EXPECT_NEAR(p.band[kMidBand], 0.5f / std::sqrt(2.0f), 0.02f) << "440 Hz is all mids";
    EXPECT_LT(p.band[kLowBand], 0.05f);
    EXPECT_LT(p.band[kHighBand], 0.05f);
}

TEST(MusicStrip, SilenceIsAFlatZeroStripAtAnyRateAndLength) {
    struct Case {
        int rate;
        int channels;
        size_t frames;
    } cases[] = {{44100, 2, 44100}, {48000, 1, 4800}, {22050, 2, 30}, {8000, 6, 1000}};
    for (const Case& c : cases) {
        const std::vector<float> samples(c.frames * c.channels, 0.0f);
        const WaveformPeaks peaks = waveformPeaks(samples.data(), c.frames, c.channels, c.rate);
        // Rounded up, so a partial block counts: 44100 frames make 690 blocks and 30 frames make
        // 1.
        ASSERT_EQ(peaks.low.size(), (c.frames + 63) / 64) << c.rate;
        for (const double column : {0.0005, 0.01, 1.0}) {
            // The time is computed from a whole counter, so rounding doesn't add up over many
            // columns. The margin keeps out a last column that would start at the very end and be
            // empty.
            for (int i = 0; i * column < peaks.seconds() - 1e-9; ++i) {
                const double t = i * column;
                const ColumnPeak p = peakBetween(peaks, t, t + column);
                ASSERT_FALSE(p.empty) << c.rate << " Hz, " << c.frames << " frames, at " << t;
                EXPECT_EQ(p.low, 0.0f);
                EXPECT_EQ(p.high, 0.0f);
                EXPECT_EQ(p.rms, 0.0f);
                for (int b = 0; b < kBandCount; ++b) EXPECT_LT(p.band[b], 1e-9f) << c.rate << " band " << b;
            }
        }
    }
}

TEST(MusicStrip, BadMusicGivesAStripOrNoneNeverACrash) {
    const std::vector<float> loud = interleaved(kick(44100), 2, 44100, 0.0);
    struct Case {
        const char* what;
        const float* samples;
        size_t frames;
        int channels;
        int rate;
        size_t blocks;
    } cases[] = {
        {"no frames", loud.data(), 0, 2, 44100, 0},
        {"no frames and no samples", nullptr, 0, 2, 44100, 0},
        {"samples missing", nullptr, 100, 2, 44100, 0},
        {"one frame", loud.data() + 2000, 1, 2, 44100, 1},
        {"shorter than a block", loud.data() + 2000, 40, 2, 44100, 1},
        {"a block and a bit", loud.data(), 65, 2, 44100, 2},
        {"mono", loud.data(), 1000, 1, 44100, 16},
        {"no channels", loud.data(), 1000, 0, 44100, 0},
        {"no rate", loud.data(), 1000, 2, 0, 0},
        {"negative rate", loud.data(), 1000, 2, -44100, 0},
        {"a very low rate", loud.data(), 1000, 2, 100, 16},
        {"a very high rate", loud.data(), 1000, 2, 384000, 16},
    };
    // Whatever the input, the peaks, the RMS and each band must have the same number of blocks,
    // since a column reads them side by side.
    for (const Case& c : cases) {
        const WaveformPeaks peaks = waveformPeaks(c.samples, c.frames, c.channels, c.rate);
        EXPECT_EQ(peaks.low.size(), c.blocks) << c.what;
        EXPECT_EQ(peaks.rms.size(), c.blocks) << c.what;
        for (int b = 0; b < kBandCount; ++b) EXPECT_EQ(peaks.band[b].size(), c.blocks) << c.what;
        // Spans that start before the music, lie far beyond it or have ends that are not finite. A
        // naive conversion of such a time to a block index would be undefined behaviour.
        const double times[][2] = {{0.0, 0.001}, {0.0, 10.0}, {-5.0, 0.0001},       {1e300, 1e301},
                                   {NAN, 1.0},   {0.0, NAN},  {-INFINITY, INFINITY}};
        for (const auto& span : times) {
            const ColumnPeak p = peakBetween(peaks, span[0], span[1]);
            // An empty column is a valid answer for these spans, and its other fields are not
            // looked at.
            if (p.empty) continue;
            EXPECT_TRUE(std::isfinite(p.low) && std::isfinite(p.high) && std::isfinite(p.rms)) << c.what;
            EXPECT_LE(p.rms, std::max(std::fabs(p.low), std::fabs(p.high))) << c.what;
            for (int b = 0; b < kBandCount; ++b) EXPECT_TRUE(std::isfinite(p.band[b])) << c.what << " band " << b;
            const StripColour colour = columnColour(p);
            for (float v : {colour.r, colour.g, colour.b}) {
                EXPECT_GE(v, 0.0f) << c.what;
                EXPECT_LE(v, 1.0f) << c.what;
            }
        }
    }
    // A partial block's level is of the frames it has, not of a whole block.
    const std::vector<float> ten(10, 0.5f);
    // Ten frames of 0.5 have an RMS of 0.5. Divided by a whole block of 64 it would be about 0.2.
    const WaveformPeaks shortPeaks = waveformPeaks(ten.data(), 10, 1, 44100);
    ASSERT_EQ(shortPeaks.rms.size(), 1u);
    EXPECT_FLOAT_EQ(shortPeaks.rms[0], 0.5f);
}

TEST(MusicStrip, OnsetsMarkWhereHitsStartAndNothingInSilence) {
    const int rate = 44100;
    // A kick, a hat and a snare, each at its time, in silence.
    struct Hit {
        Drum drum;
        double at;
    } hits[] = {{kick, 0.2}, {hat, 0.7}, {snare, 1.1}, {kick, 1.6}};
    std::vector<double> music(2 * rate, 0.0);
    for (const Hit& hit : hits) {
        const std::vector<double> sound = hit.drum(rate);
        const size_t start = static_cast<size_t>(hit.at * rate);
        // The last kick starts at 1.6 s and lasts 0.4 s, right up to the end of the 2 s, so the
        // bound guards against writing past it.
        for (size_t i = 0; i < sound.size() && start + i < music.size(); ++i) music[start + i] += sound[i];
    }
    const std::vector<float> samples = interleaved(music, 2, rate, 0.0);
    const WaveformPeaks peaks = waveformPeaks(samples.data(), samples.size() / 2, 2, rate);
    ASSERT_EQ(peaks.onsets.size(), 4u);
    // The tolerance of 6 ms is about four blocks of 64 frames at this rate.
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(peaks.onsets[i], hits[i].at, 0.006) << i;

    // One second of stereo: `rate` frames need twice as many samples.
    const std::vector<float> silence(rate * 2, 0.0f);
    EXPECT_TRUE(waveformPeaks(silence.data(), rate, 2, rate).onsets.empty());
    EXPECT_TRUE(waveformPeaks(nullptr, 0, 2, rate).onsets.empty());
    EXPECT_TRUE(findOnsets(WaveformPeaks()).empty());
}

// Music's level falls with frequency: a hat over a bass line must still
// tint its columns and mark its onset, though the bass carries more level.
TEST(MusicStrip, AHatOverABassLineStillTintsItsColumnsAndMarksItsOnset) {
    const int rate = 44100;
    std::vector<double> music(rate, 0.0);
    for (size_t i = 0; i < music.size(); ++i) music[i] = 0.5 * std::sin(2.0 * kPi * 55.0 * i / rate);
    const double at = 0.5;
    const std::vector<double> sound = hat(rate);
    // The hat ends at 0.56 s of a 1 s tone, so no bound is needed here. It is mixed in at half
    // level to leave the bass clearly louder.
    for (size_t i = 0; i < sound.size(); ++i) music[static_cast<size_t>(at * rate) + i] += 0.5 * sound[i];
    const std::vector<float> samples = interleaved(music, 2, rate, 0.0);
    const WaveformPeaks peaks = waveformPeaks(samples.data(), samples.size() / 2, 2, rate);

    const ColumnPeak bass = peakBetween(peaks, 0.3, 0.31);
    const ColumnPeak both = peakBetween(peaks, at, at + 0.01);
    // Makes sure the case is the hard one: the colour can't come from comparing the raw band
    // levels, or the hat's column would stay red.
    EXPECT_GT(both.band[kLowBand], both.band[kHighBand]) << "the bass is the louder";
    const StripColour bassColour = columnColour(bass);
    const StripColour hatColour = columnColour(both);
    EXPECT_GT(bassColour.r, 2.0f * bassColour.b);
    EXPECT_GT(hatColour.b, hatColour.r) << "the hat's columns turn blue over the bass";

    // The bass enters at full level on the first frame, and that must not count as an onset
    // either.
    ASSERT_EQ(peaks.onsets.size(), 1u) << "the steady bass starts nothing";
    EXPECT_NEAR(peaks.onsets[0], at, 0.006);
}

TEST(MusicStrip, LouderColumnsAreBrighterAndNoColourLeavesItsRange) {
    // Built by hand instead of from samples, so only the fields set here matter to the colour.
    ColumnPeak quiet;
    quiet.empty = false;
    quiet.band[kLowBand] = 0.01f;
    quiet.rms = 0.01f;
    ColumnPeak loud = quiet;
    loud.band[kLowBand] = 0.8f;
    loud.rms = 0.8f;
    const StripColour a = columnColour(quiet);
    const StripColour b = columnColour(loud);
    EXPECT_LT(a.r, b.r);
    // A level of 0.01 is 40 dB below full scale, yet its red must stay above 0.2.
    EXPECT_GT(a.r, 0.2f) << "a quiet column is dim, not black";
    ColumnPeak broken = loud;
    broken.band[kMidBand] = NAN;
    broken.rms = NAN;
    const StripColour c = columnColour(broken);
    for (float v : {c.r, c.g, c.b}) {
        // Every comparison with NaN is false, so a NaN that reached the colour fails here too.
        EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << v;
    }
}

}  // namespace
