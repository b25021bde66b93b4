// The music's waveform for pictures of it (the editor's strip): per short
// block, the smallest and largest sample, the RMS level and the RMS of three
// bands (lows, mids, highs), made once when the music loads, so a pixel
// column at any zoom reads only the blocks under it; and where hits start.
// Pure: samples in, numbers out; no SDL, no drawing.
#pragma once

#include "music/band_split.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// How much each band's level counts against the others, for the onsets and
// the colours a picture gives the bands. Music's level falls with frequency
// (in the shipped song's drop the mids are 6 dB under the lows, the highs
// 17 dB): lifted this much, a clap or a hat over the bass line still counts.
inline constexpr float kBandWeight[kBandCount] = {1.0f, 1.6f, 7.0f};

struct WaveformPeaks {
    int sampleRate = 0;
    int samplesPerBlock = 64;
    std::vector<float> low;  // per block, in [-1, 1]
    std::vector<float> high;
    std::vector<float> rms;               // per block, of the mixed channels
    std::vector<float> band[kBandCount];  // per block, each band's RMS
    std::vector<double> onsets;           // seconds where a hit starts, in order

    double seconds() const {
        return sampleRate > 0 ? static_cast<double>(low.size()) * samplesPerBlock / sampleRate : 0.0;
    }
};

// Peaks, levels and bands of interleaved samples (full scale +-1), all
// channels mixed into one. Any rate gives bands (their edges follow it); no channels or no
// rate give no blocks; fewer frames than a block give one short block.
WaveformPeaks waveformPeaks(const float* samples, size_t frames, int channels, int sampleRate, int samplesPerBlock = 64,
                            BandEdges edges = BandEdges());

// Where hits start: the bands' level (weighted by kBandWeight, in a
// logarithm) rising sharply over a few milliseconds, at most one per 60 ms.
std::vector<double> findOnsets(const WaveformPeaks& peaks);

// Levels and bands are read over at least this long a span around a column:
// one cycle of a kick's fundamental, so a zoomed-in column shows the kick's
// level rather than where its wave happens to cross zero.
constexpr double kLevelSpanSeconds = 0.012;

struct ColumnPeak {
    float low = 0.0f;  // the lowest and highest sample
    float high = 0.0f;
    float rms = 0.0f;                             // never past the larger of |low| and |high|
    float band[kBandCount] = {0.0f, 0.0f, 0.0f};  // RMS per band
    bool empty = true;                            // past the music's ends
};

// The lowest and highest sample between two times in seconds, with the RMS
// level and band levels around them (over kLevelSpanSeconds at least).
ColumnPeak peakBetween(const WaveformPeaks& peaks, double fromSeconds, double toSeconds);

// The band that carries most of a column's sound, by its RMS.
Band dominantBand(const ColumnPeak& column);
