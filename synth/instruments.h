// Pitched instruments: each call synthesises one note, release tail included.
#pragma once

#include "synth/stereo_buffer.h"

#include <cstdint>

namespace synth {

struct NoteSpec {
    float note = 69.0f;        // MIDI note number
    double gateSeconds = 0.1;  // time until the key is let go
    float velocity = 1.0f;
    float brightnessStart = 1.0f;  // 0..1, the filter opening at the note's start
    float brightnessEnd = 1.0f;    // ... and at its gate end
    uint32_t seed = 1;             // phases and noise
};

// Saw plus sine sub through a plucked low-pass.
StereoBuffer renderBass(const NoteSpec& spec);
// Detuned saws, three per side, soft attack; `stab` gives a fast attack.
StereoBuffer renderPad(const NoteSpec& spec, bool stab);
// Square pluck with a snappy filter envelope.
StereoBuffer renderPluck(const NoteSpec& spec);
// Seven-voice detuned saw lead with delayed vibrato.
StereoBuffer renderLead(const NoteSpec& spec);
// Two-operator FM bell.
StereoBuffer renderBell(const NoteSpec& spec);

}  // namespace synth
