// The pass graph driven through its frame input alone: time, rows, sizes and
// the output framebuffer are the test's, with no music and no wall clock.
#include "demo/demo.h"
#include "demo/scene_table.h"
#include "demo_fixture.h"

#include <string>

namespace {

// Scene 0 shows its inputs: red uTime, green its track value, blue uRes.x / 1000.
const char* const kInputsScene =
    "#version 410 core\n"
    "uniform float uTime;\n"
    "uniform vec2 uRes;\n"
    "uniform float rLevel;\n"
    "layout(location = 0) out vec4 fragColor;\n"
    "void main() { fragColor = vec4(uTime, rLevel, uRes.x / 1000.0, 1.0); }\n";

// A composite that passes ping through and shows the time step in alpha.
const char* const kTimeStepComposite =
    "#version 410 core\n"
    "uniform float uTime;\n"
    "uniform float uTimeStep;\n"
    "uniform vec2 uRes;\n"
    "uniform sampler2D uScenePingColorDepth;\n"
    "uniform sampler2D uScenePongColorDepth;\n"
    "uniform sampler2D uPrevPing;\n"
    "uniform sampler2D uPrevPong;\n"
    "uniform sampler2D uFlow;\n"
    "uniform sampler2D uColorFeedback;\n"
    "layout(location = 0) out vec4 oColor;\n"
    "layout(location = 1) out vec4 oPrevPing;\n"
    "layout(location = 2) out vec4 oPrevPong;\n"
    "layout(location = 3) out vec4 oFlow;\n"
    "layout(location = 4) out vec4 oColorFeedback;\n"
    "void main() {\n"
    "    vec2 uv = gl_FragCoord.xy / uRes;\n"
    "    vec4 state = texture(uScenePongColorDepth, uv) + texture(uPrevPing, uv) + texture(uPrevPong, uv)\n"
    "               + texture(uFlow, uv) + texture(uColorFeedback, uv);\n"
    "    oColor = vec4(texture(uScenePingColorDepth, uv).rgb, uTimeStep) + vec4(step(1.0e30, state.x + uTime));\n"
    "    oPrevPing = vec4(0.0); oPrevPong = vec4(0.0); oFlow = vec4(0.0); oColorFeedback = vec4(0.0);\n"
    "}\n";

// Scene 0 in the mainImage form, showing the form's inputs: red iTime, green
// its track value, blue iResolution's aspect when its z is 1, alpha the
// included lift, the time step and the frame count over 8.
const char* const kMainImageInputsScene =
    "#include \"lib/lift.glsl\"\n"
    "uniform float rLevel;\n"
    "void mainImage(out vec4 fragColor, in vec2 fragCoord) {\n"
    "    fragColor = vec4(iTime, rLevel, iResolution.x / iResolution.y / 4.0 * iResolution.z,\n"
    "                     kLift + iTimeDelta + float(iFrame) / 8.0);\n"
    "}\n";

const int kWidth = 320;
const int kHeight = 180;

// Reads one pixel as floats. A float attachment comes back unclamped, which the tests need for
// values above 1 such as a uTime of 3.25. The read binding goes back to 0 afterwards, while the
// draw binding stays as the render left it, so a test can still inspect it.
void readPixel(GLuint framebuffer, GLuint attachment, int x, int y, float rgba[4]) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0 + attachment);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_FLOAT, rgba);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

// Samples the centre only, which is enough for a scene of one flat colour. It does not suit scene
// 0 in these tests, because SetUp replaces that scene with one that draws its inputs.
void expectScene(const RenderTarget& target, int scene, const std::string& what) {
    float rgba[4] = {};
    readPixel(target.framebuffer(), 0, kWidth / 2, kHeight / 2, rgba);
    int want[3];
    sceneColor(scene, want);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(rgba[c] * 255.0f, want[c], 0.5f) << what << " channel " << c;
}

