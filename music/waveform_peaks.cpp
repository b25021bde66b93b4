/*
 * Reduces interleaved samples to per-block figures in one pass, then answers from those figures
 * alone. waveformPeaks() mixes the channels, splits the mix into bands, fills the level arrays and
 * hands them to findOnsets(), which looks for jumps in the weighted band level. peakBetween()
 * turns a time range into block indices and merges those blocks into one column, whose band levels
 * dominantBand() compares. The level arrays share one block index, which sampleRate and
 * samplesPerBlock convert to seconds.
 */
#include "music/waveform_peaks.h"

#include <algorithm>
#include <cmath>

namespace {

// Onsets: the level before and after a block, over this long each; how far
// the logarithm of the weighted level must rise; at most one per this long.
constexpr double kOnsetSpanSeconds = 0.008;
// Sets where the logarithm starts to bend: a weighted level of 0.02 gives log1p(1) = 0.69, and
// silence stays at 0.
constexpr double kOnsetGain = 50.0;
// Well above a level of 0.02 this is a rise by a factor of about 1.42; from silence, a level of
// about 0.0084 reaches it.
constexpr double kOnsetRise = 0.35;
constexpr double kOnsetsApartSeconds = 0.06;

}  // namespace

WaveformPeaks waveformPeaks(const float* samples, size_t frames, int channels, int sampleRate, int samplesPerBlock,
                            BandEdges edges) {
    WaveformPeaks peaks;
    peaks.sampleRate = sampleRate;
    peaks.samplesPerBlock = std::max(samplesPerBlock, 1);
    if (channels <= 0 || sampleRate <= 0 || (frames > 0 && !samples)) return peaks;
    // Rounded up, so a short tail gets its own block: 100 frames at 64 give 2 blocks, the second
    // with 36 frames.
    const size_t blocks = (frames + peaks.samplesPerBlock - 1) / peaks.samplesPerBlock;
    peaks.low.assign(blocks, 0.0f);
    peaks.high.assign(blocks, 0.0f);
    peaks.rms.assign(blocks, 0.0f);
    for (std::vector<float>& band : peaks.band) band.assign(blocks, 0.0f);
    BandSplit split(sampleRate, edges);
    const float scale = 1.0f / static_cast<float>(channels);
    for (size_t block = 0; block < blocks; ++block) {
        const size_t first = block * peaks.samplesPerBlock;
        const size_t last = std::min(frames, first + peaks.samplesPerBlock);
        float low = 1.0f;
        float high = -1.0f;
        double squares = 0.0;
        double bandSquares[kBandCount] = {0.0, 0.0, 0.0};
        for (size_t frame = first; frame < last; ++frame) {
            float sum = 0.0f;
            for (int c = 0; c < channels; ++c) sum += samples[frame * channels + c];
            const float value = sum * scale;
            low = std::min(low, value);
            high = std::max(high, value);
            squares += value * value;
            const BandSample bands = split.process(value);
            for (int b = 0; b < kBandCount; ++b) bandSquares[b] += bands.band[b] * bands.band[b];
        }
        // At least 1, because the block count was rounded up from the frames.
        const double count = static_cast<double>(last - first);
        peaks.low[block] = low;
        peaks.high[block] = high;
        peaks.rms[block] = static_cast<float>(std::sqrt(squares / count));
        for (int b = 0; b < kBandCount; ++b)
            peaks.band[b][block] = static_cast<float>(std::sqrt(bandSquares[b] / count));
    }
    peaks.onsets = findOnsets(peaks);
    return peaks;
}

