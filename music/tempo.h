// The music's tempo, defined once: the synth writes the music at it and the
// programs count sync-track rows by it.
#pragma once

inline constexpr double kBeatsPerMinute = 145.0;
inline constexpr int kRowsPerBeat = 8;
inline constexpr int kBeatsPerBar = 4;
inline constexpr int kRowsPerBar = kBeatsPerBar * kRowsPerBeat;
inline constexpr double kSecondsPerRow = 60.0 / kBeatsPerMinute / kRowsPerBeat;
