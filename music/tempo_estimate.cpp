#include "music/tempo_estimate.h"

#include "music/waveform_peaks.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Onset frames a second: fine enough that a kick's attack stands in one or
// two frames, coarse enough that the autocorrelation stays cheap.
constexpr double kEnvelopeHz = 200.0;
// The level floor in the logarithm (about -80 dB): rises out of silence are
// counted from it, and silence itself rises nowhere.
constexpr double kLevelFloor = 1e-4;
// Lags looked at, at most: enough multiples of any beat for a sharp peak.
constexpr double kLongestLagSeconds = 12.0;
// A faster level is the beat when its odd multiples (where only a beat's own
// hits meet) score at least this share of its even ones in the lows.
constexpr double kBeatLevelShare = 0.6;

struct Envelopes {
    double rate = 0.0;        // frames a second
    std::vector<double> all;  // every band's rise
    std::vector<double> low;  // the lows' alone: the kick's
};

// The bands' levels per hop come from the strip's own reading of the music
// (waveform_peaks.h), with blocks a hop long.
Envelopes onsetStrength(const float* samples, size_t frames, int channels, int sampleRate) {
    Envelopes envelopes;
    const int hop = std::max(1, static_cast<int>(std::lround(sampleRate / kEnvelopeHz)));
    envelopes.rate = static_cast<double>(sampleRate) / hop;
    const WaveformPeaks peaks = waveformPeaks(samples, frames, channels, sampleRate, hop);
    const size_t count = peaks.rms.size();
    envelopes.all.assign(count, 0.0);
    envelopes.low.assign(count, 0.0);
    double previous[kBandCount] = {0.0, 0.0, 0.0};
    for (size_t at = 0; at < count; ++at) {
        for (int b = 0; b < kBandCount; ++b) {
            const double level = std::log(kBandWeight[b] * peaks.band[b][at] + kLevelFloor);
            const double rise = at > 0 ? std::max(0.0, level - previous[b]) : 0.0;
            previous[b] = level;
            envelopes.all[at] += rise;
            if (b == kLowBand) envelopes.low[at] = rise;
        }
    }
    return envelopes;
}

// The autocorrelation of the envelope less its mean, each lag averaged over
// the pairs it has, so far lags weigh as near ones do.
std::vector<double> autocorrelation(std::vector<double> envelope, size_t longestLag) {
    const size_t count = envelope.size();
    double mean = 0.0;
    for (double value : envelope) mean += value;
    mean /= std::max<size_t>(count, 1);
    // A touch of smoothing, so a peak spreads over neighbouring lags and reads
    // between them.
    std::vector<double> centred(count, 0.0);
    for (size_t i = 0; i < count; ++i) {
        const double before = i > 0 ? envelope[i - 1] : envelope[i];
        const double after = i + 1 < count ? envelope[i + 1] : envelope[i];
        centred[i] = 0.25 * before + 0.5 * envelope[i] + 0.25 * after - mean;
    }
    std::vector<double> lags(longestLag + 1, 0.0);
    for (size_t lag = 0; lag <= longestLag && lag < count; ++lag) {
        double sum = 0.0;
        for (size_t i = 0; i + lag < count; ++i) sum += centred[i] * centred[i + lag];
        lags[lag] = sum / static_cast<double>(count - lag);
    }
    return lags;
}

double at(const std::vector<double>& lags, double lag) {
    if (lag < 0.0 || lag > static_cast<double>(lags.size() - 1)) return 0.0;
    const size_t below = static_cast<size_t>(lag);
    if (below + 1 >= lags.size()) return lags[below];
    const double t = lag - static_cast<double>(below);
    return lags[below] * (1.0 - t) + lags[below + 1] * t;
}

// The mean of the autocorrelation at the multiples of a period (in frames)
// within its lags: high where every beat meets the beats after it.
double comb(const std::vector<double>& lags, double period) {
    const double longest = static_cast<double>(lags.size() - 1);
    double sum = 0.0;
    int count = 0;
    for (double lag = period; lag <= longest; lag += period, ++count) sum += at(lags, lag);
    return count > 0 ? sum / count : 0.0;
}

