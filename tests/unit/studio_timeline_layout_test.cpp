// The editor timeline's layout and hit tests: which part, lane or key a
// mouse position is over, from rectangles worked out once a frame.
#include "studio/timeline_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A panel at (6, 400), 1268 by 300, with the strip at its default height:
// the ruler 400-420, the strip to 492, the splitter to 497, the lanes to 700;
// the time axis from x 256.
TimelineLayout withStrip() { return layoutTimeline(6.0f, 400.0f, 1268.0f, 300.0f, true, kStripDefaultHeight); }
TimelineLayout withoutStrip() { return layoutTimeline(6.0f, 400.0f, 1268.0f, 300.0f, false, kStripDefaultHeight); }

TEST(TimelineLayout, PartsStandInOrderDownThePanel) {
    const TimelineLayout l = withStrip();
    EXPECT_EQ(l.left, 6.0f);
    EXPECT_EQ(l.right, 1274.0f);
    EXPECT_EQ(l.lanesLeft, 6.0f + kNameWidth);
    EXPECT_EQ(l.rulerTop, 400.0f);
    EXPECT_EQ(l.rulerBottom, 400.0f + kRulerHeight);
    EXPECT_EQ(l.stripHeight, kStripDefaultHeight);
    EXPECT_EQ(l.splitterTop, l.rulerBottom + kStripDefaultHeight);
    EXPECT_EQ(l.lanesTop, l.splitterTop + kSplitterHeight);
    EXPECT_EQ(l.lanesBottom, 700.0f);
    EXPECT_EQ(l.height(), 300.0f);

    // Without the strip the lanes start under the ruler.
    const TimelineLayout bare = withoutStrip();
    EXPECT_EQ(bare.stripHeight, 0.0f);
    EXPECT_EQ(bare.splitterTop, bare.rulerBottom);
    EXPECT_EQ(bare.lanesTop, bare.rulerBottom);

    // A wanted height past the room is held to it; a tiny panel keeps a
    // ruler, a lane and the names' column.
    EXPECT_EQ(layoutTimeline(0.0f, 0.0f, 1000.0f, 300.0f, true, 5000.0f).stripHeight,
              clampStripHeight(5000.0f, 300.0f));
    EXPECT_EQ(layoutTimeline(0.0f, 0.0f, 1000.0f, 300.0f, true, NAN).stripHeight, kStripDefaultHeight);
    const TimelineLayout tiny = layoutTimeline(0.0f, 0.0f, 10.0f, 5.0f, false, 0.0f);
    EXPECT_EQ(tiny.right, kNameWidth + 40.0f);
    EXPECT_EQ(tiny.lanesBottom, kRulerHeight + kLaneHeight);
}

TEST(TimelineLayout, APressGoesToThePartUnderIt) {
    const TimelineLayout strip = withStrip();
    const TimelineLayout bare = withoutStrip();
    const struct Case {
        const TimelineLayout* layout;
        float x, y;
        TimelinePart part;
    } cases[] = {
        {&strip, 300.0f, 405.0f, TimelinePart::Ruler},
        {&strip, 256.0f, 419.9f, TimelinePart::Ruler},
        {&strip, 255.0f, 405.0f, TimelinePart::None},  // the names' corner of the ruler
        {&strip, 300.0f, 450.0f, TimelinePart::None},  // the strip's body
        {&strip, 300.0f, 489.9f, TimelinePart::None},
        {&strip, 300.0f, 490.0f, TimelinePart::Splitter},  // within reach above it
        {&strip, 100.0f, 494.0f, TimelinePart::Splitter},  // under the names too
        {&strip, 300.0f, 498.9f, TimelinePart::Splitter},  // and within reach below it
        {&strip, 300.0f, 499.0f, TimelinePart::Lanes},
        {&strip, 100.0f, 650.0f, TimelinePart::Lanes},
        {&bare, 300.0f, 419.0f, TimelinePart::Ruler},
        {&bare, 100.0f, 419.0f, TimelinePart::None},
        {&bare, 300.0f, 420.0f, TimelinePart::Lanes},  // no splitter without the strip
        {&bare, 100.0f, 421.0f, TimelinePart::Lanes},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<int>(timelinePartAt(*c.layout, c.x, c.y)), static_cast<int>(c.part))
            << (c.layout == &strip ? "strip" : "bare") << " at " << c.x << ", " << c.y;
    }
}

