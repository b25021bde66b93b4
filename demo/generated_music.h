// Whether a production plays the song the synth generates, at the tempo it
// was written in: only then does the synth's section table (in rows) name
// the parts of the production's music. The tools that draw or measure by
// section ask this; every other production is measured as a whole.
#pragma once

#include "demo/production.h"

inline bool playsGeneratedMusic(const Production& production) {
    return production.musicFile == kShippedMusicFile &&
           production.tempo.beatsPerMinute == kShippedTempo.beatsPerMinute &&
           production.tempo.rowsPerBeat == kShippedTempo.rowsPerBeat;
}
