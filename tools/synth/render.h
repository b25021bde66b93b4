// Renders the arrangement: voices into buses, bus effects, master stage.
#pragma once

#include <cstdint>
#include <vector>

namespace synth {

struct RenderOptions {
    int endRow = -1;            // render rows [0, endRow); -1 for the whole song
    double fadeSeconds = 1.5;   // fade-out at the very end of what is rendered
    float peakDb = -1.0f;       // normalised peak level
};

struct RenderResult {
    std::vector<int16_t> interleaved;  // 16-bit stereo, left first
    int64_t frames = 0;
    float peakBeforeScaling = 0.0f;    // linear peak after limiting, before normalising
    float peakBeforeLimiting = 0.0f;   // linear peak of the raw mix
    double limitedFraction = 0.0;      // share of samples the limiter bent
};

RenderResult renderSong(const RenderOptions& options);

}  // namespace synth
