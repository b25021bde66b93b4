// A hidden SDL window with a GL 4.1 core context, shared by every GL test of
// the process. Runs under Xvfb with Mesa in CI.
#pragma once

#include "gl/gl.h"

#include <gtest/gtest.h>

struct SDL_Window;

// The shared context's window; null when no context could be made.
SDL_Window* glTestWindow();

class GlTest : public ::testing::Test {
protected:
    // Fails the test when there is no context, and starts it with no GL error
    // pending and framebuffer 0, program 0 and texture unit 0 bound.
    void SetUp() override;
    // Fails the test when it left a GL error pending.
    void TearDown() override;
};
