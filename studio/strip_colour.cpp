#include "studio/strip_colour.h"

#include <algorithm>
#include <cmath>

namespace {

// Each band's colour on the editor's dark background.
constexpr StripColour kBandColour[kBandCount] = {
    {1.00f, 0.30f, 0.12f},  // lows: red-orange
    {0.30f, 0.95f, 0.30f},  // mids: green
    {0.35f, 0.45f, 1.00f},  // highs: blue
};
// Brightness follows the level from this many dB under full scale up.
constexpr float kQuietestDb = -42.0f;
constexpr float kDimmest = 0.35f;

}  // namespace

StripColour columnColour(const ColumnPeak& column) {
    float energy[kBandCount];
    float total = 0.0f;
    for (int k = 0; k < kBandCount; ++k) {
        const float level = column.band[k] * kBandWeight[k];
        // Cubed rather than squared: the leading band's colour comes out clearer.
        energy[k] = std::isfinite(level) ? level * level * level : 0.0f;
        total += energy[k];
    }
    StripColour colour{0.5f, 0.5f, 0.5f};
    if (total > 0.0f) {
        colour = StripColour{};
        for (int k = 0; k < kBandCount; ++k) {
            const float share = energy[k] / total;
            colour.r += share * kBandColour[k].r;
            colour.g += share * kBandColour[k].g;
            colour.b += share * kBandColour[k].b;
        }
        const float strongest = std::max({colour.r, colour.g, colour.b});
        colour.r /= strongest;
        colour.g /= strongest;
        colour.b /= strongest;
    }
    const float db = 20.0f * std::log10(column.rms > 1e-6f ? column.rms : 1e-6f);
    const float level = std::clamp(1.0f - db / kQuietestDb, 0.0f, 1.0f);
    const float brightness = kDimmest + (1.0f - kDimmest) * level;
    colour.r *= brightness;
    colour.g *= brightness;
    colour.b *= brightness;
    return colour;
}
