// The demo's frame against the fixture res/ tree, in the test's own context:
// the pass graph's bindings, its allocations and its GL errors.
#include "app/debug_gui.h"
#include "app/demo.h"
#include "app/window.h"
#include "gl_fixture.h"
#include "music/music_clock.h"
#include "support/alloc_counter.h"
#include "support/fixture_res.h"

#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

TEST(DemoSceneIndex, TruncatesTowardZeroAndClampsToTheTable) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        int index;
    } cases[] = {
        {2.9, 2},   {-0.7, 0},  {-1.2, 0},   {29.5, 29},  {45.0, 29}, {0.0, 0},   {29.0, 29},
        {28.99, 28}, {1e300, 29}, {-1e300, 0}, {3e9, 29},   {-3e9, 0},  {inf, 29},  {-inf, 0},
        {nan, 0},   {-nan, 0},  {29.999999999, 29},
        {std::nextafter(1.0, 0.0), 1},  // rounds to 1.0f before the truncation
    };
    for (const auto& c : cases) EXPECT_EQ(Demo::sceneIndex(c.value, 30), c.index) << c.value;
}

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return 1000.0 * static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e6;
}

class DemoFrame : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        writeFixtureRes(dir.path, 20.0);
        writeFile(dir.path + "/res/rocket/sync_pingScene.track", trackFileBytes({{0, 3.0f, 0}}));
        ASSERT_NE(getcwd(previousDirectory, sizeof previousDirectory), nullptr);
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0);
        gui.init(glTestWindow(), SDL_GL_GetCurrentContext());
        testing::internal::CaptureStdout();
        const int status = demo.setUp(window, gui);
        setUpOutput = testing::internal::GetCapturedStdout();
        ASSERT_EQ(status, 0) << setUpOutput;
    }
    void TearDown() override {
        demo.shutDown();
        gui.shutdown();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        EXPECT_EQ(chdir(previousDirectory), 0);
        GlTest::TearDown();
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

    TempDir dir;
    char previousDirectory[4096] = {};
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

TEST_F(DemoFrame, TheScenePassDrawsTheSelectedSceneIntoItsTarget) {
    // The window's size as the targets have it, without resizing them.
    resizeWindow(1920, 1080);
    demo.frame(window, false);
    // The composite copies the ping scene through to its picture.
    RenderTarget& justWritten = demo.readComposite();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, justWritten.framebuffer());
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    float pixel[4] = {};
    glReadPixels(5, 5, 1, 1, GL_RGBA, GL_FLOAT, pixel);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    int want[3];
    sceneColor(3, want);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(pixel[c] * 255.0f, want[c], 0.5f) << c;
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
    std::printf("[diagnostic] Demo::frame at 320x200 with trivial shaders: %.3f ms CPU (main thread), %.3f ms wall per frame\n",
                cpuMs, wallMs);
}

TEST_F(DemoFrame, ASizeChangeResizesEveryTargetBeforeThePasses) {
    resizeWindow(200, 100);
    demo.frame(window, true);
    for (RenderTarget* target : {&demo.readComposite(), &demo.writtenComposite()}) {
        glBindTexture(GL_TEXTURE_2D, target->textures()[0]);
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        EXPECT_EQ(width, 200);
        EXPECT_EQ(height, 100);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace
