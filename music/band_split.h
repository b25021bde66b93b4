// Audio split into three bands (lows, mids, highs) with biquad filters, for
// pictures of the music that tell a kick from a snare from a hat. Pure: no
// SDL, no files; one sample in, three out.
#pragma once

enum class BiquadKind { LowPass, HighPass, BandPass };

// One second-order section, direct form I, in double precision so that low
// cut-offs at high sample rates stay exact.
struct Biquad {
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    double process(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The audio equalizer cookbook's coefficients (the band-pass with 0 dB at
// its peak). A frequency at or past Nyquist, or a rate or Q that is not
// positive, gives a filter that passes its input unchanged.
Biquad biquad(BiquadKind kind, double hz, double q, int sampleRate);

enum Band { kLowBand = 0, kMidBand = 1, kHighBand = 2, kBandCount = 3 };

// Lows below `lowHz`, highs above `highHz`, mids between. Kick and bass
// fundamentals sit under 150 Hz; a snare's or clap's body (180-250 Hz) and
// its crack are mids; hats and cymbals are highs.
struct BandEdges {
    double lowHz = 150.0;
    double highHz = 2000.0;
};

// The edges a rate can hold: below Nyquist and in order, so any rate gives
// three bands (at a very low rate some may be empty, never a broken filter).
BandEdges edgesForRate(BandEdges edges, int sampleRate);

struct BandSample {
    float band[kBandCount] = {0.0f, 0.0f, 0.0f};
};

// Linkwitz-Riley crossovers (two Butterworth sections per edge, 24 dB per
// octave): the bands add up to the input in level, with the phase turned.
class BandSplit {
public:
    BandSplit() = default;
    BandSplit(int sampleRate, BandEdges edges = BandEdges());

    BandSample process(float x) {
        // A signal far below hearing keeps the filters' states out of
        // subnormal numbers over silence, which would make them crawl.
        const double in = x + (flip_ ? 1e-20 : 2e-20);
        flip_ = !flip_;
        BandSample out;
        out.band[kLowBand] = static_cast<float>(low_[1].process(low_[0].process(in)));
        out.band[kMidBand] =
            static_cast<float>(midLow_[1].process(midLow_[0].process(midHigh_[1].process(midHigh_[0].process(in)))));
        out.band[kHighBand] = static_cast<float>(high_[1].process(high_[0].process(in)));
        return out;
    }

    const BandEdges& edges() const { return edges_; }

private:
    BandEdges edges_;
    Biquad low_[2];
    Biquad midHigh_[2];  // the mids' high-pass at the low edge
    Biquad midLow_[2];   // and their low-pass at the high edge
    Biquad high_[2];
    bool flip_ = false;
};
