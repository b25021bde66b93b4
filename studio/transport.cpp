/*
 * Turns a pressed key or a passed loop end into a row to seek to. The row, beat, bar and jump keys
 * all go through unitStartFrom, which differs only in the span it counts. The state is the
 * caller's Transport: pressKey changes its pause and loop, and loopMove reads the loop on later
 * frames. secondsAtRow then turns a row into a clock time.
 */
#include "studio/transport.h"

#include "music/tempo.h"

#include <algorithm>
#include <cmath>

namespace {

// A row that lands a rounding error below a bar line counts as on it.
constexpr double kRowSlack = 1e-6;

// The slack is a fraction of a span, so with 16-row bars it reaches 0.000016 rows below the line.
int unitOf(double row, int unitRows) { return static_cast<int>(std::floor(row / unitRows + kRowSlack)); }

}  // namespace

double unitStartFrom(double row, int unitRows, int n, double songRows) {
    const int unit = std::max(unitRows, 1);
    int at = std::max(0, unitOf(std::max(row, 0.0), unit) + n);
    if (songRows > 0.0) {
        // Index of the last span that starts before the song ends: with 16-row bars, 64 rows give
        // 3 (row 48) and 65 rows give 4 (row 64).
        const int last = static_cast<int>(std::ceil(songRows / unit - kRowSlack)) - 1;
        at = std::min(at, std::max(0, last));
    }
    return static_cast<double>(at) * unit;
}

double barStartFrom(double row, int bars, double songRows, const Tempo& tempo) {
    return unitStartFrom(row, tempo.rowsPerBar(), bars, songRows);
}

TransportMove pressKey(Transport& transport, TransportKey key, double row, double songRows, const Tempo& tempo) {
    switch (key) {
    case TransportKey::PlayPause: transport.paused = !transport.paused; return {};
    case TransportKey::RowBack: return {true, unitStartFrom(row, 1, -1, songRows)};
    case TransportKey::RowForward: return {true, unitStartFrom(row, 1, 1, songRows)};
    case TransportKey::BeatBack: return {true, unitStartFrom(row, tempo.rowsPerBeat, -1, songRows)};
    case TransportKey::BeatForward: return {true, unitStartFrom(row, tempo.rowsPerBeat, 1, songRows)};
    case TransportKey::BarBack: return {true, barStartFrom(row, -1, songRows, tempo)};
    case TransportKey::BarForward: return {true, barStartFrom(row, 1, songRows, tempo)};
    case TransportKey::JumpBack: return {true, barStartFrom(row, -kBarsPerJump, songRows, tempo)};
    case TransportKey::JumpForward: return {true, barStartFrom(row, kBarsPerJump, songRows, tempo)};
    case TransportKey::Start: return {true, 0.0};
    case TransportKey::LoopPhrase:
        if (transport.looping) {
            transport.looping = false;
        } else {
            const int phrase = rowsPerPhrase(tempo);
            // At 16 rows a bar a phrase is 64 rows, so row 70 loops 64 to 128. The end may lie
            // past the song, which is why loopMove also takes musicEnded.
            const double start = std::floor(std::max(row, 0.0) / phrase + kRowSlack) * phrase;
            transport.looping = true;
            transport.loopStart = start;
            transport.loopEnd = start + phrase;
        }
        return {};
    }
    return {};
}

TransportMove loopMove(const Transport& transport, double row, bool musicEnded) {
    if (!transport.looping) return {};
    if (row >= transport.loopEnd || musicEnded) return {true, transport.loopStart};
    return {};
}

double secondsAtRow(float rowsPerSecond, double row) {
    if (rowsPerSecond <= 0.0f || row <= 0.0) return 0.0;
    // The quotient may round to a time whose row falls just short, so it is raised one double at a
    // time.
    double seconds = row / static_cast<double>(rowsPerSecond);
    while (rowAt(rowsPerSecond, seconds) < row) seconds = std::nextafter(seconds, HUGE_VAL);
    return seconds;
}

BarBeat barBeatAt(double row, const Tempo& tempo) {
    const double clamped = std::max(row, 0.0);
    const int bar = unitOf(clamped, tempo.rowsPerBar());
    const int beat = static_cast<int>(std::floor((clamped - bar * tempo.rowsPerBar()) / tempo.rowsPerBeat + kRowSlack));
    // Just below a bar line the bar may already have rounded up while the offset into it is still
    // negative; the clamp makes that beat 1.
    return {bar + 1, std::clamp(beat, 0, tempo.beatsPerBar - 1) + 1};
}
