// Which input a scene's sampler reads, by its name: the rule is pure, so it
// is the same in every program and tested without GL.
//
//   tNAME        the picture of `image NAME ...`
//   tNoise       the noise every scene has
//   tSpectrum    the music's spectrum and wave at the frame's time
//   iChannel0..3 what the scene's `channels` line names (none without one)
//
// Any other sampler reads black: no sampler reads a target of the pass graph
// by accident. A `t` name that names nothing is most likely a typo, and is
// reported once a build.
#pragma once

#include "demo/production.h"

#include <string>
#include <vector>

enum class SceneInputKind {
    Picture,   // `picture` is its place among the production's pictures
    Noise,
    Spectrum,
    None,      // black, as asked: a channel that names no input
    Unknown,   // black: a t name that names no input (reported)
    Unbound,   // black: a sampler of no family of ours
};

struct SceneInputChoice {
    SceneInputKind kind = SceneInputKind::Unbound;
    size_t picture = 0;
};

// The built-in inputs' sampler names.
inline constexpr const char* kNoiseSampler = "tNoise";
inline constexpr const char* kSpectrumSampler = "tSpectrum";

SceneInputChoice sceneInputFor(const std::string& samplerName, const ChannelList& channels,
                               const std::vector<PictureEntry>& pictures);

// The input a channel's word names (a picture's name, noise, spectrum or none).
SceneInputChoice channelInputFor(const std::string& word, const std::vector<PictureEntry>& pictures);

// The line a sampler that names no input gives at start-up.
std::string unknownSamplerLine(const std::string& file, const std::string& samplerName);
