// One scene's draw, as the pass graph makes it: the program bound at the row,
// drawn over the whole target with "uTime" and "uRes" set. The demo's ping
// and pong passes and the contact sheet's cells are all drawn by it.
#pragma once

class FullscreenQuad;
class RenderTarget;
class ShaderProgram;

// Sets "uTime" and "uRes" (width, height) on the bound program, as every pass
// of the graph does.
void setTimeAndResolution(ShaderProgram& program, float time, int width, int height);

// Leaves the target bound for drawing; (width, height) is "uRes".
void drawScene(ShaderProgram& program, const RenderTarget& target, const FullscreenQuad& quad, double row,
               float time, int width, int height);