// An input at the size the demo was built for. The framebuffer and presentCurrent keep the
// defaults of FrameInput, and a test that needs others sets them on the result.
FrameInput at(double row, double seconds, double timeStep = 0.0) {
    FrameInput input;
    input.row = row;
    input.seconds = seconds;
    input.timeStep = timeStep;
    input.width = kWidth;
    input.height = kHeight;
    return input;
}

// Builds a demo whose ping scene becomes scene 0, the one showing its inputs, from row 64 on.
// Tests that read those inputs back must therefore render at row 64 or later.
class DemoRender : public DemoFixtureTest {
protected:
    void SetUp() override {
        DemoFixtureTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the files would be written with no proper directory behind them.
        if (HasFatalFailure()) return;
        // The replacements come after the fixture tree, so that they overwrite its files, and
        // before buildDemo, so that the build picks them up.
        writeFile(productionPath(sceneFragmentFile(0)), mainImageScene ? kMainImageInputsScene : kInputsScene);
        writeFile(productionPath("res/shader/lib/lift.glsl"), "const float kLift = 1.0;\n");
        // The scenes change at row 64, each track its own way.
        writeTrack(productionPath("res/rocket/sync_pingScene.track"), {{0, 3.0f, 0}, {64, 0.0f, 0}});
        writeTrack(productionPath("res/rocket/sync_pongScene.track"), {{0, 5.0f, 0}, {64, 7.0f, 0}});
        // Linear from 0 at row 0 to 1 at row 160, so row 80 gives 80 / 160 = 0.5 and row 120 gives
        // 0.75. After the last key the value stays 1.
        writeTrack(productionPath("res/rocket/sync_Basic-3ArLevel.track"), {{0, 0.0f, 1}, {160, 1.0f, 0}});
        if (useTimeStepComposite) writeFile(productionPath("res/shader/composite_frag.glsl"), kTimeStepComposite);
        std::string output;
        const bool built = buildDemo(demo, kWidth, kHeight, output);
        ASSERT_TRUE(built) << output;
    }

    // Both flags are read during SetUp, so a derived fixture has to set them before it calls
    // DemoRender::SetUp; setting them in a test body changes nothing.
    bool useTimeStepComposite = false;
    bool mainImageScene = false;
    Demo demo;
};

TEST_F(DemoRender, PingAndPongFollowTheirOwnTracksAtTheInputRow) {
    struct Case {
        double row;
        int ping;
        int pong;
    };
    // Row 63.99 checks that a key holds until the next one is reached, with no blending. The final
    // step back to row 10 checks that the selection depends on the given row alone and not on the
    // frames before it.
    const Case cases[] = {{0.0, 3, 5}, {63.99, 3, 5}, {64.0, 0, 7}, {100.0, 0, 7}, {10.0, 3, 5}};
    for (const Case& c : cases) {
        demo.render(at(c.row, 0.0));
        const std::string what = "row " + std::to_string(c.row);
        EXPECT_EQ(demo.lastPingIndex(), c.ping) << what;
        EXPECT_EQ(demo.lastPongIndex(), c.pong) << what;
        expectScene(demo.pongTarget(), c.pong, what + " pong");
        // Scene 0 draws its inputs and has no flat colour to compare, so for it the index check
        // above has to do.
        if (c.ping != 0) {
            expectScene(demo.pingTarget(), c.ping, what + " ping");
        }
    }
}

TEST_F(DemoRender, TheInputsTimeRowAndSizeReachTheScene) {
    struct Case {
        double row;
        double seconds;
        float level;
    };
    // Basic:rLevel rises linearly from 0 at row 64... past 160 it holds 1.
    const Case cases[] = {{80.0, 0.625, 0.5f}, {120.0, 1.5, 0.75f}, {200.0, 3.25, 1.0f}};
    // The rows are all past 64, where ping is scene 0. The seconds are sums of binary fractions
    // (0.625 is 5/8), so a float holds them exactly and uTime can be compared tightly.
    for (const Case& c : cases) {
        demo.render(at(c.row, c.seconds));
        float rgba[4] = {};
        readPixel(demo.pingTarget().framebuffer(), 0, 7, 9, rgba);
        EXPECT_FLOAT_EQ(rgba[0], static_cast<float>(c.seconds)) << "uTime at row " << c.row;
        EXPECT_NEAR(rgba[1], c.level, 1e-3) << "track value at row " << c.row;
        EXPECT_NEAR(rgba[2], kWidth / 1000.0f, 1e-3) << "uRes at row " << c.row;
    }
}

