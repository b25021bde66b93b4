// The overlay's words and numbers, without drawing them.
#include "studio/overlay.h"
#include "sync/sync_track.h"

#include <gtest/gtest.h>

namespace {

TEST(StudioOverlay, PositionReadsRowBarBeatAndSeconds) {
    EXPECT_EQ(positionText(0.0, 0.0, kShippedTempo), "row 0.00   bar 1.1   0.00 s");
    EXPECT_EQ(positionText(517.25, 26.75, kShippedTempo), "row 517.25   bar 17.1   26.75 s");
    EXPECT_EQ(positionText(90.0, 4.6, kShippedTempo), "row 90.00   bar 3.4   4.60 s");
    // 4 rows a beat, 3 beats a bar.
    EXPECT_EQ(positionText(90.0, 10.59, Tempo{127.5, 4, 3}), "row 90.00   bar 8.2   10.59 s");
}

TEST(StudioOverlay, ScenesAreNamedAsTheProductionNamesThem) {
    const std::vector<SceneEntry> scenes = {{"Dawn", "dawn.glsl"}, {"Dusk", "dusk.glsl"}};
    EXPECT_EQ(sceneLabel(scenes, 0), "Dawn");
    EXPECT_EQ(sceneLabel(scenes, 1), "Dusk");
    EXPECT_EQ(sceneLabel(scenes, 2), "?");
    EXPECT_EQ(sceneLabel(scenes, -1), "?");
    EXPECT_EQ(sceneLabel(shippedScenes(), 0), shippedScenes()[0].name);
}

TEST(StudioOverlay, TrackUniformsAreReadAtTheRowInNameOrder) {
    SyncTrack glow{"S:rGlow", {{0, 0.0f, 1}, {10, 1.0f, 1}}};
    SyncTrack amount{"S:rAmount", {{0, 3.0f, 0}}};
    const std::unordered_map<std::string, SyncTrack*> uniforms = {{"rGlow", &glow}, {"rAmount", &amount}};
    const std::vector<UniformReading> readings = readTrackUniforms(uniforms, 5.0);
    ASSERT_EQ(readings.size(), 2u);
    EXPECT_EQ(readings[0].name, "rAmount");
    EXPECT_EQ(readings[0].value, 3.0f);
    EXPECT_EQ(readings[1].name, "rGlow");
    EXPECT_EQ(readings[1].value, 0.5f);
}

TEST(StudioOverlay, HistoryKeepsTheLatestValuesOldestFirst) {
    ValueHistory history;
    EXPECT_EQ(history.count(), 0);
    EXPECT_EQ(history.latest(), 0.0f);
    for (int i = 0; i < ValueHistory::kSize + 5; ++i) history.push(static_cast<float>(i));
    EXPECT_EQ(history.count(), ValueHistory::kSize);
    EXPECT_EQ(history.latest(), static_cast<float>(ValueHistory::kSize + 4));
    EXPECT_EQ(history.values()[history.offset()], 5.0f) << "the oldest kept";
}

}  // namespace
