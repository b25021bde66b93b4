// The demo's frame against the fixture res/ tree, in the test's own context:
// the pass graph's bindings, its allocations and its GL errors.
#include "demo/demo.h"
#include "demo_fixture.h"
#include "music/music_clock.h"
#include "platform/debug_gui.h"
#include "platform/window.h"
#include "support/alloc_counter.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return 1000.0 * static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e6;
}

class DemoFrame : public DemoFixtureTest {
protected:
    double musicSeconds() const override { return 20.0; }
    void SetUp() override {
        DemoFixtureTest::SetUp();
        if (HasFatalFailure()) return;
        writeTrack(productionPath("res/rocket/sync_pingScene.track"), {{0, 3.0f, 0}});
        // The scenes' track-driven uniforms have keys too, so every frame
        // evaluates tracks.
        writeTrack(productionPath("res/rocket/sync_FractalTemple-3ArLevel.track"), {{0, 0.0f, 1}, {100000, 1.0f, 1}});
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0);
        gui.init(glTestWindow(), SDL_GL_GetCurrentContext());
        testing::internal::CaptureStdout();
        const int status = demo.setUp(window, gui, ProductionReading{true, Production{}, {}, {}});
        setUpOutput = testing::internal::GetCapturedStdout();
        ASSERT_EQ(status, 0) << setUpOutput;
    }
    void TearDown() override {
        demo.shutDown();
        gui.shutdown();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        DemoFixtureTest::TearDown();
    }

    // A size change as the window's poll reports it.
    void resizeWindow(int width, int height) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
        event.window.data1 = width;
        event.window.data2 = height;
        window.handleEvent(event);
    }

    static GLint boundTexture(GLenum unit) {
        glActiveTexture(unit);
        GLint name = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        return name;
    }

    Window window;  // never created: the test's context stands in for it
    DebugGui gui;
    Demo demo;
    std::string setUpOutput;
};

TEST_F(DemoFrame, CompositeTargetsAlternateAndThePresentShowsTheLastComposite) {
    RenderTarget& a = demo.readComposite();  // the first frame reads A
    RenderTarget& b = demo.writtenComposite();
    EXPECT_NE(&a, &b);

    demo.frame(window, false);
    // The first frame wrote B; its present pass read A on unit 6 and its
    // feedback came from A on units 2 to 5.
    EXPECT_EQ(boundTexture(GL_TEXTURE6), static_cast<GLint>(a.textures()[0]));
    for (GLuint i = 1; i <= 4; ++i) EXPECT_EQ(boundTexture(GL_TEXTURE1 + i), static_cast<GLint>(a.textures()[i]));
    EXPECT_EQ(&demo.writtenComposite(), &a);
    EXPECT_EQ(&demo.readComposite(), &b);

    demo.frame(window, false);
    EXPECT_EQ(boundTexture(GL_TEXTURE6), static_cast<GLint>(b.textures()[0]));
    for (GLuint i = 1; i <= 4; ++i) EXPECT_EQ(boundTexture(GL_TEXTURE1 + i), static_cast<GLint>(b.textures()[i]));
    EXPECT_EQ(&demo.readComposite(), &a);

    GLint drawFramebuffer = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    EXPECT_EQ(drawFramebuffer, 0);
}

// The colour at one pixel of a target's attachment.
void readPixel(const RenderTarget& target, GLuint attachment, int x, int y, float rgba[4]) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer());
    glReadBuffer(GL_COLOR_ATTACHMENT0 + attachment);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_FLOAT, rgba);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

void expectSceneColour(const float rgba[4], int scene, const char* what) {
    int want[3];
    sceneColor(scene, want);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(rgba[c] * 255.0f, want[c], 0.5f) << what << " channel " << c;
}

TEST_F(DemoFrame, TheScenePassesDrawTheSelectedScenesAndTheCompositeCarriesPing) {
    // The window's size as the targets have it, without resizing them.
    resizeWindow(1920, 1080);
    demo.frame(window, false);
    float pixel[4] = {};
    readPixel(demo.pingTarget(), 0, 5, 5, pixel);
    expectSceneColour(pixel, 3, "ping");  // the ping track's key
    readPixel(demo.pongTarget(), 0, 5, 5, pixel);
    expectSceneColour(pixel, 0, "pong");  // no pong track: 0
    // The fixture's composite passes ping through to its picture.
    readPixel(demo.readComposite(), 0, 5, 5, pixel);  // written by this frame
    expectSceneColour(pixel, 3, "composite");
}

