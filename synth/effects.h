// Bus effects: ping-pong delay, a small reverb, kick ducking and the master
// stage (DC removal, soft limiting, peak normalisation).
#pragma once

#include "synth/stereo_buffer.h"

#include <cstdint>
#include <vector>

namespace synth {

// Feeds the mono sum of `input` into a delay that alternates between the
// sides; returns only the echoes.
StereoBuffer pingPongDelay(const StereoBuffer& input, int delayFrames, float feedback);

// A comb-and-allpass room; returns only the reverberated signal.
StereoBuffer reverb(const StereoBuffer& input, float roomSize, float damping);

// Gain over time that dips at every kick and recovers: the pumping of the
// side-chained instruments. `kickFrames` must be ascending.
std::vector<float> duckingGain(size_t frames, const std::vector<int64_t>& kickFrames, float depth,
                               float releaseSeconds);

struct MasterResult {
    std::vector<int16_t> interleaved;  // left, right, left, right...
    float peakBeforeScaling = 0.0f;
    float peakBeforeLimiting = 0.0f;
    double limitedFraction = 0.0;  // share of samples the limiter bent
};

// DC blocker, soft limiter, peak normalised to `peakDb` dBFS, a fade over the
// last `fadeSeconds`, rounded to 16 bits.
MasterResult master(StereoBuffer mix, float peakDb, double fadeSeconds);

}  // namespace synth
