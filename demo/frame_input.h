// Everything one frame of the pass graph depends on, as plain values: the
// player fills it from the music clock and the window, the capture from a
// frame counter, tests from whatever they want to pin.
#pragma once

#include "gl/gl.h"

struct FrameInput {
    double row = 0.0;       // music row the tracks are evaluated at
    double seconds = 0.0;   // "uTime"
    double timeStep = 0.0;  // seconds since the previous frame; the feedback decays per second
    int width = 0;          // output size: "uRes" and the present pass's viewport
    int height = 0;
    GLuint framebuffer = 0;  // where the present pass draws; 0 is the window
    // The present pass shows this frame's composite instead of the previous
    // one's: the player keeps its one-frame lag, a capture is frame-exact.
    bool presentCurrent = false;
};
