// One scene's draw, as the pass graph makes it: the program bound at the row,
// drawn over the whole target with "uTime" and "uRes" set, or for a scene in
// the mainImage form that form's inputs. The demo's ping and pong passes and
// the contact sheet's cells are all drawn by it.
#pragma once

#include "demo/production.h"

class FullscreenQuad;
class SceneInputs;
struct PassMemory;
class RenderTarget;
class ShaderProgram;

// Sets "uTime" and "uRes" (width, height) on the bound program, as every pass
// of the graph does.
void setTimeAndResolution(ShaderProgram& program, float time, int width, int height);

// Sets the mainImage form's inputs that the bound program uses: iResolution
// (width, height, 1), iTime, iTimeDelta and the frame count behind iFrame.
// The compiler drops those a scene doesn't read; they are skipped silently.
void setMainImageInputs(ShaderProgram& program, float time, float timeStep, int frame, int width, int height);

// Leaves the target bound for drawing; (width, height) is "uRes". timeStep
// and frame reach only a scene in the mainImage form; a single still drawn
// on its own has neither, and leaves them 0. Every sampler of the scene reads
// what `inputs` binds for it and its channels (black where it names none).
// A buffer pass, or a scene with buffers, also names its scene's buffers and
// the memory it reads.
void drawScene(ShaderProgram& program, const RenderTarget& target, const FullscreenQuad& quad, SceneInputs& inputs,
               const ChannelList& channels, double row, float time, int width, int height, float timeStep = 0.0f,
               int frame = 0, const std::vector<BufferEntry>& buffers = {}, const PassMemory* memory = nullptr);
