/*
 * Creates one hidden window and its GL context before the process's tests run, and destroys them
 * afterwards. The environment object registers itself during static initialisation; glTestWindow()
 * then tells the fixtures whether its setup succeeded. GlTest brackets a test with a reset of
 * shared GL state and an error check, and GlTempDirTest nests a working directory inside that
 * bracket.
 */
#include "gl_fixture.h"

#include "gl/gl_loader.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace {

struct GlContextEnvironment : ::testing::Environment {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;

    void SetUp() override {
        // Headless runs go through Mesa's EGL; audio never needs a device.
        setenv("SDL_VIDEO_X11_FORCE_EGL", "1", 0);
        // The final 0 keeps a value already in the environment, so a caller's own choice wins.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // Compiles every source as the studio does: a source Mesa's disk
        // cache has seen is not compiled, and gives no warnings.
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        if (SDL_Init(SDL_INIT_VIDEO) < 0) {
            std::fprintf(stderr, "GL tests: SDL_Init failed: %s\n", SDL_GetError());
            return;
        }
        requestGlContextAttributes();
        window = SDL_CreateWindow("quillmoth gl tests", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) {
            std::fprintf(stderr, "GL tests: no window: %s\n", SDL_GetError());
            return;
        }
        context = SDL_GL_CreateContext(window);
        if (!context) {
            std::fprintf(stderr, "GL tests: no context: %s\n", SDL_GetError());
            return;
        }
        if (loadGlEntryPoints() != 0 || reportMissingGlEntryPoints() != 0) {
            std::fprintf(stderr, "GL tests: GL entry points unavailable\n");
            // Clearing the context makes glTestWindow() return null although the window exists, so
            // GL tests stop before calling an unresolved entry point.
            SDL_GL_DeleteContext(context);
            context = nullptr;
        }
    }

    void TearDown() override {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

GlContextEnvironment* environment =
    static_cast<GlContextEnvironment*>(::testing::AddGlobalTestEnvironment(new GlContextEnvironment));

}  // namespace

SDL_Window* glTestWindow() { return environment->context ? environment->window : nullptr; }

void GlTest::SetUp() {
    ASSERT_NE(glTestWindow(), nullptr) << "no GL 4.1 core context (is DISPLAY set?)";
    // glGetError() hands back one flag per call, so earlier errors need a loop to drain.
    while (glGetError() != GL_NO_ERROR) {}
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
}

void GlTest::TearDown() {
    // TearDown() runs even after SetUp() failed, when there may be no context to ask.
    if (glTestWindow()) {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

void GlTempDirTest::SetUp() {
    GlTest::SetUp();
    // A fatal assertion in the base SetUp() returns only from that function.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(dir_.ok());
    cwd_ = std::make_unique<WorkingDirectory>(dir_.path());
    ASSERT_TRUE(cwd_->ok());
}

void GlTempDirTest::TearDown() {
    if (cwd_) {
        EXPECT_TRUE(cwd_->restore());
    }
    GlTest::TearDown();
}

std::string GlTempDirTest::printedBy(const std::function<void()>& action) {
    testing::internal::CaptureStdout();
    action();
    // Pushes buffered text out before the capture ends, or it would be missing from the result.
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}
