// The colour of a column of the editor's music strip, from its bands: a kick
// shows red, a hat blue, a snare or clap in between; brighter the louder.
#pragma once

#include "music/waveform_peaks.h"

struct StripColour {
    float r = 0.0f;  // each in [0, 1]
    float g = 0.0f;
    float b = 0.0f;
};

// Red-orange for lows, green for mids, blue for highs, mixed by each band's
// share of the column's sound (weighted by kBandWeight against music's
// falling spectrum); brighter the louder the column is.
StripColour columnColour(const ColumnPeak& column);
