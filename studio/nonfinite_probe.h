// The not-a-number probe: the production drawn small into 32-bit float
// targets at rows where the scene tracks put each scene on screen, through
// the pass graph itself, and every non-finite value read back. A result the
// GLSL language leaves undefined (normalize of zero, a negative base's pow,
// 0/0) is NaN or infinity on one driver and black on another; the composite's
// feedback then keeps it. The rules are probe_plan.*; this is the drawing.
#pragma once

#include "demo/demo.h"
#include "music/tempo.h"
#include "studio/probe_plan.h"

#include <string>
#include <vector>

// What the probe's demo draws scenes into: 32-bit floats, so that NaN and
// infinity survive (an 8-bit target would clamp them away) and no large
// finite value overflows to infinity as it would in 16 bits; sampled as the
// player's scene targets are.
inline constexpr AttachmentSpec kProbeAttachment = {GL_RGBA32F,
                                                    kSceneColourAttachment.format,
                                                    kSceneColourAttachment.type,
                                                    kSceneColourAttachment.minFilter,
                                                    kSceneColourAttachment.magFilter,
                                                    kSceneColourAttachment.wrapS,
                                                    kSceneColourAttachment.wrapT};
// Small: a probe is a look at the values, not at the picture.
inline constexpr int kProbeWidth = 160;
inline constexpr int kProbeHeight = 90;
// Rows drawn in each stretch a scene is on screen: its first, middle and last.
inline constexpr int kProbeRowsPerStretch = 3;
// The present pass's name in a finding.
inline constexpr const char* kProbePresentName = "Present";

struct ProbeRun {
    std::vector<ProbeSample> samples;  // every program's picture at every row drawn
    std::vector<std::string> lines;    // the findings, probeFindingLines()
    int scenes = 0;                    // scenes drawn at least once
    int rows = 0;                      // rows drawn
    int width = 0;                     // the size drawn at
    int height = 0;
    double seconds = 0.0;
};

// The options that build a demo for the probe from the studio's own.
DemoBuildOptions probeBuildOptions(DemoBuildOptions options);

// Draws `demo` (built with probeBuildOptions at any small size) at the rows
// its scene tracks' stretches give, up to the last key of any of its tracks,
// each row from cleared feedback and memory, `tempo` turning rows into time.
// Leaves the demo's feedback cleared and framebuffer 0 bound.
ProbeRun probeNonFinite(Demo& demo, const Tempo& tempo, int rowsPerStretch = kProbeRowsPerStretch);

// "probed 12 scenes at 40 rows, 160x90 (0.31 s): every value finite", or
// how many findings instead.
std::string probeSummary(const ProbeRun& run);
