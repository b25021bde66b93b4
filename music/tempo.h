// A production's tempo: how the programs count sync-track rows in the music's
// time. The member defaults are the shipped production's (the synth writes its
// music at them); any other production says its own in res/production.conf.
#pragma once

struct Tempo {
    double beatsPerMinute = 145.0;
    int rowsPerBeat = 8;
    int beatsPerBar = 4;

    constexpr int rowsPerBar() const { return rowsPerBeat * beatsPerBar; }
    constexpr double secondsPerRow() const { return 60.0 / beatsPerMinute / rowsPerBeat; }
};

// The shipped production's tempo.
inline constexpr Tempo kShippedTempo{};
