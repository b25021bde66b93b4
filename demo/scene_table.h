// The demo's programs: the scenes, by the index that the scene tracks select,
// and the two passes after them. Every program draws the full-screen quad
// with the same vertex stage.
#pragma once

#include "gpu/render_target.h"
#include "music/tempo.h"  // the tempo, which turns seconds into rows

#include <string>

struct SceneEntry {
    const char* name;          // prefixes the names of the program's tracks
    const char* fragmentFile;  // under ./res/shader/
};

inline constexpr const char* kShaderDirectory = "./res/shader/";
inline constexpr const char* kVertexFile = "./res/shader/basic_vert.glsl";

// The path a program's fragment stage is read from.
inline std::string fragmentPath(const SceneEntry& entry) { return std::string(kShaderDirectory) + entry.fragmentFile; }

// What every scene draws into: one linear HDR colour attachment.
inline constexpr AttachmentSpec kSceneColourAttachment = {GL_RGBA16F, GL_RGBA, GL_FLOAT, GL_LINEAR, GL_LINEAR,
                                                          GL_CLAMP_TO_BORDER, GL_CLAMP_TO_BORDER};

// The tracks whose values choose the two scenes of a frame.
inline constexpr const char* kPingSceneTrack = "pingScene";
inline constexpr const char* kPongSceneTrack = "pongScene";

// Entries 9 and 10 share a name (and so their tracks); entry 24 repeats entry 4
// as a program object of its own.
inline constexpr SceneEntry kSceneTable[] = {
    {"Basic", "basic_frag.glsl"},
    {"RayMarch", "ray_marching_frag.glsl"},
    {"Pedestal", "pedestal.glsl"},
    {"FractalTemple", "fractal_temple.glsl"},
    {"Ayy", "ayy_lmao_marching.glsl"},
    {"Ayy2", "ayy_lmao_marching2.glsl"},
    {"Ayy3", "ayy_lmao_marching3.glsl"},
    {"Ayy4", "ayy_lmao_marching4.glsl"},
    {"Ayy5", "ayy_lmao_marching5.glsl"},
    {"Ayy6", "ayy_lmao_marching6.glsl"},
    {"Ayy6", "ayy_lmao_marching6a.glsl"},
    {"Ayy7", "ayy_lmao_marching7.glsl"},
    {"Ayy8", "ayy_lmao_marching8.glsl"},
    {"Ayy9", "ayy_lmao_marching9.glsl"},
    {"Ayy10", "ayy_lmao_marching10.glsl"},
    {"Ayy11", "ayy_lmao_marching11.glsl"},
    {"Ayy12", "ayy_lmao_marching12.glsl"},
    {"Ayy13", "ayy_lmao_marching13.glsl"},
    {"Ayy14", "ayy_lmao_marching14.glsl"},
    {"Ayy15", "ayy_lmao_marching15.glsl"},
    {"Ayy16", "ayy_lmao_marching16.glsl"},
    {"Ayy17", "ayy_lmao_marching17.glsl"},
    {"Ayy18", "ayy_lmao_marching18.glsl"},
    {"Ayy19", "ayy_lmao_marching19.glsl"},
    {"Ayy", "ayy_lmao_marching.glsl"},
    {"Text", "text_frag.glsl"},
    {"2DishSpaceTwister", "2dish_space_twister_frag.glsl"},
    {"IcoDodecaSpikeBlend", "ico_dodeca_spike_blend_frag.glsl"},
    {"IcoDodecaSpikeBlend2", "ico_dodeca_spike_blend2_frag.glsl"},
    {"LooneyTunnelTwoDee", "kukkatunneli.glsl"},
};

inline constexpr int kSceneCount = static_cast<int>(sizeof kSceneTable / sizeof kSceneTable[0]);
static_assert(kSceneCount == 30, "the scene tracks select among 30 scenes");

inline constexpr SceneEntry kCompositeProgram = {"Composite", "composite_frag.glsl"};
inline constexpr SceneEntry kPresentProgram = {"Quad", "render_quad_frag.glsl"};
