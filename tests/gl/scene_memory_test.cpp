// A scene's memory in the pass graph: buffers drawn before it in order, each
// reading what came before it this frame and the rest as last drawn; its
// last frame; black again after a seek, a size change and a stretch off
// screen; and the same picture when a frame is drawn again at its time.
#include "demo/demo.h"
#include "demo/scene_table.h"
#include "demo_fixture.h"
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
