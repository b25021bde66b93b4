// The shipped composite's trails fade per second, not per frame: a white
// picture that turns black leaves a trail that shrinks by the same factor over
// the same time at 30 and at 60 frames per second, and none at 1; and a flash
// lights the picture without greying it or lingering in the trails.
#include "demo/demo.h"
#include "demo/scene_table.h"
#include "demo_fixture.h"
#include "music/tempo.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

const char* const kFlatScene =
    "#version 410 core\n"
    "uniform float uTime;\n"
    "uniform vec2 uRes;\n"
    "uniform float rLevel;\n"
    "layout(location = 0) out vec4 fragColor;\n"
    "void main() { fragColor = vec4(vec3(%s), 1.0) + vec4(step(1.0e30, uTime + uRes.x + rLevel)); }\n";

class CompositeFeedback : public DemoFixtureTest {
protected:
    void SetUp() override {
        DemoFixtureTest::SetUp();
        if (HasFatalFailure()) return;
        char text[512];
        std::snprintf(text, sizeof text, kFlatScene, "1.0");
        writeFile(productionPath(sceneFragmentFile(0)), text);
        std::snprintf(text, sizeof text, kFlatScene, "0.0");
        writeFile(productionPath(sceneFragmentFile(1)), text);
        // The production's own composite and its library.
        const fs::path shipped = fs::path(QUILLMOTH_SOURCE_DIR) / "res/shader";
        fs::copy_file(shipped / "composite_frag.glsl", productionPath("res/shader/composite_frag.glsl"),
                      fs::copy_options::overwrite_existing);
        fs::copy(shipped / "lib", productionPath("res/shader/lib"), fs::copy_options::recursive);
        // White until row 29 (1.5 s at the demo's tempo, a whole number of
        // frames at 30 and 60 fps), black from there on.
        writeTrack(productionPath("res/rocket/sync_pingScene.track"), {{0, 0.0f, 0}, {29, 1.0f, 0}});
        writeTrack(productionPath("res/rocket/sync_pongScene.track"), {{0, 1.0f, 0}});
    }

    // The composite's centre at each of `times` (seconds) when rendered from
    // 0 at fps.
    std::vector<float> trailAt(int fps, const std::vector<double>& times) {
        Demo demo;
        std::string output;
        const bool built = buildDemo(demo, 64, 36, output);
        EXPECT_TRUE(built) << output;
        EXPECT_NE(output.find("Shader ./res/shader/composite_frag.glsl loaded"), std::string::npos) << output;
        const float rowsPerSecond = rowsPerSecondFor(kShippedTempo.beatsPerMinute, kShippedTempo.rowsPerBeat);
        std::vector<float> values;
        size_t next = 0;
        for (int64_t frame = 0; next < times.size(); ++frame) {
            FrameInput input;
            input.seconds = static_cast<double>(frame) / fps;
            input.row = rowAt(rowsPerSecond, input.seconds);
            input.timeStep = 1.0 / fps;
            input.width = 64;
            input.height = 36;
            demo.render(input);
            if (input.seconds + 1e-9 >= times[next]) {
                float rgba[4] = {};
                glBindFramebuffer(GL_READ_FRAMEBUFFER, demo.readComposite().framebuffer());  // written just now
                glReadBuffer(GL_COLOR_ATTACHMENT0);
                glReadPixels(32, 18, 1, 1, GL_RGBA, GL_FLOAT, rgba);
                glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
                values.push_back(rgba[1]);
                ++next;
            }
        }
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        return values;
    }
};

TEST_F(CompositeFeedback, TrailsShrinkByTheSameFactorPerSecondAt30And60Fps) {
    const std::vector<double> times = {1.4, 1.5 + 1.0 / 30, 1.5 + 2.0 / 30, 1.5 + 3.0 / 30};
    const std::vector<float> at30 = trailAt(30, times);
    const std::vector<float> at60 = trailAt(60, times);
    ASSERT_EQ(at30.size(), 4u);
    ASSERT_EQ(at60.size(), 4u);
    EXPECT_NEAR(at30[0], 1.0f, 1e-3) << "white before the switch";
    EXPECT_NEAR(at60[0], 1.0f, 1e-3) << "white before the switch";
    for (size_t i = 1; i + 1 < times.size(); ++i) {
        // There is a trail, and over the same 1/30 s it shrinks alike.
        ASSERT_GT(at30[i], 1e-4f) << i;
        ASSERT_GT(at60[i], 1e-4f) << i;
        EXPECT_NEAR(at30[i + 1] / at30[i], at60[i + 1] / at60[i], 0.01f) << i;
    }
}

TEST_F(CompositeFeedback, OneFramePerSecondLeavesNoGhost) {
    const std::vector<float> at1 = trailAt(1, {1.0, 2.0});
    ASSERT_EQ(at1.size(), 2u);
    EXPECT_NEAR(at1[0], 1.0f, 1e-3);
    EXPECT_LT(at1[1], 1.0f / 512.0f) << "a whole second of fading leaves less than half an 8-bit step";
}

}  // namespace

// A kick flash lights the picture instead of laying white over it: black stays
// black under a small flash (added white turned every dark frame grey), a full
// flash still whites out, and the flash leaves no trail in the frames after it.
TEST_F(CompositeFeedback, AFlashLightsThePictureAndLeavesNoTrail) {
    // The picture is black from row 29 on; flashes of 0.25 at rows 40-44 and 1 at rows 50-54.
    writeTrack(productionPath("res/rocket/sync_Composite-3ArFlash.track"),
               {{0, 0.0f, 0}, {40, 0.25f, 0}, {44, 0.0f, 0}, {50, 1.0f, 0}, {54, 0.0f, 0}});
    const float rowsPerSecond = rowsPerSecondFor(kShippedTempo.beatsPerMinute, kShippedTempo.rowsPerBeat);
    const double smallFlash = 42.0 / rowsPerSecond;
    const double fullFlash = 52.0 / rowsPerSecond;
    const double after = 54.0 / rowsPerSecond;  // the first frame after the flash
    const std::vector<float> at = trailAt(60, {smallFlash, fullFlash, after});
    ASSERT_EQ(at.size(), 3u);
    EXPECT_LT(at[0], 0.03f) << "a small flash greys the black picture";
    EXPECT_GT(at[1], 0.9f) << "a full flash no longer whites out";
    EXPECT_LT(at[2], 1.0f / 512.0f) << "the flash lingers in the trails";
}
