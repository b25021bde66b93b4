// Filters: a zero-delay-feedback state-variable filter and one-pole helpers.
#pragma once

#include "synth/dsp_common.h"

#include <cmath>

namespace synth {

// Trapezoidal state-variable filter; stable under fast cutoff sweeps.
class Svf {
public:
    struct Outputs {
        float low;
        float band;
        float high;
    };

    // resonance in [0, 1): 0 is gentle (Q 0.5), towards 1 it rings.
    void set(float cutoffHz, float resonance) {
        // The tangent below grows without bound towards half the sample rate, so the cutoff stops
        // at 0.45 of the rate, 19845 Hz.
        const float limited = std::fmin(std::fmax(cutoffHz, 10.0f), 0.45f * kSampleRate);
        g_ = std::tan(kPi * limited / kSampleRate);
        // `k_` is the damping, 1 / Q. Capping resonance at 0.98 keeps it at 0.04 or more, so
        // ringing still dies out.
        k_ = 2.0f - 2.0f * std::fmin(std::fmax(resonance, 0.0f), 0.98f);
        a1_ = 1.0f / (1.0f + g_ * (g_ + k_));
        a2_ = g_ * a1_;
        a3_ = g_ * a2_;
    }

    // Advances the two integrator states by one sample. The three helpers below each call it, so
    // use just one of them per sample.
    Outputs process(float input) {
        const float v3 = input - ic2_;
        const float v1 = a1_ * ic1_ + a2_ * v3;
        const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2.0f * v1 - ic1_;
        ic2_ = 2.0f * v2 - ic2_;
        return {v2, v1, input - k_ * v1 - v2};
    }

    float lowpass(float input) { return process(input).low; }
    float bandpass(float input) { return process(input).band; }
    float highpass(float input) { return process(input).high; }

private:
    // Until `set` is called these values give silence from the low and band outputs.
    float g_ = 0.0f, k_ = 2.0f, a1_ = 1.0f, a2_ = 0.0f, a3_ = 0.0f;
    float ic1_ = 0.0f, ic2_ = 0.0f;
};

class OnePoleLowpass {
public:
    // 3800 Hz gives a coefficient of about 0.42. Without `set` it stays 1 and the input passes
    // unchanged.
    void set(float cutoffHz) { coef_ = 1.0f - std::exp(-kTwoPi * cutoffHz / kSampleRate); }
    float process(float input) {
        state_ += coef_ * (input - state_);
        return state_;
    }

private:
    float coef_ = 1.0f;
    float state_ = 0.0f;
};

// Subtracts the low-passed signal from the input, so without `set` it outputs silence.
class OnePoleHighpass {
public:
    void set(float cutoffHz) { low_.set(cutoffHz); }
    float process(float input) { return input - low_.process(input); }

private:
    OnePoleLowpass low_;
};

// Removes any constant offset: y = x - x[-1] + r * y[-1].
class DcBlocker {
public:
    float process(float input) {
        // The factor 0.9995 lets an offset fade with a time constant of about 2000 samples, or 45
        // ms.
        const float output = input - previousIn_ + 0.9995f * previousOut_;
        previousIn_ = input;
        previousOut_ = output;
        return output;
    }

private:
    float previousIn_ = 0.0f;
    float previousOut_ = 0.0f;
};

}  // namespace synth
