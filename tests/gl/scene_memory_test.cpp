// A scene's memory in the pass graph: buffers drawn before it in order, each
// reading what came before it this frame and the rest as last drawn; its
// last frame; black again after a seek, a size change and a stretch off
// screen; and the same picture when a frame is drawn again at its time.
#include "demo/demo.h"
#include "demo/scene_table.h"
#include "demo_fixture.h"
#include "studio/overlay.h"
#include "support/alloc_counter.h"

#include <memory>
#include <string>

namespace {

const int kWidth = 32;
const int kHeight = 18;

// Adds one step to what the pass read at its pixel from `input`.
std::string stepping(const std::string& input, const std::string& plus = "1.0") {
    return "#version 410 core\n"
           "uniform sampler2D " +
           input +
           ";\n"
           "layout(location = 0) out vec4 fragColor;\n"
           "void main() { fragColor = texelFetch(" +
           input + ", ivec2(gl_FragCoord.xy), 0) + vec4(" + plus + " / 256.0); }\n";
}

// Shows what it reads at its pixel.
std::string showing(const std::string& input) {
    return "#version 410 core\n"
           "uniform sampler2D " +
           input +
           ";\n"
           "layout(location = 0) out vec4 fragColor;\n"
           "void main() { fragColor = texelFetch(" +
           input + ", ivec2(gl_FragCoord.xy), 0); }\n";
}

class SceneMemoryTest : public DemoFixtureTest {
protected:
    // Scene 0, on screen from the start, is `source` with these buffers
    // (name, source), in order.
    void build(const std::string& source, const std::vector<std::pair<std::string, std::string>>& buffers,
               const ChannelList& channels = SceneEntry().channels) {
        writeFile(productionPath(sceneFragmentFile(0)), source);
        DemoBuildOptions options;
        options.scenes[0].channels = channels;
        for (const auto& [name, text] : buffers) {
            writeFile(productionPath("res/shader/buffer_" + name + ".glsl"), text);
            options.scenes[0].buffers.push_back({name, "buffer_" + name + ".glsl"});
        }
        std::string printed;
        bool built = false;
        printed = printedBy([&] { built = demo->build(kWidth, kHeight, options); });
        ASSERT_TRUE(built) << printed;
        ASSERT_EQ(printed.find("Unable"), std::string::npos) << printed;
    }

    void frame(double seconds) { demo->render(at(seconds)); }

    static FrameInput at(double seconds) {
        FrameInput input;
        input.row = 0.0;
        input.seconds = seconds;
        input.timeStep = 1.0 / 60.0;
        input.width = kWidth;
        input.height = kHeight;
        return input;
    }

    // Steps of 1/256 that scene 0 showed at a pixel in the last frame.
    float shown(const RenderTarget& target) {
        float rgba[4] = {};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer());
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glReadPixels(5, 7, 1, 1, GL_RGBA, GL_FLOAT, rgba);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return rgba[0] * 256.0f;
    }
    float shown() { return shown(demo->pingTarget()); }

    std::unique_ptr<Demo> demo = std::make_unique<Demo>();
};

TEST_F(SceneMemoryTest, ABufferThatAddsToItselfCountsFramesAndASeekStartsItAgain) {
    build(showing("tA"), {{"A", stepping("tA")}});
    for (int n = 1; n <= 5; ++n) {
        frame(n / 60.0);
        EXPECT_EQ(shown(), static_cast<float>(n)) << "frame " << n;
    }
    // A paused studio draws the same time again: the same picture.
    frame(5 / 60.0);
    frame(5 / 60.0);
    EXPECT_EQ(shown(), 5.0f) << "a frame drawn again moved the memory";
    frame(6 / 60.0);
    EXPECT_EQ(shown(), 6.0f);
    // A seek (the studio clears the feedback there) starts from nothing.
    demo->clearFeedback();
    frame(40 / 60.0);
    EXPECT_EQ(shown(), 1.0f) << "memory kept over a seek";
    // So does a size change.
    frame(41 / 60.0);
    demo->resizeTargets(kWidth, kHeight);
    frame(42 / 60.0);
    EXPECT_EQ(shown(), 1.0f) << "memory kept over a size change";
}

TEST_F(SceneMemoryTest, FramesWithMemoryAllocateNothing) {
    build(showing("tB"), {{"A", stepping("tA")}, {"B", stepping("tA")}});
    frame(0.0);  // the driver's first-use work is not ours
    const size_t before = allocationCount();
    for (int n = 1; n <= 10; ++n) frame(n / 60.0);
    EXPECT_EQ(allocationCount() - before, 0u);
}