TEST_F(DemoFrame, EveryPassIsTimedUnderItsLabel) {
    for (int i = 0; i < 3; ++i) demo.frame(window, false);
    const char* const labels[] = {"ScenePing", "ScenePong", "Composite", "Quad"};
    ASSERT_EQ(demo.passTimers().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const Demo::LabelledTimer& entry = demo.passTimers()[i];
        EXPECT_STREQ(entry.label, labels[i]);
        ASSERT_EQ(entry.timer.samples().size(), 5u);
        // Three ends: the priming reading and two passes have come in.
        EXPECT_EQ(entry.timer.samples()[0], 0.0f);
        EXPECT_EQ(entry.timer.samples()[1], 0.0f);
        EXPECT_TRUE(entry.timer.usesSecond()) << "an odd number of ends";
    }
}

TEST_F(DemoFrame, FramesAllocateNothingAndLeaveNoGlError) {
    demo.frame(window, false);  // the driver's first-use work is not ours
    resizeWindow(320, 200);
    demo.frame(window, true);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const int frames = 60;
    const size_t before = allocationCount();
    const auto start = std::chrono::steady_clock::now();
    // The calling thread's CPU time: the software rasteriser's own threads
    // are the GPU here, not the frame's cost.
    const double cpuStart = threadCpuMs();
    for (int i = 0; i < frames; ++i) demo.frame(window, false);
    const double cpuMs = (threadCpuMs() - cpuStart) / frames;
    glFinish();
    const double wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
    EXPECT_EQ(allocationCount() - before, 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // A diagnostic figure, not a limit: it depends on the machine.
    RecordProperty("frame_cpu_ms", std::to_string(cpuMs));
    std::printf(
        "[diagnostic] Demo::frame at 320x200 with trivial shaders: %.3f ms CPU (main thread), %.3f ms wall per frame\n",
        cpuMs, wallMs);
}

TEST_F(DemoFrame, ASizeChangeResizesEveryTargetBeforeThePasses) {
    resizeWindow(200, 100);
    demo.frame(window, true);
    const RenderTarget* targets[] = {&demo.pingTarget(), &demo.pongTarget(), &demo.readComposite(),
                                     &demo.writtenComposite()};
    for (const RenderTarget* target : targets) {
        for (GLuint texture : target->textures()) {
            glBindTexture(GL_TEXTURE_2D, texture);
            GLint width = 0, height = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
            EXPECT_EQ(width, 200);
            EXPECT_EQ(height, 100);
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    // The passes drew at the new size: the ping scene reaches the far corner.
    float corner[4] = {};
    readPixel(demo.pingTarget(), 0, 199, 99, corner);
    expectSceneColour(corner, 3, "ping corner");
}

TEST_F(DemoFrame, TheFrameDrawsAtTheMusicClocksRowAndTimeAndTheWindowsSize) {
    resizeWindow(320, 200);
    demo.frame(window, true);
    // The music plays on the dummy driver in real time; frames go on until
    // its position has moved (bounded, so a stopped clock fails instead of hanging).
    MusicClock& clock = MusicClock::instance();
    // At least one frame after `previous`, even when the clock has moved by then.
    FrameInput previous;
    int frames = 0;
    do {
        previous = demo.lastInput();
        demo.frame(window, false);
    } while (++frames < 20000 && clock.position() < 0.05);
    const FrameInput& input = demo.lastInput();
    ASSERT_GE(clock.position(), 0.05) << "the music clock never moved";
    // The time is the clock's last reading; the row was read just before it.
    EXPECT_EQ(input.seconds, clock.position());
    EXPECT_GT(input.row, 0.0);
    EXPECT_LE(input.row, input.seconds * clock.rowsPerSecond() + 1e-9);
    // The mixer's position may not have moved between the last two frames
    // (its thread runs when it runs); it never goes back.
    EXPECT_GE(input.row, previous.row);
    EXPECT_DOUBLE_EQ(input.timeStep, input.seconds - previous.seconds);
    EXPECT_EQ(input.width, 320);
    EXPECT_EQ(input.height, 200);
    EXPECT_EQ(input.framebuffer, 0u);
}

}  // namespace
