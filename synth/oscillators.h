// Band-limited oscillators driven by a 32-bit phase accumulator, so a voice's
// phase never drifts and wraps for free.
#pragma once

#include "synth/dsp_common.h"

#include <cmath>
#include <cstdint>

namespace synth {

// One full turn is 2^32 counts, so the unsigned overflow in `advance` is the wrap from the end of
// a cycle to its start.
class Phasor {
public:
    void setFrequency(float hz) {
        const double step = static_cast<double>(hz) / kSampleRate;
        // 440 Hz becomes 42852281 counts per sample. The detour through a signed type and the mask
        // lets a negative frequency wrap to a backward step.
        increment_ = static_cast<uint32_t>(static_cast<int64_t>(step * 4294967296.0) & 0xFFFFFFFF);
    }
    // `unit` must be in [0, 1); 1.0 would give 2^32, which does not fit.
    void setPhase(float unit) { phase_ = static_cast<uint32_t>(static_cast<double>(unit) * 4294967296.0); }
    float phase() const { return static_cast<float>(phase_ * (1.0 / 4294967296.0)); }
    float increment() const { return static_cast<float>(increment_ * (1.0 / 4294967296.0)); }
    void advance() { phase_ += increment_; }

private:
    uint32_t phase_ = 0;
    uint32_t increment_ = 0;
};

// Smooths the jump of a discontinuity at phase 0 over one sample on each side.
inline float polyBlep(float t, float dt) {
    // The correction runs from -1 at phase 0 to 0 at `dt`, and from 0 up to +1 just before the
    // wrap. With `dt` 0 neither branch is taken, so nothing divides by zero.
    if (t < dt) {
        const float x = t / dt;
        return x + x - x * x - 1.0f;
    }
    if (t > 1.0f - dt) {
        const float x = (t - 1.0f) / dt;
        return x * x + x + x + 1.0f;
    }
    return 0.0f;
}

class SawOsc {
public:
    void setFrequency(float hz) { phasor_.setFrequency(hz); }
    void setPhase(float unit) { phasor_.setPhase(unit); }
    float next() {
        const float t = phasor_.phase();
        const float dt = phasor_.increment();
        phasor_.advance();
        // At phase 0 this gives -1 + 1 = 0, the middle of the jump from +1 to -1.
        return 2.0f * t - 1.0f - polyBlep(t, dt);
    }

private:
    Phasor phasor_;
};

class SquareOsc {
public:
    void setFrequency(float hz) { phasor_.setFrequency(hz); }
    void setPhase(float unit) { phasor_.setPhase(unit); }
    float next() {
        const float t = phasor_.phase();
        const float dt = phasor_.increment();
        phasor_.advance();
        float value = t < 0.5f ? 1.0f : -1.0f;
        value += polyBlep(t, dt);
        // The falling edge lies at phase 0.5. Shifting by half a cycle moves it to 0, where the
        // same correction applies with the opposite sign.
        float shifted = t + 0.5f;
        if (shifted >= 1.0f) shifted -= 1.0f;
        value -= polyBlep(shifted, dt);
        return value;
    }

private:
    Phasor phasor_;
};

class SineOsc {
public:
    void setFrequency(float hz) { phasor_.setFrequency(hz); }
    void setPhase(float unit) { phasor_.setPhase(unit); }
    // A sine has no jump, so it needs no correction.
    float next() {
        const float t = phasor_.phase();
        phasor_.advance();
        return std::sin(kTwoPi * t);
    }

private:
    Phasor phasor_;
};

}  // namespace synth
