// The track editor's time axis: pure arithmetic.
#include "studio/timeline.h"
#include "studio/track_editor_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The song's length in rows, which is 82 bars of 32 rows at the shipped tempo.
constexpr double kSong = 2624.0;
// Another production's: 4 rows a beat, 3 beats a bar.
constexpr Tempo kWaltz{120.0, 4, 3};

TEST(EditorTimeline, RowsAndPixelsMapBothWays) {
    Timeline t;
    t.leftRow = 100.0;
    t.pixelsPerRow = 4.0;
    t.width = 800.0;
    // Pixels are measured from the left edge of the time axis: (150 - 100) * 4 = 200, and the 800
    // pixels hold 200 rows, which puts the right edge at row 300.
    EXPECT_EQ(t.xOf(100.0), 0.0);
    EXPECT_EQ(t.xOf(150.0), 200.0);
    EXPECT_EQ(t.rowAt(200.0), 150.0);
    EXPECT_EQ(t.rightRow(), 300.0);
}

TEST(EditorTimeline, ZoomRunsFromTheWholeSongToAFewRowsAndStaysInTheSong) {
    Timeline t;
    t.width = 1000.0;
    t.pixelsPerRow = 1e-9;
    t = clampTimeline(t, kSong);
    EXPECT_DOUBLE_EQ(t.pixelsPerRow, 1000.0 / kSong) << "zoomed out no further than the whole song";
    EXPECT_EQ(t.leftRow, 0.0);

    // Scale and scroll are both out of range here. The furthest scroll depends on how many rows
    // fit, so it has to be worked out from the limited scale, not from the one passed in.
    t.pixelsPerRow = 1e9;
    t.leftRow = 1e9;
    t = clampTimeline(t, kSong);
    EXPECT_EQ(t.pixelsPerRow, kMaxPixelsPerRow);
    EXPECT_DOUBLE_EQ(t.rightRow(), kSong) << "scrolled no further than the song's end";

    t.leftRow = -50.0;
    EXPECT_EQ(clampTimeline(t, kSong).leftRow, 0.0);
}

TEST(EditorTimeline, ZoomKeepsTheAnchorRowWhereItIsOnScreen) {
    Timeline t;
    t.width = 1000.0;
    t.pixelsPerRow = 2.0;
    t.leftRow = 500.0;
    const double anchor = 600.0;  // 200 px in
    // Row 600 stays 200 px in, which at 8 px a row is 25 rows, so the view starts at row 575.
    // Going back to 2 px a row makes that 100 rows and the start 500 again. Both views lie inside
    // the song, so its ends don't shift them.
    const Timeline closer = zoomAround(t, anchor, 4.0, kSong);
    EXPECT_DOUBLE_EQ(closer.pixelsPerRow, 8.0);
    EXPECT_DOUBLE_EQ(closer.xOf(anchor), 200.0);
    const Timeline back = zoomAround(closer, anchor, 0.25, kSong);
    EXPECT_DOUBLE_EQ(back.leftRow, 500.0);
}

TEST(EditorTimeline, ThePlayheadIsFollowedByPages) {
    Timeline t;
    t.width = 1000.0;
    t.pixelsPerRow = 10.0;  // 100 rows in view
    t.leftRow = 200.0;
    EXPECT_EQ(followPlayhead(t, 250.0, kSong).leftRow, 200.0) << "in view: the view stays";
    // Row 296 is still in view, but too close to the edge to read ahead. The new page starts a
    // tenth of the view, 10 rows, before the playhead, as it does when the playhead lies before
    // the view.
    EXPECT_EQ(followPlayhead(t, 296.0, kSong).leftRow, 286.0) << "near the right edge: a page on";
    EXPECT_EQ(followPlayhead(t, 120.0, kSong).leftRow, 110.0) << "before the view: back to it";
    EXPECT_EQ(followPlayhead(t, 2620.0, kSong).leftRow, kSong - 100.0) << "never past the song's end";
}

TEST(EditorTimeline, GridLinesThinOutAsTheViewZoomsOutThroughBeatsAndBars) {
    struct Case {
        Tempo tempo;
        double pixelsPerRow;
        int rows;
    } cases[] = {
        {kShippedTempo, 64.0, 1},
        {kShippedTempo, 6.0, 1},
        {kShippedTempo, 5.9, 2},
        {kShippedTempo, 1.0, 8},
        {kShippedTempo, 0.75, 8},
        {kShippedTempo, 0.2, 32},
        {kShippedTempo, 0.1, 64},
        {kShippedTempo, 0.01, 1024},
        {kWaltz, 6.0, 1},
        {kWaltz, 5.9, 2},
        {kWaltz, 2.0, 4},  // a beat
        {kWaltz, 1.0, 12},
        {kWaltz, 0.4, 24},
        {kWaltz, 0.2, 48},              // a bar, two, four
        {Tempo{120.0, 6, 4}, 2.0, 6},   // 2 rows divide a beat of 6, 4 do not: the beat next
        {Tempo{120.0, 6, 4}, 0.5, 12},  // two beats divide a bar of four
        {Tempo{120.0, 3, 5}, 1.5, 15},  // a beat of 3 and a bar of five beats: no halves in either
    };
    // Lines must be at least 6 px apart. The step doubles while it divides the beat, then goes by
    // beats while they divide the bar, then by doubled bars. At 1 px a row the waltz's beat of 4
    // is too tight and 8 rows don't divide its bar, so 12 follows.
    for (const Case& c : cases) {
        EXPECT_EQ(gridRows(c.pixelsPerRow, 6.0, c.tempo), c.rows)
            << c.pixelsPerRow << " at " << c.tempo.rowsPerBeat << "/" << c.tempo.beatsPerBar;
    }
}

