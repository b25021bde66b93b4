/*
 * Renders drum hits and a noise riser into stereo buffers, one whole sound per call. Each renderer
 * sizes its buffer, then runs noise or oscillators through filters and envelopes frame by frame,
 * scales by velocity and fades the end. Generators, filters and envelopes are local to the call
 * and advance one step per frame, so the order and number of their calls inside a loop shape the
 * sound.
 */
#include "synth/drums.h"

#include "synth/dsp_common.h"
#include "synth/envelope.h"
#include "synth/filters.h"
#include "synth/oscillators.h"

#include <algorithm>
#include <cmath>

namespace synth {
namespace {

// Rounds down to whole frames. The time must not be negative, as it is converted to an unsigned
// count.
size_t framesFor(double seconds) { return static_cast<size_t>(seconds * kSampleRate); }

// Short fades at the edges so no hit starts or stops with a click.
void fadeTail(StereoBuffer& buffer, double seconds) {
    // A buffer shorter than the fade is faded over its whole length; an empty one skips the loop
    // and so the division.
    const size_t count = std::min(buffer.frames(), framesFor(seconds));
    for (size_t i = 0; i < count; ++i) {
        // Counts back from the end: with four frames the gains are 0 on the last, then 0.25, 0.5
        // and 0.75.
        const float gain = static_cast<float>(i) / static_cast<float>(count);
        buffer.left[buffer.frames() - 1 - i] *= gain;
        buffer.right[buffer.frames() - 1 - i] *= gain;
    }
}

}  // namespace

StereoBuffer renderKick(float velocity) {
    StereoBuffer out(framesFor(0.45));
    float phase = 0.0f;
    Decay pitch(0.028f);
    Decay body(0.16f);
    Decay click(0.0025f);
    Rng rng(0x4B1C);
    OnePoleLowpass clickTone;
    clickTone.set(3500.0f);
    for (size_t i = 0; i < out.frames(); ++i) {
        // The envelope bends the pitch: 216 Hz at level 1, sinking to 46 Hz at level 0.
        const float hz = 46.0f + 170.0f * pitch.next();
        // Phase is counted in cycles and accumulated, so the falling pitch never makes the sine
        // jump. One subtraction is enough to wrap while hz is below the sample rate.
        phase += hz / kSampleRate;
        if (phase >= 1.0f) phase -= 1.0f;
        // A linear rise over 0.8 ms for the sine only; the noise click added below keeps its sharp
        // start.
        const float attack = std::fmin(1.0f, static_cast<float>(i) / (0.0008f * kSampleRate));
        float value = std::sin(kTwoPi * phase) * body.next() * attack;
        value += clickTone.process(rng.bipolar()) * 0.5f * click.next();
        // Saturation holds the hit within 0.95 either way. Velocity comes after it, so it changes
        // loudness but not the amount of distortion.
        value = std::tanh(1.6f * value) * 0.95f;
        out.left[i] = out.right[i] = value * velocity;
    }
    fadeTail(out, 0.01);
    return out;
}

StereoBuffer renderSnare(float velocity, uint32_t seed) {
    StereoBuffer out(framesFor(0.22));
    // The derived seed differs from the left one for every seed, as the unsigned arithmetic wraps
    // and never maps a value to itself.
    Rng rngLeft(seed), rngRight(seed * 7919u + 13u);
    Svf toneLeft, toneRight;
    toneLeft.set(5200.0f, 0.1f);
    toneRight.set(5200.0f, 0.1f);
    SineOsc body;
    body.setFrequency(195.0f);
    Decay bodyEnv(0.045f);
    Decay noiseEnv(0.07f);
    for (size_t i = 0; i < out.frames(); ++i) {
        const float shared = rngLeft.bipolar();
        const float own = rngRight.bipolar();
        // Envelopes and body are read once per frame and used for both sides; a call per channel
        // would run them at double speed.
        const float n = noiseEnv.next();
        const float b = body.next() * bodyEnv.next() * 0.6f;
        out.left[i] = (toneLeft.highpass(shared) * n * 0.8f + b) * velocity;
        // The right side takes 70% of the left's noise and 30% of its own, giving some width while
        // the body stays centred.
        out.right[i] = (toneRight.highpass(0.7f * shared + 0.3f * own) * n * 0.8f + b) * velocity;
    }
    fadeTail(out, 0.01);
    return out;
}

StereoBuffer renderClap(float velocity, uint32_t seed) {
    StereoBuffer out(framesFor(0.35));
    Rng rngLeft(seed), rngRight(seed * 48271u + 5u);
    Svf bandLeft, bandRight;
    bandLeft.set(1250.0f, 0.35f);
    bandRight.set(1350.0f, 0.35f);
    SineOsc body;
    body.setFrequency(185.0f);
    Decay bodyEnv(0.04f);
    // Three quick bursts, then the tail: the hands of a few people.
    const float burstStarts[] = {0.0f, 0.011f, 0.022f};
    for (size_t i = 0; i < out.frames(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        float env = 0.0f;
        for (float start : burstStarts) {
            // Each burst fades with a 4 ms time constant, to about 6% when the next begins 11 ms
            // later.
            if (t >= start && t < start + 0.011f) env = std::fmax(env, std::exp(-(t - start) / 0.004f));
        }
        // The tail takes over as the third burst's window closes at 33 ms. It has fallen to about
        // 2% by 0.35 s, which the closing fade brings to zero.
        if (t >= 0.033f) env = std::fmax(env, 0.85f * std::exp(-(t - 0.033f) / 0.085f));
        const float shared = rngLeft.bipolar();
        const float own = rngRight.bipolar();
        const float b = body.next() * bodyEnv.next() * 0.35f;
        out.left[i] = (bandLeft.bandpass(shared) * env * 2.2f + b) * velocity;
        out.right[i] = (bandRight.bandpass(0.6f * shared + 0.4f * own) * env * 2.2f + b) * velocity;
    }
    fadeTail(out, 0.01);
    return out;
}

StereoBuffer renderHat(float velocity, bool open, uint32_t seed) {
    StereoBuffer out(framesFor(open ? 0.32 : 0.08));
    Rng rng(seed);
    Svf high;
    high.set(open ? 8000.0f : 9000.0f, 0.2f);
    // A few inharmonic squares give the noise a metallic edge.
    const float ratios[] = {1.0f, 1.342f, 1.2312f, 1.6532f, 1.9523f, 2.1523f};
    SquareOsc metal[6];
    // Places the squares between 410 and about 882 Hz; the array size, the ratios and this loop
    // must agree on six.
    for (int i = 0; i < 6; ++i) metal[i].setFrequency(410.0f * ratios[i]);
    Decay env(open ? 0.09f : 0.018f);
    for (size_t i = 0; i < out.frames(); ++i) {
        float metallic = 0.0f;
        for (auto& osc : metal) metallic += osc.next();
        // Six squares at full scale of 1 would add at most 0.48, below the noise's 0.8.
        const float source = rng.bipolar() * 0.8f + metallic * 0.08f;
        const float value = high.highpass(source) * env.next() * velocity * 0.7f;
        out.left[i] = out.right[i] = value;
    }
    fadeTail(out, 0.005);
    return out;
}

StereoBuffer renderCrash(float velocity, uint32_t seed) {
    StereoBuffer out(framesFor(2.4));
    // Unlike the snare and clap, the sides share no noise at all, which makes the crash wide.
    Rng rngLeft(seed), rngRight(seed ^ 0xA5A5A5A5u);
    Svf highLeft, highRight;
    highLeft.set(4200.0f, 0.15f);
    highRight.set(4400.0f, 0.15f);
    OnePoleLowpass darkLeft, darkRight;
    darkLeft.set(11000.0f);
    darkRight.set(11000.0f);
    Decay env(0.7f);
    Decay splash(0.05f);
    for (size_t i = 0; i < out.frames(); ++i) {
        // A short splash on top of the long decay accents the start.
        const float e = env.next() * 0.8f + splash.next() * 0.4f;
        out.left[i] = darkLeft.process(highLeft.highpass(rngLeft.bipolar())) * e * velocity;
        out.right[i] = darkRight.process(highRight.highpass(rngRight.bipolar())) * e * velocity;
    }
    fadeTail(out, 0.3);
    return out;
}

StereoBuffer renderRiser(double seconds, float velocity, uint32_t seed) {
    StereoBuffer out(framesFor(seconds));
    Rng rngLeft(seed), rngRight(seed * 69069u + 1u);
    Svf bandLeft, bandRight;
    const size_t count = out.frames();
    for (size_t i = 0; i < count; ++i) {
        // Runs from 0 to just under 1. With no frames the loop is skipped, so the division never
        // sees zero.
        const float x = static_cast<float>(i) / static_cast<float>(count);
        // Retuning every 32 frames spares a power and two filter updates per frame; frame 0 is
        // included, so the filters are tuned before their first use.
        if (i % 32 == 0) {
            // An exponential sweep: 250 Hz at the start, about 1581 Hz halfway and close to 10,000
            // Hz at the end.
            const float hz = 250.0f * std::pow(40.0f, x);
            bandLeft.set(hz, 0.55f);
            bandRight.set(hz * 1.06f, 0.55f);
        }
        // Squaring holds the rise back: a quarter of full level at the halfway point.
        const float level = x * x * velocity;
        out.left[i] = bandLeft.bandpass(rngLeft.bipolar()) * level;
        out.right[i] = bandRight.bandpass(rngRight.bipolar()) * level;
    }
    fadeTail(out, 0.02);
    return out;
}

}  // namespace synth
