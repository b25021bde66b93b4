// A hidden SDL window with a GL 4.1 core context, shared by every GL test of
// the process. Runs under Xvfb with Mesa in CI.
#pragma once

#include "gl/gl.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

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

// A GL test that works in a fresh temporary directory, entered before the
// test and left after it: programs and the sync device read paths relative to
// it ("./res/shader/...").
class GlTempDirTest : public GlTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The directory, absolute.
    const std::string& directory() const { return dir_.path(); }
    // What `action` printed to standard output.
    static std::string printedBy(const std::function<void()>& action);

private:
    TempDir dir_;
    std::unique_ptr<WorkingDirectory> cwd_;
};