TEST(EditorTimeline, GridLinesAreStrongOnBarsAndBeats) {
    struct Case {
        Tempo tempo;
        long row;
        GridLine line;
    } cases[] = {
        {kShippedTempo, 0, GridLine::Bar},  {kShippedTempo, 64, GridLine::Bar}, {kShippedTempo, 24, GridLine::Beat},
        {kShippedTempo, 12, GridLine::Row}, {kWaltz, 12, GridLine::Bar},        {kWaltz, 24, GridLine::Bar},
        {kWaltz, 32, GridLine::Beat},       {kWaltz, 8, GridLine::Beat},        {kWaltz, 6, GridLine::Row},
    };
    // The bar is tested before the beat, since a bar line is also a beat line. Row 12 shows why
    // the tempo matters: a plain row at 8 rows a beat, a bar at 4 rows and 3 beats.
    for (const Case& c : cases) EXPECT_EQ(gridLineAt(c.row, c.tempo), c.line) << c.row;
}

TEST(EditorTimeline, RulerLabelsSayBarAndBeatOnBeatsAndTheRowElsewhere) {
    struct Case {
        Tempo tempo;
        int row;
        const char* label;
    } cases[] = {
        {kShippedTempo, 0, "1.1"},   {kShippedTempo, 8, "1.2"},    {kShippedTempo, 24, "1.4"},
        {kShippedTempo, 32, "2.1"},  {kShippedTempo, 520, "17.2"}, {kShippedTempo, 3, "3"},
        {kShippedTempo, 517, "517"}, {kWaltz, 4, "1.2"},           {kWaltz, 8, "1.3"},
        {kWaltz, 12, "2.1"},         {kWaltz, 32, "3.3"},          {kWaltz, 6, "6"},
    };
    // Row 520 is 16 bars of 32 and 8 rows, so 17.2; in the waltz row 32 is two bars of 12 and 8
    // rows, so 3.3.
    for (const Case& c : cases) EXPECT_EQ(rulerLabel(c.row, c.tempo), c.label) << c.row;
}

TEST(EditorTimeline, SnapUnitsAreTheProductionsBeatAndBar) {
    EXPECT_EQ(snapUnitRows(SnapUnit::Row, kWaltz), 1);
    EXPECT_EQ(snapUnitRows(SnapUnit::Beat, kWaltz), 4);
    EXPECT_EQ(snapUnitRows(SnapUnit::Bar, kWaltz), 12);
    EXPECT_EQ(snapUnitRows(SnapUnit::Beat, kShippedTempo), 8);
    EXPECT_EQ(snapUnitRows(SnapUnit::Bar, kShippedTempo), 32);
    EXPECT_EQ(rulerSeekRow(530.0, snapUnitRows(SnapUnit::Bar, kWaltz), false, 4000.0), 528.0);
}

TEST(EditorTimeline, SnapGoesToTheNearestUnit) {
    struct Case {
        double row;
        int unit;
        int snapped;
    } cases[] = {{3.4, 1, 3},    {3.6, 1, 4},    {-2.6, 1, -3}, {11.0, 8, 8}, {12.5, 8, 16},
                 {47.0, 32, 32}, {49.0, 32, 64}, {5.0, 0, 5},   {NAN, 8, 0},  {1e300, 1, 2147483646}};
    // A unit of 0 acts as 1, NaN gives row 0, and a huge row is held to one below the largest int,
    // because converting a double that doesn't fit an int is undefined.
    for (const Case& c : cases) EXPECT_EQ(snapRow(c.row, c.unit), c.snapped) << c.row << " by " << c.unit;
}

TEST(EditorTimeline, ARulerSeekSnapsToTheSettingUnlessExactWithinTheSong) {
    struct Case {
        double row;
        int unit;
        bool exact;
        double songRows;
        double to;
    } cases[] = {
        {520.30, 1, false, 4000.0, 520.0},
        {520.70, 1, false, 4000.0, 521.0},
        {520.30, 1, true, 4000.0, 520.30},
        {523.0, kShippedTempo.rowsPerBeat, false, 4000.0, 520.0},
        {525.0, kShippedTempo.rowsPerBeat, false, 4000.0, 528.0},
        {530.0, kShippedTempo.rowsPerBar(), false, 4000.0, 544.0},
        {530.0, kShippedTempo.rowsPerBar(), true, 4000.0, 530.0},
        {-7.0, kShippedTempo.rowsPerBeat, false, 4000.0, 0.0},
        {-7.0, 1, true, 4000.0, 0.0},
        {3990.0, kShippedTempo.rowsPerBar(), false, 3999.5,
         3968.0},  // the nearest bar line lies past the end: the one before
        {3999.4, 1, false, 3999.5, 3999.0},
        {4100.0, 1, true, 3999.5, 3999.5},
        {20.0, kShippedTempo.rowsPerBar(), false, 20.0, 0.0},  // a song shorter than a bar
        {NAN, kShippedTempo.rowsPerBeat, false, 4000.0, 0.0},
    };
    // Rounding can pass the song's end: 3990 goes to 4000 in a song of 3999.5 rows, so the bar
    // line before it, 3968, is taken. An exact seek ignores the unit but is still held between 0
    // and the end.
    for (const Case& c : cases) {
        EXPECT_EQ(rulerSeekRow(c.row, c.unit, c.exact, c.songRows), c.to)
            << c.row << " by " << c.unit << (c.exact ? " exactly" : "") << " in " << c.songRows;
    }
}

}  // namespace
