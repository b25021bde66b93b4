// The demo's programs: the scenes, by the index that the scene tracks select,
// and the two passes after them. Every program draws the full-screen quad
// with the same vertex stage.
#pragma once

#include "demo/production.h"
#include "gpu/render_target.h"

#include <string>

inline constexpr const char* kShaderDirectory = "./res/shader/";
inline constexpr const char* kVertexFile = "./res/shader/basic_vert.glsl";

// The path a program's fragment stage is read from.
inline std::string fragmentPath(const SceneEntry& entry) { return std::string(kShaderDirectory) + entry.fragmentFile; }

// What every scene draws into: one linear HDR colour attachment.
inline constexpr AttachmentSpec kSceneColourAttachment = {
    GL_RGBA16F, GL_RGBA, GL_FLOAT, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_BORDER, GL_CLAMP_TO_BORDER};

// The tracks whose values choose the two scenes of a frame.
inline constexpr const char* kPingSceneTrack = "pingScene";
inline constexpr const char* kPongSceneTrack = "pongScene";

inline const SceneEntry kCompositeProgram = {"Composite", "composite_frag.glsl"};
inline const SceneEntry kPresentProgram = {"Quad", "render_quad_frag.glsl"};
