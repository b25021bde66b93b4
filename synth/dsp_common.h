// Rates, tempo arithmetic and a seeded noise source shared by every voice.
// The tempo itself is the shipped production's default, shared with the programs.
#pragma once

#include "music/tempo.h"

#include <cmath>
#include <cstdint>

namespace synth {

// The shipped production's tempo, which the music is written at.
constexpr int kRowsPerBar = kShippedTempo.rowsPerBar();
// The clock's rows per second: the notes fall on the rows the visuals see.
constexpr double kSecondsPerRow = kShippedTempo.secondsAtRow(1.0);

constexpr int kSampleRate = 44100;
constexpr int kRowsPerStep = 2;  // one sixteenth note
constexpr int kStepsPerBar = kRowsPerBar / kRowsPerStep;
constexpr double kSamplesPerRow = kSecondsPerRow * kSampleRate;
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;

// The first sample frame at or after a (fractional) row.
inline int64_t rowToFrame(double row) { return static_cast<int64_t>(std::ceil(row * kSamplesPerRow - 1e-9)); }

inline double rowToSeconds(double row) { return row * kSecondsPerRow; }

inline float midiToHz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

inline float centsToRatio(float cents) { return std::pow(2.0f, cents / 1200.0f); }

// xorshift32: the same noise on every run and every platform.
class Rng {
public:
    explicit Rng(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Uniform in [-1, 1).
    float bipolar() { return static_cast<float>(static_cast<int32_t>(next())) * (1.0f / 2147483648.0f); }

private:
    uint32_t state_;
};

// Equal-power pan: -1 is left, +1 right.
struct PanGains {
    float left;
    float right;
};
inline PanGains panGains(float pan) {
    const float angle = (pan + 1.0f) * 0.25f * kPi;
    return {std::cos(angle), std::sin(angle)};
}

}  // namespace synth
