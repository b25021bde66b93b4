// Renders the arrangement: voices into buses, bus effects, master stage.
#pragma once

#include <cstdint>
#include <vector>

namespace synth {

struct RenderOptions {
    int startRow = 0;          // render rows [startRow, endRow) ...
    int endRow = -1;           // ... -1 for the end of the song
    double fadeSeconds = 1.5;  // fade-out at the song's end (not at the end of a shorter range)
    float peakDb = -1.0f;      // normalised peak level
};

struct RenderResult {
    std::vector<int16_t> interleaved;  // 16-bit stereo, left first
    int64_t frames = 0;                // interleaved.size() / 2
    float peakBeforeScaling = 0.0f;    // linear peak after limiting, before normalising
    float peakBeforeLimiting = 0.0f;   // linear peak of the raw mix
    double limitedFraction = 0.0;      // share of samples the limiter bent
};

RenderResult renderSong(const RenderOptions& options);

}  // namespace synth
