// A sample-stepped ADSR: linear attack, exponential decay and release.
#pragma once

#include "synth/dsp_common.h"

#include <cmath>

namespace synth {

struct AdsrShape {
    float attack = 0.005f;  // seconds to full level
    float decay = 0.1f;     // seconds for the level to fall to ~37% of the way to sustain
    float sustain = 1.0f;   // level held while the gate is on
    float release = 0.1f;   // seconds for the level to fall to ~37% after the gate closes
};

class Adsr {
public:
    explicit Adsr(const AdsrShape& shape)
        : sustain_(shape.sustain),
          attackStep_(shape.attack > 0.0f ? 1.0f / (shape.attack * kSampleRate) : 1.0f),
          decayCoef_(std::exp(-1.0f / (std::fmax(shape.decay, 1e-4f) * kSampleRate))),
          releaseCoef_(std::exp(-1.0f / (std::fmax(shape.release, 1e-4f) * kSampleRate))) {}

    void gateOff() { stage_ = Stage::Release; }

    float next() {
        switch (stage_) {
        case Stage::Attack:
            level_ += attackStep_;
            if (level_ >= 1.0f) {
                level_ = 1.0f;
                stage_ = Stage::Decay;
            }
            break;
        case Stage::Decay: level_ = sustain_ + (level_ - sustain_) * decayCoef_; break;
        case Stage::Release: level_ *= releaseCoef_; break;
        }
        return level_;
    }

    // True once the release has faded below audibility.
    bool finished() const { return stage_ == Stage::Release && level_ < 1e-4f; }

private:
    enum class Stage { Attack, Decay, Release };
    Stage stage_ = Stage::Attack;
    float level_ = 0.0f;
    float sustain_;
    float attackStep_;
    float decayCoef_;
    float releaseCoef_;
};

// exp(-t / tau) stepped by multiplication.
class Decay {
public:
    Decay(float tauSeconds, float start = 1.0f)
        : level_(start), coef_(std::exp(-1.0f / (std::fmax(tauSeconds, 1e-5f) * kSampleRate))) {}
    float next() {
        const float value = level_;
        level_ *= coef_;
        return value;
    }

private:
    float level_;
    float coef_;
};

}  // namespace synth