TEST_F(DemoRender, EveryPassTimerRecordsAReadingEachFrame) {
    // The window of five readings starts at zero; six frames replace all of
    // them (and the priming reading) with real elapsed times, which the
    // software rasteriser reports as well.
    for (int frame = 0; frame < 6; ++frame) demo.render(at(64.0 + frame, frame / 60.0));
    const char* const labels[] = {"ScenePing", "ScenePong", "Composite", "Quad"};
    ASSERT_EQ(demo.passTimers().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const Demo::LabelledTimer& entry = demo.passTimers()[i];
        EXPECT_STREQ(entry.label, labels[i]);
        ASSERT_EQ(entry.timer.samples().size(), 5u);
        // An unfilled slot still holds zero, so a reading above zero shows that the slot was
        // really written.
        for (float ms : entry.timer.samples()) EXPECT_GT(ms, 0.0f) << labels[i];
    }
}

TEST_F(DemoRender, ThePresentPassDrawsIntoTheGivenFramebufferAtItsSize) {
    const int outWidth = 200;
    const int outHeight = 100;
    // The targets were built at 320x180. They are brought to the output's size first, so that the
    // scene, composite and present passes all work at 200x100.
    demo.resizeTargets(outWidth, outHeight);
    const AttachmentSpec rgba8 = {GL_RGBA8,   GL_RGBA,          GL_UNSIGNED_BYTE, GL_NEAREST,
                                  GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
    RenderTarget output(outWidth, outHeight, {rgba8});
    FrameInput input = at(10.0, 0.0);
    input.width = outWidth;
    input.height = outHeight;
    input.framebuffer = output.framebuffer();

    demo.render(input);
    demo.render(input);  // the present shows the frame before's composite

    // The render leaves its output bound and its viewport set, so the GL state itself tells where
    // the last pass drew.
    GLint bound = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(output.framebuffer()));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], outWidth);
    EXPECT_EQ(viewport[3], outHeight);
    // The far corner too: the passes covered the whole output.
    const int corners[][2] = {{0, 0}, {outWidth - 1, outHeight - 1}};
    for (const auto& xy : corners) {
        float rgba[4] = {};
        readPixel(output.framebuffer(), 0, xy[0], xy[1], rgba);
        int want[3];
        sceneColor(3, want);
        // The output stores 8 bits a channel, so the value read may be off by a rounding step; the
        // limit sits just above half a step.
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(rgba[c] * 255.0f, want[c], 0.51f) << xy[0] << "," << xy[1];
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
}

