/*
 * Reduces the music to one low and one high value per block, then answers for a time span from
 * those blocks alone. waveformPeaks does the single pass over the samples, and peakBetween turns
 * seconds into block indexes with the rate and block size stored beside the peaks. Unusable input
 * gives empty peaks, which peakBetween reports as an empty column.
 */
#include "studio/waveform.h"

#include <algorithm>
#include <cmath>

WaveformPeaks waveformPeaks(const int16_t* samples, size_t frames, int channels, int sampleRate,
                            int samplesPerBlock) {
    WaveformPeaks peaks;
    peaks.sampleRate = sampleRate;
    peaks.samplesPerBlock = std::max(samplesPerBlock, 1);
    if (channels <= 0 || sampleRate <= 0) return peaks;
    // Rounded up, so a short last block counts: 130 frames in blocks of 64 make 3, the last with 2
    // frames.
    const size_t blocks = (frames + peaks.samplesPerBlock - 1) / peaks.samplesPerBlock;
    peaks.low.assign(blocks, 0.0f);
    peaks.high.assign(blocks, 0.0f);
    for (size_t block = 0; block < blocks; ++block) {
        const size_t first = block * peaks.samplesPerBlock;
        const size_t last = std::min(frames, first + peaks.samplesPerBlock);
        // The limits start reversed so that the first sample replaces both; each block holds at
        // least one frame.
        float low = 1.0f;
        float high = -1.0f;
        for (size_t frame = first; frame < last; ++frame) {
            int sum = 0;
            for (int c = 0; c < channels; ++c) sum += samples[frame * channels + c];
            const float value = static_cast<float>(sum) / (32768.0f * channels);
            low = std::min(low, value);
            high = std::max(high, value);
        }
        peaks.low[block] = low;
        peaks.high[block] = high;
    }
    return peaks;
}

ColumnPeak peakBetween(const WaveformPeaks& peaks, double fromSeconds, double toSeconds) {
    ColumnPeak peak;
    if (peaks.low.empty() || peaks.sampleRate <= 0) return peak;
    const double blocksPerSecond = static_cast<double>(peaks.sampleRate) / peaks.samplesPerBlock;
    const double count = static_cast<double>(peaks.low.size());
    // Whole blocks are read: at 48000 Hz and 64 samples a block there are 750 a second, so 0.010
    // to 0.011 s covers 7.5 to 8.25 and reads blocks 7 and 8.
    const double first = std::floor(std::max(fromSeconds * blocksPerSecond, 0.0));
    // A column narrower than a block still shows the block under it.
    const double last = std::min(std::max(std::ceil(toSeconds * blocksPerSecond), first + 1.0), count);
    // A column starting past the last block ends here, and so does a NaN time, before either is
    // cast to an index.
    if (!(first < last)) return peak;
    peak.low = 1.0f;
    peak.high = -1.0f;
    for (size_t b = static_cast<size_t>(first); b < static_cast<size_t>(last); ++b) {
        peak.low = std::min(peak.low, peaks.low[b]);
        peak.high = std::max(peak.high, peaks.high[b]);
    }
    peak.empty = false;
    return peak;
}
