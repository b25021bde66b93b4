// A production's tempo: how the programs count sync-track rows in the music's
// time. The member defaults are the shipped production's (the synth writes its
// music at them); any other production says its own in res/production.conf.
//
// Rows and seconds meet in one place: the clock's rows per second, rounded to
// single precision as the player's clock has it. Every program converts with
// it, so each agrees with the player about every frame's row.
#pragma once

#include <cstdint>

// (bpm / 60) x rowsPerBeat, rounded to single precision.
constexpr float rowsPerSecondFor(double bpm, int32_t rowsPerBeat) {
    return static_cast<float>((bpm / 60.0) * static_cast<double>(static_cast<float>(rowsPerBeat)));
}

// Row at a position in seconds, in double precision.
constexpr double rowAt(float rowsPerSecond, double seconds) { return static_cast<double>(rowsPerSecond) * seconds; }

struct Tempo {
    double beatsPerMinute = 145.0;
    int rowsPerBeat = 8;
    int beatsPerBar = 4;

    constexpr int rowsPerBar() const { return rowsPerBeat * beatsPerBar; }
    constexpr float rowsPerSecond() const { return rowsPerSecondFor(beatsPerMinute, rowsPerBeat); }
    constexpr double rowAtSeconds(double seconds) const { return rowAt(rowsPerSecond(), seconds); }
    // Where a row starts in the music, by the same rows per second.
    constexpr double secondsAtRow(double row) const { return row / static_cast<double>(rowsPerSecond()); }
};

// The shipped production's tempo.
inline constexpr Tempo kShippedTempo{};
