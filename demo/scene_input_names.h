// Which input a scene's sampler reads, by its name: the rule is pure, so it
// is the same in every program and tested without GL.
//
//   tNAME        the picture of `image NAME ...`, or the scene's buffer NAME
//   tNoise       the noise every scene has
//   tSpectrum    the music's spectrum and wave at the frame's time
//   tPrevious    what the pass drew the frame before
//   iChannel0..3 what the pass's `channels` line names (none without one)
//
// Any other sampler reads black: no sampler reads a target of the pass graph
// by accident. A `t` name that names nothing is most likely a typo, and is
// reported once a build.
#pragma once

#include "demo/production.h"

#include <string>
#include <vector>

enum class SceneInputKind {
    Picture,  // `index` is its place among the production's pictures
    Noise,
    Spectrum,
    Buffer,    // `index` is its place among the scene's buffers
    Previous,  // the scene's last frame
    None,      // black, as asked: a channel that names no input
    Unknown,   // black: a t name that names no input (reported)
    Unbound,   // black: a sampler of no family of ours
};

struct SceneInputChoice {
    SceneInputKind kind = SceneInputKind::Unbound;
    size_t index = 0;
};

// The built-in inputs' sampler names.
inline constexpr const char* kNoiseSampler = "tNoise";
inline constexpr const char* kSpectrumSampler = "tSpectrum";
inline constexpr const char* kPreviousSampler = "tPrevious";

// `buffers` are the buffers of the scene the pass belongs to.
SceneInputChoice sceneInputFor(const std::string& samplerName, const ChannelList& channels,
                               const std::vector<PictureEntry>& pictures, const std::vector<BufferEntry>& buffers = {});

// The input a channel's word names (a picture's or a buffer's name, noise,
// spectrum, previous or none).
SceneInputChoice channelInputFor(const std::string& word, const std::vector<PictureEntry>& pictures,
                                 const std::vector<BufferEntry>& buffers = {});

// Whether a pass's sampler reads memory (a buffer or the last frame): its
// scene then keeps float targets.
inline bool readsMemory(SceneInputKind kind) {
    return kind == SceneInputKind::Buffer || kind == SceneInputKind::Previous;
}

// The line a sampler that names no input gives at start-up.
std::string unknownSamplerLine(const std::string& file, const std::string& samplerName);
