// The music's waveform for the editor's strip: the smallest and largest
// sample of every short block, made once when the music loads, so a pixel
// column at any zoom reads only the blocks under it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct WaveformPeaks {
    int sampleRate = 0;
    int samplesPerBlock = 64;
    std::vector<float> low;   // per block, in [-1, 1]
    std::vector<float> high;

    double seconds() const {
        return sampleRate > 0 ? static_cast<double>(low.size()) * samplesPerBlock / sampleRate : 0.0;
    }
};

// Peaks of interleaved 16-bit samples, all channels mixed into one.
WaveformPeaks waveformPeaks(const int16_t* samples, size_t frames, int channels, int sampleRate,
                            int samplesPerBlock = 64);

struct ColumnPeak {
    float low = 0.0f;
    float high = 0.0f;
    bool empty = true;  // past the music's ends
};

// The lowest and highest sample between two times in seconds.
ColumnPeak peakBetween(const WaveformPeaks& peaks, double fromSeconds, double toSeconds);
