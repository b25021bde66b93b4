// The tempo of music from its samples, for a new production whose author gave
// none. Pure: samples in, beats per minute out; no SDL, no files.
//
// The bands' weighted levels rising (a logarithm, so a hat over silence counts
// as a kick over the bass) give an onset strength some 200 times a second;
// its autocorrelation, read at every multiple of a candidate beat, scores the
// beat; the best is refined to a fraction of a frame and put at the metrical
// level of the kick pattern, not at half or twice it.
#pragma once

#include <cstddef>

struct TempoRange {
    double slowest = 70.0;  // beats per minute
    double fastest = 200.0;
};

struct TempoEstimate {
    bool found = false;  // false for silence, noise and music too short to tell
    double beatsPerMinute = 0.0;
    // How strongly the onsets repeat at the beat, from 0 (not at all) to 1.
    double confidence = 0.0;
};

// At least this long a piece gives an estimate; of a longer one than the
// most, the start alone is heard, which tells a steady beat as well.
constexpr double kMinTempoSeconds = 4.0;
constexpr double kMaxTempoSeconds = 600.0;
// Under this confidence the estimate is not found.
constexpr double kMinTempoConfidence = 0.06;

// From `frames` frames of interleaved samples (mono is one channel) at any
// rate, full scale at +-1. The estimate always lies in `range`; an empty range
// finds nothing.
TempoEstimate estimateTempo(const float* samples, size_t frames, int channels, int sampleRate,
                            TempoRange range = TempoRange());
