// Where the parts of the editor's timeline stand on screen, worked out once a
// frame: the ruler, the music strip with its splitter under it, and the
// lanes; and the hit tests that say which part, lane or key a mouse position
// is over. Pure arithmetic: the view draws and handles the mouse from it.
#pragma once

#include "studio/timeline.h"
#include "sync/sync_track.h"

#include <vector>

inline constexpr float kNameWidth = 250.0f;  // the lanes' names, left of the time axis
inline constexpr float kRulerHeight = 20.0f;
// The band under the music strip that drags its height; hits reach a little past it.
inline constexpr float kSplitterHeight = 5.0f;
inline constexpr float kSplitterReach = 2.0f;
inline constexpr float kLaneHeight = 22.0f;
inline constexpr float kKeyRadius = 4.0f;

// The music strip's height: what the author dragged it to, kept between a
// readable minimum and what leaves the ruler and two lanes in a timeline of
// `timelineHeight` pixels (never over a fixed maximum).
inline constexpr float kStripDefaultHeight = 72.0f;
inline constexpr float kStripMinHeight = 24.0f;
inline constexpr float kStripMaxHeight = 240.0f;
float clampStripHeight(float wanted, float timelineHeight);

struct TimelineLayout {
    float left = 0.0f;  // the panel's edges
    float right = 0.0f;
    float lanesLeft = 0.0f;  // where the time axis starts, right of the names
    float rulerTop = 0.0f;
    float rulerBottom = 0.0f;
    bool strip = false;        // the music strip is shown
    float stripHeight = 0.0f;  // kept within its limits; 0 without the strip
    float splitterTop = 0.0f;  // the strip's foot
    float lanesTop = 0.0f;
    float lanesBottom = 0.0f;

    float height() const { return lanesBottom - rulerTop; }
};

// The layout in the space the panel leaves (its top-left corner, width and
// height), with the strip at the height the author wants when it is shown.
TimelineLayout layoutTimeline(float x, float y, float width, float height, bool strip, float wantedStripHeight);

enum class TimelinePart {
    None,      // the names' corner of the ruler, or the strip's body
    Ruler,     // seeks
    Splitter,  // drags the strip's height
    Lanes,
};

// What a press at (x, y), inside the timeline, goes to.
TimelinePart timelinePartAt(const TimelineLayout& layout, float x, float y);
// On the splitter, or within reach of it (the strip shown or not).
bool onSplitter(const TimelineLayout& layout, float y);

// The lane at `y` with the lanes scrolled by `scroll` pixels: its index,
// which may be outside the lanes there are (negative above the first).
int laneAt(const TimelineLayout& layout, float scroll, float y);
// The top of lane `lane` on screen.
float laneTop(const TimelineLayout& layout, float scroll, int lane);

// The value range a lane draws: its keys' finite values, a little apart
// when they are all one.
struct ValueRange {
    float low = 0.0f;
    float high = 1.0f;
};
ValueRange rangeOf(const std::vector<SyncKey>& keys);
// The height of a value in a lane whose top is `top`, clamped inside it.
float yOf(float value, const ValueRange& range, float top);

// The key a press at (x, y) picks in a lane whose top is `top`: the nearest
// across within a few pixels of the key's mark (the lane's keys drawn in
// `range`); none when there is none near.
const SyncKey* keyAt(const std::vector<SyncKey>& keys, const ValueRange& range, const Timeline& timeline,
                     const TimelineLayout& layout, float top, float x, float y);
