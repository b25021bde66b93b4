// The music strip and the lane names in the editor's panel, drawn through Dear ImGui without a
// GPU and driven with the mouse as an author does: its splitter drags its
// height, within limits; music that could not be read hides it.
#include "studio/track_document.h"
#include "studio/track_editor.h"
#include "studio/track_editor_view.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class StripView : public ::testing::Test {
protected:
    void SetUp() override {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(1280.0f, 720.0f);
        io.IniFilename = nullptr;
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        std::string error;
        ASSERT_TRUE(document_.load("track pingScene\n0 1 step\n64 2 linear\n", "t.tracks", error)) << error;
        editor_.setLanes({"pingScene"});
        std::vector<float> music(44100 * 2 * 4);
        for (size_t i = 0; i < music.size(); ++i) music[i] = static_cast<float>(9000 * std::sin(i * 0.02) / 32768);
        view_.setWaveform(waveformPeaks(music.data(), music.size() / 2, 2, 44100));
        frame_.songRows = 77.0;
        frame_.rowsPerSecond = 19.333f;
        frame_.windowWidth = 1280.0f;
        frame_.windowHeight = 720.0f;
        frame_.panelTop = 396.0f;
    }
    void TearDown() override { ImGui::DestroyContext(); }

    // One frame with the mouse at (x, y), its left button down or up.
    void frame(float x, float y, bool down) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60.0f;
        io.MousePos = ImVec2(x, y);
        io.MouseDown[0] = down;
        ImGui::NewFrame();
        view_.draw(frame_);
        ImGui::Render();
    }

    // Presses on the splitter, moves by `dy`, releases.
    void drag(float dy) {
        const float y = view_.splitterTop() + 2.0f;
        frame(600.0f, y, false);
        frame(600.0f, y, true);
        frame(600.0f, y + dy * 0.5f, true);
        frame(600.0f, y + dy, true);
        frame(600.0f, y + dy, false);
    }

    TrackDocument document_;
    TrackEditor editor_{document_};
    TrackEditorView view_{editor_, kShippedTempo};
    EditorFrame frame_;
};

TEST_F(StripView, TheSplitterDragsTheStripsHeightWithinItsLimits) {
    frame(10.0f, 10.0f, false);
    ASSERT_TRUE(view_.stripShown());
    EXPECT_EQ(view_.stripHeight(), kStripDefaultHeight);
    const float panelHeight = frame_.windowHeight - frame_.panelTop;

    drag(30.0f);
    EXPECT_FLOAT_EQ(view_.stripHeight(), kStripDefaultHeight + 30.0f);
    drag(-50.0f);
    EXPECT_FLOAT_EQ(view_.stripHeight(), kStripDefaultHeight - 20.0f);
    drag(-500.0f);
    EXPECT_EQ(view_.stripHeight(), kStripMinHeight);
    drag(2000.0f);
    const float tallest = view_.stripHeight();
    EXPECT_LE(tallest, kStripMaxHeight);
    EXPECT_LT(tallest, panelHeight - 60.0f) << "the ruler and two lanes keep their room";
    EXPECT_GT(tallest, kStripDefaultHeight + 60.0f);

    // A press in the lanes under the splitter is no strip drag.
    const float before = view_.stripHeight();
    const float lanes = view_.splitterTop() + 20.0f;
    frame(600.0f, lanes, false);
    frame(600.0f, lanes, true);
    frame(600.0f, lanes + 40.0f, true);
    frame(600.0f, lanes + 40.0f, false);
    EXPECT_EQ(view_.stripHeight(), before);

    // A smaller window takes the strip down with it.
    frame_.windowHeight = 520.0f;
    frame_.panelTop = 286.0f;
    frame(10.0f, 10.0f, false);
    EXPECT_LT(view_.stripHeight(), before);
    EXPECT_GE(view_.stripHeight(), kStripMinHeight);
}

TEST_F(StripView, MusicThatCouldNotBeReadHidesTheStripAndItsSplitter) {
    frame(10.0f, 10.0f, false);
    const float shownSplitter = view_.splitterTop();
    view_.setWaveform(WaveformPeaks());
    frame(10.0f, 10.0f, false);
    EXPECT_FALSE(view_.stripShown());
    EXPECT_LT(view_.splitterTop(), shownSplitter - kStripMinHeight) << "the lanes move up under the ruler";
    const float height = view_.stripHeight();
    drag(40.0f);
    EXPECT_EQ(view_.stripHeight(), height);

    // Music of no frames at a real rate is a flat strip, still shown.
    view_.setWaveform(waveformPeaks(nullptr, 0, 2, 44100));
    frame(10.0f, 10.0f, false);
    EXPECT_TRUE(view_.stripShown());
}

// A lane name cut to its column shows whole while the mouse is over it.
TEST_F(StripView, ACutLaneNameShowsWholeOnHover) {
    const std::string longName = "IcoDodecaSpikeBlend:rMorphAmountOfTheOuterShell";
    std::string error;
    ASSERT_TRUE(document_.load("track pingScene\n0 1 step\ntrack " + longName + "\n0 1 step\n", "t.tracks", error))
        << error;
    editor_.setLanes({"pingScene", longName});
    frame(10.0f, 10.0f, false);
    const float firstLane = view_.splitterTop() + 5.0f;  // under the splitter
    auto hover = [&](float x, float y) {
        frame(x, y, false);
        frame(x, y, false);
        return view_.nameTooltip();
    };
    EXPECT_EQ(hover(40.0f, firstLane + 22.0f + 11.0f), longName);
    EXPECT_EQ(hover(40.0f, firstLane + 11.0f), "") << "a name that fits needs none";
    EXPECT_EQ(hover(700.0f, firstLane + 22.0f + 11.0f), "") << "over the keys, not the name";
}

TEST(StripHeight, ClampsToItsLimitsAndTheRoomOfTheTimeline) {
    struct Case {
        float wanted;
        float timeline;
        float height;
    } cases[] = {
        {72.0f, 300.0f, 72.0f},           {10.0f, 300.0f, kStripMinHeight},   {500.0f, 1000.0f, kStripMaxHeight},
        {500.0f, 300.0f, 231.0f},  // 300 less the ruler (20), the splitter (5) and two lanes (44)
        {100.0f, 50.0f, kStripMinHeight}, {NAN, 300.0f, kStripDefaultHeight}, {INFINITY, 300.0f, kStripDefaultHeight},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(clampStripHeight(c.wanted, c.timeline), c.height) << c.wanted << " in " << c.timeline;
}

}  // namespace
