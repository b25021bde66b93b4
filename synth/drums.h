// Drum voices: each call synthesises one whole hit.
#pragma once

#include "synth/stereo_buffer.h"

#include <cstdint>

namespace synth {

StereoBuffer renderKick(float velocity);
StereoBuffer renderSnare(float velocity, uint32_t seed);
StereoBuffer renderClap(float velocity, uint32_t seed);
StereoBuffer renderHat(float velocity, bool open, uint32_t seed);
StereoBuffer renderCrash(float velocity, uint32_t seed);
// Band-passed noise sweeping up over `seconds`, louder towards its end.
StereoBuffer renderRiser(double seconds, float velocity, uint32_t seed);

}  // namespace synth