std::vector<double> findOnsets(const WaveformPeaks& peaks) {
    std::vector<double> onsets;
    const size_t count = peaks.rms.size();
    if (peaks.sampleRate <= 0 || count == 0) return onsets;
    const double blocksPerSecond = static_cast<double>(peaks.sampleRate) / peaks.samplesPerBlock;
    // At 44100 Hz and 64 samples a block there are 689.06 blocks a second: 6 blocks here, 42 for
    // the spacing below.
    const size_t span = std::max<size_t>(1, static_cast<size_t>(std::ceil(kOnsetSpanSeconds * blocksPerSecond)));
    const size_t apart = static_cast<size_t>(std::ceil(kOnsetsApartSeconds * blocksPerSecond));
    // The level in a logarithm, so a hat's rise over silence counts as a kick's over the bass.
    std::vector<double> level(count + 1, 0.0);  // running sums
    for (size_t i = 0; i < count; ++i) {
        double weighted = 0.0;
        for (int k = 0; k < kBandCount; ++k) weighted += kBandWeight[k] * peaks.band[k][i];
        // A NaN or infinity counts as silence; in a running sum it would spoil every later mean.
        level[i + 1] = level[i] + std::log1p(kOnsetGain * (std::isfinite(weighted) ? weighted : 0.0));
    }
    auto mean = [&](size_t from, size_t to) { return (level[to] - level[from]) / static_cast<double>(to - from); };
    size_t last = 0;
    bool any = false;
    double best = 0.0;
    size_t bestAt = 0;
    // Both windows must fit, so fewer than 2 * span blocks give no onsets.
    for (size_t i = span; i + span <= count; ++i) {
        const double rise = mean(i, i + span) - mean(i - span, i);
        // The spacing counts from the last onset's block; `any` exempts the first onset from it.
        if (rise > kOnsetRise && rise > best && (!any || i >= last + apart)) {
            best = rise;
            bestAt = i;
        }
        // A rise ends when it falls under half its best: its best block is the onset.
        if (best > 0.0 && (rise < best * 0.5 || i + span == count)) {
            onsets.push_back(static_cast<double>(bestAt) / blocksPerSecond);
            last = bestAt;
            any = true;
            best = 0.0;
        }
    }
    return onsets;
}

ColumnPeak peakBetween(const WaveformPeaks& peaks, double fromSeconds, double toSeconds) {
    ColumnPeak peak;
    const size_t count = peaks.low.size();
    if (count == 0 || peaks.sampleRate <= 0 || peaks.rms.size() != count) return peak;
    const double blocksPerSecond = static_cast<double>(peaks.sampleRate) / peaks.samplesPerBlock;
    // Rounding outwards takes in each block the range touches: at 689.06 blocks a second, 0.010 to
    // 0.0105 s gives blocks 6 and 7.
    const double first = std::floor(std::max(fromSeconds * blocksPerSecond, 0.0));
    // A column narrower than a block still shows the block under it.
    const double last =
        std::min(std::max(std::ceil(toSeconds * blocksPerSecond), first + 1.0), static_cast<double>(count));
    // Catches a range past the end and a NaN time, before the casts to size_t.
    if (!(first < last)) return peak;
    const size_t from = static_cast<size_t>(first);
    const size_t to = static_cast<size_t>(last);
    peak.low = 1.0f;
    peak.high = -1.0f;
    for (size_t b = from; b < to; ++b) {
        peak.low = std::min(peak.low, peaks.low[b]);
        peak.high = std::max(peak.high, peaks.high[b]);
    }

    // Levels over the column, or over the shortest span centred on it.
    size_t levelFrom = from;
    size_t levelTo = to;
    const size_t span = static_cast<size_t>(std::ceil(kLevelSpanSeconds * blocksPerSecond));
    if (levelTo - levelFrom < span) {
        // With a span of 9, blocks 6 and 7 have centre 7 and widen to blocks 3 to 11. At either
        // end of the music the span is cut or shifted, but keeps at least one block.
        const size_t centre = (from + to) / 2;
        levelFrom = centre > span / 2 ? centre - span / 2 : 0;
        levelTo = std::min(levelFrom + span, count);
    }
    double squares = 0.0;
    double bandSquares[kBandCount] = {0.0, 0.0, 0.0};
    for (size_t b = levelFrom; b < levelTo; ++b) {
        // Squares are averaged and the root taken once, so the result is an RMS again, with each
        // block weighing the same.
        squares += static_cast<double>(peaks.rms[b]) * peaks.rms[b];
        for (int k = 0; k < kBandCount; ++k) {
            const float v = peaks.band[k][b];
            bandSquares[k] += static_cast<double>(v) * v;
        }
    }
    const double n = static_cast<double>(levelTo - levelFrom);
    // The span may reach a louder neighbour: the level stays inside the peaks.
    const float loudest = std::max(std::fabs(peak.low), std::fabs(peak.high));
    peak.rms = std::min(static_cast<float>(std::sqrt(squares / n)), loudest);
    for (int k = 0; k < kBandCount; ++k) peak.band[k] = static_cast<float>(std::sqrt(bandSquares[k] / n));
    peak.empty = false;
    return peak;
}

// Compares the plain RMS, without kBandWeight. A tie goes to the lower band, so an empty column
// gives kLowBand.
Band dominantBand(const ColumnPeak& column) {
    int best = kLowBand;
    for (int k = 1; k < kBandCount; ++k) {
        if (column.band[k] > column.band[best]) best = k;
    }
    return static_cast<Band>(best);
}