TEST_F(DemoRender, ThePresentShowsThePreviousCompositeUnlessAskedForTheCurrentOne) {
    const AttachmentSpec rgba8 = {GL_RGBA8,   GL_RGBA,          GL_UNSIGNED_BYTE, GL_NEAREST,
                                  GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
    RenderTarget output(kWidth, kHeight, {rgba8});
    struct Case {
        bool presentCurrent;
        int shownScene;  // after a frame at row 10 (scene 3), then one at row 100 (scene 0's inputs)
    };
    // Each case renders two frames, ping showing scene 3 in the first and scene 0 in the second.
    // The output then holds the second frame's present: scene 3 if that shows the composite
    // before, scene 0 if it shows the current one.
    for (const Case& c : {Case{false, 3}, Case{true, 0}}) {
        for (double row : {10.0, 100.0}) {
            FrameInput input = at(row, 0.5);
            input.framebuffer = output.framebuffer();
            input.presentCurrent = c.presentCurrent;
            demo.render(input);
        }
        float rgba[4] = {};
        readPixel(output.framebuffer(), 0, 5, 5, rgba);
        if (c.shownScene == 3) {
            int want[3];
            sceneColor(3, want);
            EXPECT_NEAR(rgba[0] * 255.0f, want[0], 0.51f) << "the previous frame's composite";
        } else {
            // Both frames run at 0.5 seconds, so scene 0 gives a red of 0.5. Eight bits store that
            // as 127 or 128 of 255, well within 0.01.
            EXPECT_NEAR(rgba[0], 0.5f, 0.01f) << "this frame's composite: scene 0 shows uTime in red";
        }
    }
    // The render left the local output bound for drawing; the default framebuffer is put back
    // before the output goes out of scope.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
}

// The step is nonzero here although the composite has no uniform for it, and the render must pass
// over that silently: anything on stdout fails the test.
TEST_F(DemoRender, AFixtureCompositeWithoutATimeStepRendersWithoutMessages) {
    testing::internal::CaptureStdout();
    demo.render(at(1.0, 0.0, 1.0 / 30.0));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

class DemoRenderTimeStep : public DemoRender {
protected:
    void SetUp() override {
        useTimeStepComposite = true;
        DemoRender::SetUp();
    }
};

TEST_F(DemoRenderTimeStep, TheCompositeGetsTheFramesTimeStep) {
    // Zero comes last on purpose: a step left over from the frame before would still read 1/30 and
    // fail.
    for (double step : {1.0 / 60.0, 1.0 / 30.0, 0.0}) {
        demo.render(at(1.0, 0.0, step));
        float rgba[4] = {};
        readPixel(demo.readComposite().framebuffer(), 0, 3, 3, rgba);  // written by this frame
        // The composite writes uTimeStep into the alpha of its first output, and the step() term
        // it adds is 0 for ordinary values.
        EXPECT_NEAR(rgba[3], step, 1e-4);
    }
}

class DemoRenderMainImage : public DemoRender {
protected:
    void SetUp() override {
        mainImageScene = true;
        DemoRender::SetUp();
    }
};

TEST_F(DemoRenderMainImage, TheFormsInputsFollowTheFramesOfThePassGraph) {
    // Checked first, since the inputs below are supplied only to a scene recognised as being in
    // the mainImage form.
    ASSERT_TRUE(demo.scenePrograms()[0].mainImageForm);
    struct Case {
        double row;
        double seconds;
        double timeStep;
        float level;
        float alpha;  // 1 + time step + frame / 8
    };
    // Alpha depends on the order of the cases, as the frame count runs 0, 1, 2 from the first
    // render: 1 + 0.125 + 0/8 = 1.125, 1 + 0.25 + 1/8 = 1.375, 1 + 0 + 2/8 = 1.25. A render added
    // before the loop would shift them all.
    const Case cases[] = {
        {80.0, 0.625, 0.125, 0.5f, 1.125f},
        {120.0, 1.5, 0.25, 0.75f, 1.375f},
        {200.0, 3.25, 0.0, 1.0f, 1.25f},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        demo.render(at(c.row, c.seconds, c.timeStep));
        // Only the inputs the scene reads are set: nothing is printed.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "row " << c.row;
        float rgba[4] = {};
        readPixel(demo.pingTarget().framebuffer(), 0, 7, 9, rgba);
        EXPECT_FLOAT_EQ(rgba[0], static_cast<float>(c.seconds)) << "iTime at row " << c.row;
        EXPECT_NEAR(rgba[1], c.level, 1e-3) << "track value at row " << c.row;
        // The expected blue is 320 / 4 / 180, about 0.444. The scene multiplies by iResolution.z,
        // so this also fails unless z is 1.
        EXPECT_NEAR(rgba[2], kWidth / 4.0f / kHeight, 1e-3) << "iResolution at row " << c.row;
        EXPECT_FLOAT_EQ(rgba[3], c.alpha) << "iTimeDelta and iFrame at row " << c.row;
    }
}

}  // namespace
