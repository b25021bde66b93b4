/*
 * Splits the timeline panel into ruler, music strip, splitter and lanes, and answers what a mouse
 * position is over. layoutTimeline() computes the edges once, and the hit tests and lane positions
 * read them from the TimelineLayout they are passed. Within a lane, rangeOf() gives the value
 * scale that yOf() draws with and keyAt() must be given too, so that marks and hits agree.
 */
#include "studio/timeline_layout.h"

#include <algorithm>
#include <cmath>

float clampStripHeight(float wanted, float timelineHeight) {
    const float room = timelineHeight - kRulerHeight - kSplitterHeight - 2.0f * kLaneHeight;
    // The outer max keeps the clamp's bounds in order when the panel is short. At a height of 200
    // the room is 131 pixels; at 60 it is negative, and the strip still gets its minimum of 24.
    const float highest = std::max(kStripMinHeight, std::min(kStripMaxHeight, room));
    if (!std::isfinite(wanted)) return std::clamp(kStripDefaultHeight, kStripMinHeight, highest);
    return std::clamp(wanted, kStripMinHeight, highest);
}

TimelineLayout layoutTimeline(float x, float y, float width, float height, bool strip, float wantedStripHeight) {
    TimelineLayout layout;
    layout.left = x;
    layout.right = x + std::max(width, kNameWidth + 40.0f);
    layout.lanesLeft = x + kNameWidth;
    layout.rulerTop = y;
    layout.rulerBottom = y + kRulerHeight;
    layout.lanesBottom = y + std::max(height, kRulerHeight + kLaneHeight);
    layout.strip = strip;
    // height() reads rulerTop and lanesBottom, so both must be set before this.
    layout.stripHeight = strip ? clampStripHeight(wantedStripHeight, layout.height()) : 0.0f;
    layout.splitterTop = layout.rulerBottom + layout.stripHeight;
    layout.lanesTop = layout.splitterTop + (strip ? kSplitterHeight : 0.0f);
    return layout;
}

bool onSplitter(const TimelineLayout& layout, float y) {
    return y >= layout.splitterTop - kSplitterReach && y < layout.lanesTop + kSplitterReach;
}

TimelinePart timelinePartAt(const TimelineLayout& layout, float x, float y) {
    if (y < layout.rulerBottom && x >= layout.lanesLeft) return TimelinePart::Ruler;
    // Tested before the lanes, so the splitter's reach takes the first two pixels of the top lane.
    // Without a strip onSplitter() would still match just under the ruler, hence the check of
    // layout.strip.
    if (layout.strip && onSplitter(layout, y)) return TimelinePart::Splitter;
    if (y >= layout.lanesTop) return TimelinePart::Lanes;
    return TimelinePart::None;
}

int laneAt(const TimelineLayout& layout, float scroll, float y) {
    // floor, not a bare cast: one pixel above the first lane must give -1, where truncation would
    // give 0.
    return static_cast<int>(std::floor((y - layout.lanesTop + scroll) / kLaneHeight));
}

float laneTop(const TimelineLayout& layout, float scroll, int lane) {
    return layout.lanesTop + lane * kLaneHeight - scroll;
}

ValueRange rangeOf(const std::vector<SyncKey>& keys) {
    // Seeded by the first finite value: a NaN or infinite first key would
    // make the whole lane's range, marks and hit tests NaN.
    bool any = false;
    float low = 0.0f;
    float high = 0.0f;
    for (const SyncKey& key : keys) {
        if (!std::isfinite(key.value)) continue;
        low = any ? std::min(low, key.value) : key.value;
        high = any ? std::max(high, key.value) : key.value;
        any = true;
    }
    if (!any) return {};
    // Keys all at 5 get the range 4 to 6 and are drawn mid-lane.
    if (!(high > low)) {
        low -= 1.0f;
        high += 1.0f;
    }
    return {low, high};
}

float yOf(float value, const ValueRange& range, float top) {
    const float inner = kLaneHeight - 2.0f * kKeyRadius;
    // The marks' centres have 14 of the lane's 22 pixels, so a mark at either extreme isn't cut
    // off.
    const float t = (value - range.low) / (range.high - range.low);
    return top + kKeyRadius + inner * (1.0f - std::clamp(t, 0.0f, 1.0f));
}

const SyncKey* keyAt(const std::vector<SyncKey>& keys, const ValueRange& range, const Timeline& timeline,
                     const TimelineLayout& layout, float top, float x, float y) {
    auto rowAtX = [&](float at) { return timeline.rowAt(at - layout.lanesLeft); };
    const SyncKey* hit = nullptr;
    float best = kKeyRadius + 3.0f;
    // Needs keys sorted by row. The search starts a row early to allow for rounding, and `best`
    // shrinks with each hit, which also ends the loop sooner; at equal distance the later key
    // wins.
    auto it = std::lower_bound(keys.begin(), keys.end(), rowAtX(x - best) - 1.0,
                               [](const SyncKey& k, double r) { return k.row < r; });
    for (; it != keys.end() && it->row <= rowAtX(x + best) + 1.0; ++it) {
        const float dx = std::fabs(layout.lanesLeft + static_cast<float>(timeline.xOf(it->row)) - x);
        const float dy = std::fabs(yOf(it->value, range, top) - y);
        if (dx <= best && dy <= kLaneHeight) {
            best = dx;
            hit = &*it;
        }
    }
    return hit;
}