TEST_F(SceneMemoryTest, EachPassReadsTheBuffersBeforeItFromThisFrameAndTheRestFromTheLast) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> buffers;
        const char* scene;
        float afterThree;
    };
    const Case cases[] = {
        // A counts frames; B, after it, shows A as this frame drew it.
        {"B after A", {{"A", stepping("tA")}, {"B", showing("tA")}}, "tB", 3.0f},
        // B before A reads A as the last frame left it.
        {"B before A", {{"B", showing("tA")}, {"A", stepping("tA")}}, "tB", 2.0f},
        // The scene reads every buffer as this frame drew it.
        {"the scene", {{"B", showing("tA")}, {"A", stepping("tA")}}, "tA", 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        demo = std::make_unique<Demo>();
        build(showing(c.scene), c.buffers);
        for (int n = 1; n <= 3; ++n) frame(n / 60.0);
        EXPECT_EQ(shown(), c.afterThree);
    }
}

TEST_F(SceneMemoryTest, ASceneReadsItsLastFrameAsTPreviousOrThroughAChannel) {
    const std::string mainImage =
        "void mainImage(out vec4 fragColor, in vec2 fragCoord) {\n"
        "    fragColor = texelFetch(iChannel1, ivec2(fragCoord), 0) + vec4(1.0 / 256.0);\n"
        "}\n";
    for (const bool viaChannel : {false, true}) {
        SCOPED_TRACE(viaChannel ? "channel" : "tPrevious");
        demo = std::make_unique<Demo>();
        build(viaChannel ? mainImage : stepping("tPrevious"), {}, {"none", "previous", "none", "none"});
        for (int n = 1; n <= 4; ++n) frame(n / 60.0);
        EXPECT_EQ(shown(), 4.0f);
    }
}

TEST_F(SceneMemoryTest, OffScreenASceneDrawsNoBufferAndComesBackFromNothing) {
    // Scene 0 for rows 0-2, scene 3 for rows 3-4, scene 0 from row 5.
    writeTrack(productionPath("res/rocket/sync_pingScene.track"), {{0, 0.0f, 0}, {3, 3.0f, 0}, {5, 0.0f, 0}});
    writeTrack(productionPath("res/rocket/sync_pongScene.track"), {{0, 5.0f, 0}});
    build(showing("tA"), {{"A", stepping("tA")}});
    for (int row = 0; row <= 6; ++row) {
        FrameInput input = at(row / 60.0);
        input.row = row;
        demo->render(input);
        if (row == 2) {
            EXPECT_EQ(shown(), 3.0f);
        }
    }
    // Back at row 5: two frames since it returned.
    EXPECT_EQ(shown(), 2.0f);
}

TEST_F(SceneMemoryTest, OneSceneOnBothSidesMovesItsMemoryOnceAFrame) {
    writeTrack(productionPath("res/rocket/sync_pongScene.track"), {{0, 0.0f, 0}});
    build(showing("tA"), {{"A", stepping("tA")}});
    for (int n = 1; n <= 3; ++n) frame(n / 60.0);
    EXPECT_EQ(shown(demo->pingTarget()), 3.0f);
    EXPECT_EQ(shown(demo->pongTarget()), 3.0f);
}