TEST(TimelineLayout, LanesCountFromTheirTopWithTheScroll) {
    const TimelineLayout l = withStrip();  // lanes from 497
    const struct Case {
        float scroll, y;
        int lane;
    } cases[] = {
        {0.0f, 497.0f, 0},  {0.0f, 518.9f, 0},  {0.0f, 519.0f, 1},  {0.0f, 496.0f, -1},
        {30.0f, 497.0f, 1}, {30.0f, 510.9f, 1}, {30.0f, 511.0f, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(laneAt(l, c.scroll, c.y), c.lane) << c.scroll << " " << c.y;
    EXPECT_EQ(laneTop(l, 30.0f, 2), 497.0f + 2 * kLaneHeight - 30.0f);
    EXPECT_EQ(laneAt(l, 30.0f, laneTop(l, 30.0f, 2)), 2);
}

TEST(TimelineLayout, APressPicksTheKeyNearestAcrossWithinReach) {
    const TimelineLayout l = withStrip();
    Timeline t;
    t.pixelsPerRow = 4.0;
    t.width = l.right - l.lanesLeft;
    // Rows 0, 10, 11 at x 256, 296, 300; values 0, 1, 0.5 at y 515, 501, 508.
    const std::vector<SyncKey> keys = {{0, 0.0f, 0}, {10, 1.0f, 0}, {11, 0.5f, 1}};
    const ValueRange range = rangeOf(keys);
    const float top = l.lanesTop;
    ASSERT_EQ(yOf(1.0f, range, top), top + kKeyRadius);
    ASSERT_EQ(yOf(0.0f, range, top), top + kLaneHeight - kKeyRadius);
    const struct Case {
        double leftRow;
        float x, y;
        int row;  // -1: none
    } cases[] = {
        {0.0, 296.0f, 501.0f, 10}, {0.0, 297.9f, 515.0f, 10},  // any height within the lane
        {0.0, 298.5f, 501.0f, 11},                             // nearer row 11 across
        {0.0, 303.5f, 508.0f, 11}, {0.0, 307.0f, 508.0f, 11},
        {0.0, 307.1f, 508.0f, -1},  // past reach
        {0.0, 249.0f, 515.0f, 0},  {0.0, 248.5f, 515.0f, -1},
        {0.0, 296.0f, 530.1f, -1},  // more than a lane below every mark near
        {5.0, 276.0f, 501.0f, 10},  // the view scrolled five rows
        {5.0, 296.0f, 501.0f, -1},
    };
    for (const Case& c : cases) {
        t.leftRow = c.leftRow;
        const SyncKey* hit = keyAt(keys, range, t, l, top, c.x, c.y);
        EXPECT_EQ(hit ? hit->row : -1, c.row) << "from row " << c.leftRow << " at " << c.x << ", " << c.y;
    }
    EXPECT_EQ(keyAt({}, ValueRange(), t, l, top, 296.0f, 501.0f), nullptr);
}

TEST(TimelineLayout, ALaneDrawsItsKeysFiniteValuesInside) {
    const struct Case {
        std::vector<SyncKey> keys;
        float low, high;
    } cases[] = {
        {{}, 0.0f, 1.0f},
        {{{0, 3.0f, 0}}, 2.0f, 4.0f},
        {{{0, 3.0f, 0}, {4, 3.0f, 0}}, 2.0f, 4.0f},
        {{{0, -2.0f, 0}, {4, INFINITY, 0}, {8, 5.0f, 0}}, -2.0f, 5.0f},
        // A first key the text gives as NaN or infinite bits leaves the range to the others.
        {{{0, NAN, 0}, {4, 2.0f, 0}, {8, 5.0f, 0}}, 2.0f, 5.0f},
        {{{0, -INFINITY, 0}, {4, 2.0f, 0}}, 1.0f, 3.0f},
        {{{0, NAN, 0}}, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        const ValueRange r = rangeOf(c.keys);
        EXPECT_EQ(r.low, c.low) << c.keys.size();
        EXPECT_EQ(r.high, c.high) << c.keys.size();
    }
    const ValueRange r{0.0f, 2.0f};
    EXPECT_EQ(yOf(9.0f, r, 100.0f), 100.0f + kKeyRadius) << "above the range: the top";
    EXPECT_EQ(yOf(-9.0f, r, 100.0f), 100.0f + kLaneHeight - kKeyRadius) << "below: the bottom";
    EXPECT_EQ(yOf(1.0f, r, 100.0f), 100.0f + kLaneHeight * 0.5f);
}

}  // namespace
