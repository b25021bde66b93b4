/*
 * Computes biquad coefficients and sets up the three-band split. The constructor first fits the
 * edges to the sample rate, then builds two equal sections per filter; process in the header runs
 * them in series, each with its own state.
 */
#include "music/band_split.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kButterworthQ = 0.70710678118654752440;
// Edges stay under this share of the rate, where a biquad is still well shaped.
constexpr double kHighestEdge = 0.45;

}  // namespace

Biquad biquad(BiquadKind kind, double hz, double q, int sampleRate) {
    Biquad filter;
    // Written as negated comparisons so that NaN is refused too. The default Biquad has b0 = 1 and
    // the rest 0, which passes the input through.
    if (!(sampleRate > 0) || !(q > 0.0) || !(hz > 0.0) || !(hz < 0.5 * sampleRate)) return filter;
    const double w0 = 2.0 * kPi * hz / sampleRate;
    const double cosW = std::cos(w0);
    const double alpha = std::sin(w0) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    double b0 = 0.0, b1 = 0.0, b2 = 0.0;
    switch (kind) {
    case BiquadKind::LowPass:
        b0 = (1.0 - cosW) / 2.0;
        b1 = 1.0 - cosW;
        b2 = b0;
        break;
    case BiquadKind::HighPass:
        b0 = (1.0 + cosW) / 2.0;
        b1 = -(1.0 + cosW);
        b2 = b0;
        break;
    case BiquadKind::BandPass:
        b0 = alpha;
        b1 = 0.0;
        b2 = -alpha;
        break;
    }
    // Dividing by a0 lets process leave that coefficient out.
    filter.b0 = b0 / a0;
    filter.b1 = b1 / a0;
    filter.b2 = b2 / a0;
    filter.a1 = -2.0 * cosW / a0;
    filter.a2 = (1.0 - alpha) / a0;
    return filter;
}

BandEdges edgesForRate(BandEdges edges, int sampleRate) {
    if (!(sampleRate > 0)) return edges;
    // At 4000 Hz the top is 1800, so a high edge of 2000 comes down to 1800 and a low edge of 150
    // stays.
    const double top = kHighestEdge * sampleRate;
    if (!(edges.highHz > 0.0) || edges.highHz > top) edges.highHz = top;
    // The low edge at least an octave under the high one.
    if (!(edges.lowHz > 0.0) || edges.lowHz > edges.highHz * 0.5) edges.lowHz = edges.highHz * 0.5;
    return edges;
}

BandSplit::BandSplit(int sampleRate, BandEdges edges) : edges_(edgesForRate(edges, sampleRate)) {
    for (int i = 0; i < 2; ++i) {
        low_[i] = biquad(BiquadKind::LowPass, edges_.lowHz, kButterworthQ, sampleRate);
        midHigh_[i] = biquad(BiquadKind::HighPass, edges_.lowHz, kButterworthQ, sampleRate);
        midLow_[i] = biquad(BiquadKind::LowPass, edges_.highHz, kButterworthQ, sampleRate);
        high_[i] = biquad(BiquadKind::HighPass, edges_.highHz, kButterworthQ, sampleRate);
    }
}