// GL_TIME_ELAPSED queries can't nest: each buffer has a timer of its own,
// read before the scene's, and the overlay's figure for the scene is the sum.
TEST_F(SceneMemoryTest, EachBufferIsTimedOnItsOwnAndTheScenesFigureIsTheSum) {
    writeTrack(productionPath("res/rocket/sync_pongScene.track"), {{0, 5.0f, 0}});
    build(showing("tB"), {{"A", stepping("tA")}, {"B", stepping("tA")}});
    for (int n = 1; n <= 6; ++n) frame(n / 60.0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "a query begun inside another";
    const SceneMemory* memory = demo->drawnMemory(0);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(demo->drawnMemory(1), nullptr) << "pong's scene has no buffers";
    ASSERT_EQ(memory->bufferTimers.size(), 2u);
    for (const PassTimer& timer : memory->bufferTimers)
        for (float ms : timer.samples()) EXPECT_GT(ms, 0.0f) << "a buffer's timer missed a frame";

    const FramePassTimes passes = passTimesOf(*demo);
    const std::string scene = demo->sceneEntries()[0].name;
    ASSERT_EQ(passes[0].bufferCount, 2u);
    EXPECT_EQ(passes[0].bufferLabels[0], scene + ".A");
    EXPECT_EQ(passes[0].bufferLabels[1], scene + ".B");
    EXPECT_EQ(passes[0].bufferMs[1], memory->bufferTimers[1].samples().back());
    const TimerLines lines = timerLines(passes);
    ASSERT_EQ(lines.count, 6u);
    EXPECT_STREQ(lines.lines[0].label, "ScenePing");
    EXPECT_EQ(lines.lines[0].ms, passes[0].ms + passes[0].bufferMs[0] + passes[0].bufferMs[1]);
    EXPECT_EQ(passes[0].ms, demo->passTimers()[0].timer.samples().back());
    EXPECT_EQ(lines.lines[4].depth, 1);

    // One scene on both sides: the copy draws no buffer and says none.
    writeTrack(productionPath("res/rocket/sync_pongScene.track"), {{0, 0.0f, 0}});
    demo = std::make_unique<Demo>();
    build(showing("tB"), {{"A", stepping("tA")}, {"B", stepping("tA")}});
    frame(1 / 60.0);
    EXPECT_NE(demo->drawnMemory(0), nullptr);
    EXPECT_EQ(demo->drawnMemory(1), nullptr);
}

TEST_F(SceneMemoryTest, TheMemorysSizeIsItsTargets) {
    build(stepping("tPrevious"), {{"A", stepping("tA")}, {"B", stepping("tA")}});
    // Three pairs (two buffers and the last frame) of RGBA32F pictures.
    EXPECT_EQ(demo->memoryTargetBytes(), 3u * 2 * kWidth * kHeight * 16);
}

// Memory the driver can't give fails the build with one line naming the
// scene, whatever program builds it: a target it can't draw into, and one
// past the largest size it makes.
TEST_F(SceneMemoryTest, TargetsTheDriverCantMakeFailTheBuildWithOneLine) {
    writeFile(productionPath(sceneFragmentFile(0)), showing("tA"));
    writeFile(productionPath("res/shader/buffer_A.glsl"), stepping("tA"));
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    // Shared exponents are not colour-renderable in a core context.
    const AttachmentSpec unrenderable = {GL_RGB9_E5, GL_RGB,           GL_FLOAT,        GL_NEAREST,
                                         GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
    struct Case {
        const char* what;
        AttachmentSpec attachment;
        int width;
        std::string says;
    };
    const Case cases[] = {
        {"unrenderable", unrenderable, kWidth,
         "this driver can't draw into 32-bit float targets (framebuffer incomplete: GL_FRAMEBUFFER_"},
        {"too wide", kMemoryAttachment, largest + 1,
         "can't be made at " + std::to_string(largest + 1) + "x" + std::to_string(kHeight) + " (GL_INVALID_VALUE)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DemoBuildOptions options;
        options.scenes[0].buffers.push_back({"A", "buffer_A.glsl"});
        options.memoryAttachment = c.attachment;
        demo = std::make_unique<Demo>();
        bool built = true;
        const std::string printed = printedBy([&] { built = demo->build(c.width, kHeight, options); });
        EXPECT_FALSE(built);
        const std::string line = "[demo] " + options.scenes[0].name + ": ";
        const size_t at = printed.find(line);
        ASSERT_NE(at, std::string::npos) << printed;
        EXPECT_EQ(printed.find(line, at + 1), std::string::npos) << "said more than once:\n" << printed;
        EXPECT_NE(printed.find(c.says, at), std::string::npos) << printed;
        EXPECT_TRUE(demo->memoryScenesAt(0.0).empty()) << "a scene without its memory counts as having it";
        while (glGetError() != GL_NO_ERROR) {}
    }
}

TEST(MemoryStretch, ACaptureStartsWhereTheScenesOnScreenCameOnScreen) {
    // Scene 1 (memory) on screen for frames 10-29, scene 2 (memory) for 20-39.
    const auto scenesAt = [](int64_t frame) {
        std::vector<int> scenes;
        if (frame >= 10 && frame < 30) scenes.push_back(1);
        if (frame >= 20 && frame < 40) scenes.push_back(2);
        return scenes;
    };
    struct Case {
        int64_t frame;
        int64_t start;
    };
    const Case cases[] = {{5, 5}, {10, 10}, {15, 10}, {25, 10}, {35, 20}, {45, 45}, {0, 0}};
    for (const Case& c : cases) EXPECT_EQ(memoryStretchStart(c.frame, scenesAt), c.start) << "frame " << c.frame;
    // From the very start.
    EXPECT_EQ(memoryStretchStart(7, [](int64_t) { return std::vector<int>{4}; }), 0);
}

}  // namespace
