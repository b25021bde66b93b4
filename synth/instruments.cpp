/*
 * Synthesises single notes, each as its own stereo buffer. The renderers share one pattern:
 * allocate for the longest possible tail, then for each sample run the oscillators through a
 * filter (the bell uses phase modulation instead) and scale by the amplitude envelope. The gate
 * closes at a fixed frame, the loop stops once the envelope has died away, and `trim` drops the
 * unused rest. All state is local and start phases come from fixed values or the seed, so equal
 * specs give equal samples and calls can run on several threads.
 */
#include "synth/instruments.h"

#include "synth/dsp_common.h"
#include "synth/envelope.h"
#include "synth/filters.h"
#include "synth/oscillators.h"

#include <cmath>

namespace synth {
namespace {

constexpr int kControlInterval = 16;  // filter coefficients change every 16 samples

// Frames for the gate plus the longest tail the release can need; voices stop
// early once their envelope has died away.
size_t maxFrames(const NoteSpec& spec, double releaseSeconds) {
    // After 9.5 time constants a release from full level is at about 0.000075, just under the
    // 0.0001 at which `Adsr::finished` turns true. A 0.1 s bass note with its 0.025 s release gets
    // about 0.34 s.
    return static_cast<size_t>((spec.gateSeconds + releaseSeconds * 9.5) * kSampleRate) + 1;
}

size_t gateFrames(const NoteSpec& spec) { return static_cast<size_t>(spec.gateSeconds * kSampleRate); }

float brightnessAt(const NoteSpec& spec, size_t frame) {
    // Ramps over the gate, then holds the end value through the release. The inner `fmax` prevents
    // a division by zero when the gate is shorter than one frame.
    const float x = std::fmin(1.0f, static_cast<float>(frame) / std::fmax(1.0f, static_cast<float>(gateFrames(spec))));
    return spec.brightnessStart + (spec.brightnessEnd - spec.brightnessStart) * x;
}

// Keeps the top 24 bits, which a float holds exactly, so the result is in [0, 1) and never rounds
// up to 1, a value `setPhase` cannot take.
float unitFromSeed(Rng& rng) { return static_cast<float>(rng.next() >> 8) * (1.0f / 16777216.0f); }

void trim(StereoBuffer& buffer, size_t frames) {
    buffer.left.resize(frames);
    buffer.right.resize(frames);
}

}  // namespace

StereoBuffer renderBass(const NoteSpec& spec) {
    const AdsrShape shape{0.002f, 0.12f, 0.55f, 0.025f};
    StereoBuffer out(maxFrames(spec, shape.release));
    Adsr amp(shape);
    Decay filterEnv(0.07f);
    const float hz = midiToHz(spec.note);
    SawOsc saw, sawDetuned;
    saw.setFrequency(hz);
    sawDetuned.setFrequency(hz * centsToRatio(9.0f));
    // Starts the second saw away from the first so that the two do not begin in step.
    sawDetuned.setPhase(0.37f);
    SineOsc sub;
    sub.setFrequency(hz);
    Svf filter;
    const size_t gate = gateFrames(spec);
    size_t i = 0;
    for (; i < out.frames(); ++i) {
        // The gate closes before this frame's `amp.next()`. A gate of zero frames therefore
        // releases from level 0 and finishes at once, leaving an empty buffer.
        if (i == gate) amp.gateOff();
        // Stepped on every sample although only every 16th value is used; stepping it inside the
        // block would make the decay 16 times slower.
        const float fenv = filterEnv.next();
        if (i % kControlInterval == 0) {
            const float bright = brightnessAt(spec, i);
            // At full brightness the cutoff starts at 90 + 700 + 2200 = 2990 Hz and falls towards
            // 790 Hz; at zero brightness it stays at 90 Hz. Frame 0 also enters this block, so the
            // filter is set before its first sample.
            filter.set(90.0f + 700.0f * bright * bright + 2200.0f * bright * fenv, 0.35f);
        }
        const float raw = 0.5f * (saw.next() + sawDetuned.next());
        const float value = (filter.lowpass(raw) * 0.75f + sub.next() * 0.6f) * amp.next() * spec.velocity;
        out.left[i] = out.right[i] = value;
        if (amp.finished()) break;
    }
    trim(out, i);
    return out;
}

StereoBuffer renderPad(const NoteSpec& spec, bool stab) {
    const AdsrShape shape = stab ? AdsrShape{0.004f, 0.5f, 0.35f, 0.3f} : AdsrShape{0.35f, 1.2f, 0.8f, 0.45f};
    StereoBuffer out(maxFrames(spec, shape.release));
    Adsr amp(shape);
    const float hz = midiToHz(spec.note);
    // The two sides use different detunings, which makes the chord wide without any panning.
    const float detuneLeft[3] = {-13.0f, 2.0f, 16.0f};
    const float detuneRight[3] = {-17.0f, -3.0f, 11.0f};
    SawOsc left[3], right[3];
    Rng rng(spec.seed);
    for (int v = 0; v < 3; ++v) {
        left[v].setFrequency(hz * centsToRatio(detuneLeft[v]));
        // Phases are drawn left, then right, for each voice. Another order would change the sound
        // that a given seed produces.
        left[v].setPhase(unitFromSeed(rng));
        right[v].setFrequency(hz * centsToRatio(detuneRight[v]));
        right[v].setPhase(unitFromSeed(rng));
    }
    Svf filterLeft, filterRight;
    Decay stabEnv(0.25f);
    const size_t gate = gateFrames(spec);
    size_t i = 0;
    for (; i < out.frames(); ++i) {
        if (i == gate) amp.gateOff();
        const float stabBoost = stab ? stabEnv.next() : 0.0f;
        if (i % kControlInterval == 0) {
            const float bright = brightnessAt(spec, i);
            // A pad at brightness 0.5 sits at 350 + 1300 = 1650 Hz. A stab adds 6000 Hz at its
            // start, fading with a 0.25 s time constant.
            const float cutoff = 350.0f + 5200.0f * bright * bright + 6000.0f * stabBoost;
            filterLeft.set(cutoff, 0.2f);
            filterRight.set(cutoff * 1.03f, 0.2f);
        }
        const float a = amp.next() * spec.velocity * 0.33f;
        out.left[i] = filterLeft.lowpass(left[0].next() + left[1].next() + left[2].next()) * a;
        out.right[i] = filterRight.lowpass(right[0].next() + right[1].next() + right[2].next()) * a;
        if (amp.finished()) break;
    }
    trim(out, i);
    return out;
}

StereoBuffer renderPluck(const NoteSpec& spec) {
    // Sustain is 0, so the note dies away even while the gate is still open.
    const AdsrShape shape{0.001f, 0.16f, 0.0f, 0.08f};
    StereoBuffer out(maxFrames(spec, 0.16));
    Adsr amp(shape);
    Decay filterEnv(0.09f);
    const float hz = midiToHz(spec.note);
    SquareOsc square;
    square.setFrequency(hz);
    SawOsc saw;
    saw.setFrequency(hz * 2.0f * centsToRatio(4.0f));
    Svf filter;
    const size_t gate = gateFrames(spec);
    size_t i = 0;
    for (; i < out.frames(); ++i) {
        if (i == gate) amp.gateOff();
        const float fenv = filterEnv.next();
        if (i % kControlInterval == 0) {
            const float bright = brightnessAt(spec, i);
            // At full brightness the cutoff falls from 6600 Hz towards 900 Hz.
            filter.set(300.0f + (700.0f + 5000.0f * bright) * fenv + 600.0f * bright, 0.45f);
        }
        const float raw = square.next() * 0.7f + saw.next() * 0.3f;
        const float value = filter.lowpass(raw) * amp.next() * spec.velocity;
        out.left[i] = out.right[i] = value;
        // `finished()` needs the release stage, so the earliest stop is one frame after the gate,
        // even if the decay has already reached silence.
        if (i > gate && amp.finished()) break;
    }
    trim(out, i);
    return out;
}

StereoBuffer renderLead(const NoteSpec& spec) {
    const AdsrShape shape{0.006f, 0.35f, 0.75f, 0.14f};
    StereoBuffer out(maxFrames(spec, shape.release));
    Adsr amp(shape);
    Decay filterEnv(0.18f);
    const float hz = midiToHz(spec.note);
    constexpr int kVoices = 7;
    // Detune and pan pair up by index: the further a voice is from the true pitch, the further out
    // it sits, flat ones left and sharp ones right.
    const float detune[kVoices] = {0.0f, -9.0f, 9.0f, -19.0f, 19.0f, -31.0f, 31.0f};
    const float pan[kVoices] = {0.0f, -0.35f, 0.35f, -0.65f, 0.65f, -0.9f, 0.9f};
    SawOsc saws[kVoices];
    PanGains gains[kVoices];
    Rng rng(spec.seed);
    for (int v = 0; v < kVoices; ++v) {
        saws[v].setPhase(unitFromSeed(rng));
        gains[v] = panGains(pan[v]);
    }
    SquareOsc octaveDown;
    Svf filterLeft, filterRight;
    SineOsc vibrato;
    vibrato.setFrequency(5.6f);
    const size_t gate = gateFrames(spec);
    size_t i = 0;
    for (; i < out.frames(); ++i) {
        if (i == gate) amp.gateOff();
        const float fenv = filterEnv.next();
        // Runs on every sample to keep its 5.6 Hz rate; the pitch picks it up every 16 samples.
        const float vib = vibrato.next();
        if (i % kControlInterval == 0) {
            const float t = static_cast<float>(i) / kSampleRate;
            // No vibrato for the first 0.25 s, then a linear rise to 0.12 semitones at 0.65 s; at
            // 0.45 s the depth is 0.06.
            const float depth = std::fmin(1.0f, std::fmax(0.0f, (t - 0.25f) / 0.4f)) * 0.12f;
            const float pitch = hz * std::pow(2.0f, depth * vib / 12.0f);
            for (int v = 0; v < kVoices; ++v) saws[v].setFrequency(pitch * centsToRatio(detune[v]));
            octaveDown.setFrequency(pitch * 0.5f);
            const float bright = brightnessAt(spec, i);
            const float cutoff = 1400.0f + 3400.0f * bright + 4000.0f * fenv;
            filterLeft.set(cutoff, 0.25f);
            filterRight.set(cutoff * 1.02f, 0.25f);
        }
        float left = 0.0f, right = 0.0f;
        for (int v = 0; v < kVoices; ++v) {
            const float s = saws[v].next();
            left += s * gains[v].left;
            right += s * gains[v].right;
        }
        // Added equally to both sides, so the low octave stays centred under the spread saws.
        const float low = octaveDown.next() * 0.35f;
        const float a = amp.next() * spec.velocity * 0.22f;
        out.left[i] = filterLeft.lowpass(left + low) * a;
        out.right[i] = filterRight.lowpass(right + low) * a;
        if (amp.finished()) break;
    }
    trim(out, i);
    return out;
}

StereoBuffer renderBell(const NoteSpec& spec) {
    const AdsrShape shape{0.002f, 0.9f, 0.25f, 0.6f};
    StereoBuffer out(maxFrames(spec, shape.release));
    Adsr amp(shape);
    Decay index(0.35f);
    const float hz = midiToHz(spec.note);
    SineOsc modulator, modulatorWide;
    // The ratio of 3.5 is not a whole number, so the side tones fall between the harmonics of
    // `hz`, which gives the metallic colour.
    modulator.setFrequency(hz * 3.5f);
    modulatorWide.setFrequency(hz * 3.5f * centsToRatio(6.0f));
    // Bare phasors, because the modulation has to be added to the phase before the sine is taken.
    Phasor carrierLeft, carrierRight;
    carrierLeft.setFrequency(hz);
    carrierRight.setFrequency(hz * centsToRatio(-4.0f));
    const size_t gate = gateFrames(spec);
    size_t i = 0;
    for (; i < out.frames(); ++i) {
        if (i == gate) amp.gateOff();
        // Modulation depth starts at 3.0 and settles towards 0.4, so the strike is bright and the
        // tail nearly pure.
        const float depth = 0.4f + 2.6f * index.next();
        const float modLeft = modulator.next() * depth;
        const float modRight = modulatorWide.next() * depth;
        const float a = amp.next() * spec.velocity * 0.5f;
        out.left[i] = std::sin(kTwoPi * carrierLeft.phase() + modLeft) * a;
        out.right[i] = std::sin(kTwoPi * carrierRight.phase() + modRight) * a;
        carrierLeft.advance();
        carrierRight.advance();
        if (amp.finished()) break;
    }
    trim(out, i);
    return out;
}

}  // namespace synth
