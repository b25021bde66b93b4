// The overlay's words and numbers, without drawing them.
#include "studio/overlay.h"
#include "sync/sync_track.h"

#include <gtest/gtest.h>

namespace {

TEST(StudioOverlay, PositionReadsRowBarBeatAndSeconds) {
    EXPECT_EQ(positionText(0.0, 0.0, kShippedTempo), "row 0.00   bar 1.1   0.00 s");
    // Bars and beats count from 1. At 8 rows a beat and 32 a bar, row 517.25 has 16 full bars
    // behind it and 5.25 rows left, so it reads 17.1; row 90 has two bars and 26 rows behind it,
    // so it reads 3.4.
    EXPECT_EQ(positionText(517.25, 26.75, kShippedTempo), "row 517.25   bar 17.1   26.75 s");
    EXPECT_EQ(positionText(90.0, 4.6, kShippedTempo), "row 90.00   bar 3.4   4.60 s");
    // 4 rows a beat, 3 beats a bar.
    EXPECT_EQ(positionText(90.0, 10.59, Tempo{127.5, 4, 3}), "row 90.00   bar 8.2   10.59 s");
}

TEST(StudioOverlay, ScenesAreNamedAsTheProductionNamesThem) {
    const std::vector<SceneEntry> scenes = {{"Dawn", "dawn.glsl"}, {"Dusk", "dusk.glsl"}};
    EXPECT_EQ(sceneLabel(scenes, 0), "Dawn");
    EXPECT_EQ(sceneLabel(scenes, 1), "Dusk");
    // One past the end and a negative index both give the question mark, so the index has to be
    // checked at both ends before the list is read.
    EXPECT_EQ(sceneLabel(scenes, 2), "?");
    EXPECT_EQ(sceneLabel(scenes, -1), "?");
    EXPECT_EQ(sceneLabel(shippedScenes(), 0), shippedScenes()[0].name);
}

TEST(StudioOverlay, TrackUniformsAreReadAtTheRowInNameOrder) {
    SyncTrack glow{"S:rGlow", {{0, 0.0f, 1}, {10, 1.0f, 1}}};
    SyncTrack amount{"S:rAmount", {{0, 3.0f, 0}}};
    const std::unordered_map<std::string, SyncTrack*> uniforms = {{"rGlow", &glow}, {"rAmount", &amount}};
    // The map has no order of its own, so the readings must be sorted by name to come out the same
    // each time. Row 5 is half way along the linear run from 0 at row 0 to 1 at row 10, hence 0.5,
    // while rAmount's single key holds 3.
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
    // Five more values than fit: 0 to 4 are overwritten, 5 is the oldest left and kSize + 4 the
    // newest. The storage wraps round, so reading in time order has to start at offset().
    for (int i = 0; i < ValueHistory::kSize + 5; ++i) history.push(static_cast<float>(i));
    EXPECT_EQ(history.count(), ValueHistory::kSize);
    EXPECT_EQ(history.latest(), static_cast<float>(ValueHistory::kSize + 4));
    EXPECT_EQ(history.values()[history.offset()], 5.0f) << "the oldest kept";
}

// Ping drew two buffers, pong none: the GPU row keeps its four figures, ping's
// the sum of its own and its buffers', and each buffer has a line of its own
// under it, in drawing order.
TEST(StudioOverlay, AScenesBuffersAreTimedUnderItAndItsFigureIsTheSum) {
    FramePassTimes passes;
    passes[0] = {"ScenePing", 1.0f, 2, {"Trails.A", "Trails.B"}, {0.25f, 0.5f}};
    passes[1] = {"ScenePong", 2.0f};
    passes[2] = {"Composite", 0.125f};
    passes[3] = {"Quad", 0.0625f};
    // ScenePing's line becomes 1.0 + 0.25 + 0.5 = 1.75. The times are sums of powers of two, so
    // the additions are exact and can be compared with plain equality.
    const TimerLines lines = timerLines(passes);
    const struct {
        const char* label;
        float ms;
        int depth;
    } expected[] = {{"ScenePing", 1.75f, 0}, {"ScenePong", 2.0f, 0}, {"Composite", 0.125f, 0},
                    {"Quad", 0.0625f, 0},    {"Trails.A", 0.25f, 1}, {"Trails.B", 0.5f, 1}};
    ASSERT_EQ(lines.count, std::size(expected));
    for (size_t i = 0; i < lines.count; ++i) {
        EXPECT_STREQ(lines.lines[i].label, expected[i].label) << i;
        EXPECT_EQ(lines.lines[i].ms, expected[i].ms) << expected[i].label;
        EXPECT_EQ(lines.lines[i].depth, expected[i].depth) << expected[i].label;
    }
    // Each buffer counts once, inside its scene's figure; adding the depth 1 lines as well would
    // count ScenePing's 0.75 ms twice.
    EXPECT_EQ(frameGpuMs(passes), 1.75f + 2.0f + 0.125f + 0.0625f);
}

TEST(StudioOverlay, OnlyScenesWithBuffersAddLines) {
    FramePassTimes passes;
    passes[0] = {"ScenePing", 1.0f};
    passes[1] = {"ScenePong", 2.0f, 1, {"Smoke.A"}, {3.0f}};
    passes[2] = {"Composite", 0.5f};
    passes[3] = {"Quad", 0.5f};
    TimerLines lines = timerLines(passes);
    ASSERT_EQ(lines.count, 5u);
    EXPECT_STREQ(lines.lines[1].label, "ScenePong");
    EXPECT_EQ(lines.lines[1].ms, 5.0f);
    EXPECT_STREQ(lines.lines[4].label, "Smoke.A");
    EXPECT_EQ(lines.lines[4].depth, 1);

    // The buffer's name and time stay in the array; the count alone decides whether they are read,
    // so ScenePong loses both its extra line and the 3 ms.
    passes[1].bufferCount = 0;
    lines = timerLines(passes);
    ASSERT_EQ(lines.count, 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(lines.lines[i].depth, 0);

    // Both sides with four buffers each: every line has its room.
    for (int side = 0; side < 2; ++side) passes[side] = {"S", 0.0f, kMaxBuffers, {"a", "b", "c", "d"}, {1, 2, 3, 4}};
    lines = timerLines(passes);
    EXPECT_EQ(lines.count, 4u + 2 * kMaxBuffers);
    EXPECT_EQ(lines.lines[0].ms, 10.0f);
}

TEST(StudioOverlay, MemoryIsSaidInMegabytesOnlyWhenASceneHasAny) {
    // Units are decimal: 4 * 2 * 1920 * 1080 * 16 is 265420800 bytes, so 265 MB, where units of
    // 2^20 bytes would give 253. Zero bytes give an empty text, not a zero figure.
    EXPECT_EQ(memoryText(0), "");
    // Four buffers at 1920x1080: four pairs of RGBA32F targets.
    EXPECT_EQ(memoryText(4 * 2 * size_t{1920} * 1080 * 16), "memory 265 MB");
    EXPECT_EQ(memoryText(1499999), "memory 1 MB");
    // A small window's says something.
    EXPECT_EQ(memoryText(2 * size_t{32} * 18 * 16), "memory 18 kB");
}

}  // namespace
