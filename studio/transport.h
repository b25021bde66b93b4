// The studio's transport: pause, bar jumps and the loop, as row arithmetic.
// Pure: rows in, the row to move to out; the studio moves the music clock.
#pragma once

#include "music/tempo.h"

inline constexpr int kBarsPerJump = 8;    // PageUp / PageDown
inline constexpr int kBarsPerPhrase = 4;  // what L loops

// The rows L loops at a tempo.
constexpr int rowsPerPhrase(const Tempo& tempo) { return kBarsPerPhrase * tempo.rowsPerBar(); }

enum class TransportKey {
    PlayPause,
    RowBack,
    RowForward,
    BeatBack,
    BeatForward,
    BarBack,
    BarForward,
    JumpBack,
    JumpForward,
    Start,
    LoopPhrase,
};

struct Transport {
    bool paused = false;
    bool looping = false;
    double loopStart = 0.0;
    double loopEnd = 0.0;
};

// Where the music goes; no seek leaves it where it is.
struct TransportMove {
    bool seek = false;
    double row = 0.0;
};

// What a key does at `row` of a song `songRows` long (0 or less: length
// unknown), counting beats and bars in `tempo`. Row, beat and bar keys go to
// the start of the row, beat or bar `n` of them from the one holding the row,
// kept within the song; L loops the four bars holding the row, or ends the
// loop.
TransportMove pressKey(Transport& transport, TransportKey key, double row, double songRows, const Tempo& tempo);

// Once a frame, before the frame is drawn: at or past the loop's end, or
// when the music has ended inside a loop, back to the loop's start.
TransportMove loopMove(const Transport& transport, double row, bool musicEnded);

// The first row of the span of `unitRows` rows `n` spans away from the one
// holding `row`, within the song (spans count from row 0).
double unitStartFrom(double row, int unitRows, int n, double songRows);
// The first row of the bar `bars` bars away from the one holding `row`.
double barStartFrom(double row, int bars, double songRows, const Tempo& tempo);

// The smallest time in seconds whose row (rowsPerSecond x seconds, as the
// clock computes it) is not below `row`, so a seek lands on the row, not a
// hair before it in the previous scene.
double secondsAtRow(float rowsPerSecond, double row);

// 1-based bar and beat of a row at a tempo.
struct BarBeat {
    int bar;
    int beat;
};
BarBeat barBeatAt(double row, const Tempo& tempo);