// At the odd multiples of a period, against its even ones.
double oddShare(const std::vector<double>& lags, double period) {
    const double longest = static_cast<double>(lags.size() - 1);
    double odd = 0.0, even = 0.0;
    int odds = 0, evens = 0;
    for (int k = 1; k * period <= longest; ++k) {
        const double value = at(lags, k * period);
        if (k % 2 == 1) {
            odd += value;
            ++odds;
        } else {
            even += value;
            ++evens;
        }
    }
    if (odds == 0 || evens == 0) return 0.0;
    even /= evens;
    return even > 0.0 ? (odd / odds) / even : 0.0;
}

// The best period within [low, high] frames, on a grid fine enough that no
// peak of the comb falls between two of its points, then read between them
// from a parabola through the best and its neighbours.
double bestPeriod(const std::vector<double>& lags, double low, double high, double& score) {
    const double step = 0.02;
    double best = low;
    score = comb(lags, low);
    for (double period = low + step; period <= high; period += step) {
        const double value = comb(lags, period);
        if (value > score) {
            score = value;
            best = period;
        }
    }
    if (best - step >= low && best + step <= high) {
        const double before = comb(lags, best - step);
        const double after = comb(lags, best + step);
        const double curve = before - 2.0 * score + after;
        if (curve < 0.0) best += step * 0.5 * (before - after) / curve;
    }
    return best;
}

}  // namespace

TempoEstimate estimateTempo(const float* samples, size_t frames, int channels, int sampleRate, TempoRange range) {
    TempoEstimate estimate;
    if (!samples || channels <= 0 || sampleRate <= 0 || !(range.slowest > 0.0) || !(range.fastest > range.slowest) ||
        !std::isfinite(range.fastest))
        return estimate;
    if (static_cast<double>(frames) < kMinTempoSeconds * sampleRate) return estimate;
    frames = std::min(frames, static_cast<size_t>(kMaxTempoSeconds * sampleRate));

    const Envelopes envelopes = onsetStrength(samples, frames, channels, sampleRate);
    const double shortest = 60.0 / range.fastest * envelopes.rate;  // periods in frames
    const double longest = 60.0 / range.slowest * envelopes.rate;
    // Two of the slowest beats at least, and half the piece at most, so the
    // farthest lag still averages over half the frames.
    const size_t lastLag = std::min(envelopes.all.size() / 2,
                                    static_cast<size_t>(std::max(kLongestLagSeconds * envelopes.rate, 2.0 * longest)));
    if (static_cast<double>(lastLag) < 2.0 * longest) return estimate;

    const std::vector<double> all = autocorrelation(envelopes.all, lastLag);
    if (!(all[0] > 0.0)) return estimate;  // silence: nothing rises
    double score = 0.0;
    double period = bestPeriod(all, shortest, longest, score);

    // The metrical level: from the slowest level in range that is the best
    // one's, halve while the kick meets itself at the odd multiples of the
    // half as it does at the even.
    const std::vector<double> low = autocorrelation(envelopes.low, lastLag);
    while (period * 2.0 <= longest) period *= 2.0;
    while (period / 2.0 >= shortest && low[0] > 0.0 && oddShare(low, period / 2.0) >= kBeatLevelShare) period /= 2.0;
    // Read precisely at the level chosen.
    const double window = std::max(1.0, period * 0.02);
    period = bestPeriod(all, std::max(shortest, period - window), std::min(longest, period + window), score);

    estimate.confidence = std::clamp(score / all[0], 0.0, 1.0);
    estimate.beatsPerMinute = 60.0 * envelopes.rate / period;
    estimate.found = estimate.confidence >= kMinTempoConfidence;
    if (!estimate.found) estimate.beatsPerMinute = 0.0;
    return estimate;
}
