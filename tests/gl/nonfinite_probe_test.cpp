// The not-a-number probe against a real context: a fixture production whose
// scenes make NaN or infinity in a few pixels, drawn by the pass graph at the
// rows the scene tracks give, in float targets, and read back.
#include "studio/nonfinite_probe.h"
#include "demo/demo.h"
#include "demo_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const Tempo kTempo{};

// A scene that writes `bad` into the pixels below (3, 2) when `when` holds,
// and grey elsewhere. uTime keeps the compiler from folding it away.
std::string speckled(const std::string& bad, const std::string& when = "true") {
    return "#version 410 core\n"
           "uniform float uTime;\n"
           "uniform vec2 uRes;\n"
           "layout(location = 0) out vec4 fragColor;\n"
           "void main() {\n"
           "    float negative = -1.0 - uTime;\n"
           "    float zero = uTime * 0.0;\n"
           "    fragColor = vec4(0.5);\n"
           "    if (gl_FragCoord.x < 3.0 && gl_FragCoord.y < 2.0 && (" +
           when + ")) fragColor.g = " + bad + ";\n}\n";
}

class NonFiniteProbeTest : public DemoFixtureTest {
protected:
    ProbeRun probe() {
        std::string printed;
        bool built = false;
        printed = printedBy([&] { built = demo.build(kProbeWidth, kProbeHeight, probeBuildOptions({})); });
        EXPECT_TRUE(built) << printed;
        return probeNonFinite(demo, kTempo);
    }

    std::string name(int scene) const { return shippedScenes()[static_cast<size_t>(scene)].name; }

    Demo demo;
};

std::vector<std::string> linesOf(const ProbeRun& run, const std::string& name) {
    std::vector<std::string> lines;
    for (const std::string& line : run.lines)
        if (line.rfind(name + ": ", 0) == 0) lines.push_back(line);
    return lines;
}

const char* const kTail =
    " of pixels at rows 64-127 (first at 0,0); other drivers may show black, white or noise there, and the "
    "composite's feedback keeps it";

TEST_F(NonFiniteProbeTest, FindsAFewPixelsOnlyWhereTheScenesAreOnScreen) {
    // Ping shows scene 0, scene 2 over rows 64-127, then 0 again; pong shows
    // scene 1. Scene 3 makes NaN everywhere but is never on screen.
    writeTrack(productionPath("res/rocket/sync_pingScene.track"), {{0, 0.0f, 0}, {64, 2.0f, 0}, {128, 0.0f, 0}});
    writeTrack(productionPath("res/rocket/sync_pongScene.track"), {{0, 1.0f, 0}, {200, 1.0f, 0}});
    writeFile(productionPath(sceneFragmentFile(2)), speckled("sqrt(negative)"));
    writeFile(productionPath(sceneFragmentFile(3)), speckled("sqrt(negative)", "gl_FragCoord.x >= 0.0"));
    const ProbeRun run = probe();

    // 6 of 160x90 pixels, at every row drawn in the stretch and no other.
    EXPECT_EQ(linesOf(run, name(2)), std::vector<std::string>{name(2) + ": not a number in 0.042 %" + kTail});
    EXPECT_TRUE(linesOf(run, name(3)).empty());
    EXPECT_TRUE(linesOf(run, name(0)).empty());
    EXPECT_TRUE(linesOf(run, name(1)).empty());
    // The composite passes scene 2's picture on, and the present pass it.
    const std::vector<std::string> composite = linesOf(run, "Composite");
    ASSERT_EQ(composite.size(), 1u);
    EXPECT_NE(composite[0].find("at rows 64-127 (first at 0,0)"), std::string::npos) << composite[0];
    EXPECT_EQ(linesOf(run, "Present").size(), 1u);
    // Rows 0, 63, 64, 127, 128 and 200 begin or end a stretch; all drawn.
    int sampledOfScene2 = 0;
    for (const ProbeSample& sample : run.samples) {
        if (sample.name != name(2)) continue;
        ++sampledOfScene2;
        EXPECT_GE(sample.row, 64);
        EXPECT_LE(sample.row, 127);
        EXPECT_EQ(sample.count.nonFinite, 6);
    }
    EXPECT_GE(sampledOfScene2, 3);
    EXPECT_EQ(run.scenes, 3);
}

TEST_F(NonFiniteProbeTest, DrawsEachRowWithThePlayersTimeAndSaysInfinityWhenNoValueIsNaN) {
    // Scene 0 divides by zero only from 2 s on, which is row 38.67 at the
    // shipped tempo: of the rows 0, 50 and 100 drawn, only 50 and 100.
    writeTrack(productionPath("res/rocket/sync_pingScene.track"), {{0, 0.0f, 0}, {100, 0.0f, 0}});
    writeTrack(productionPath("res/rocket/sync_pongScene.track"), {{0, 0.0f, 0}});
    writeFile(productionPath(sceneFragmentFile(0)), speckled("1.0 / zero", "uTime >= 2.0"));
    const ProbeRun run = probe();
    EXPECT_EQ(linesOf(run, name(0)),
              std::vector<std::string>{name(0) +
                                       ": infinity in 0.042 % of pixels at rows 50-100 (first at 0,0); other drivers "
                                       "may show black, white or noise there, and the composite's feedback keeps it"});
}

}  // namespace
