/*
 * Draws the track editor panel anew each frame and turns the mouse into commands for TrackEditor.
 * Each frame lays out the timeline, reads the mouse, and then paints ruler, music strip, lanes and
 * playhead from the state just updated. A gesture lives in `drag_` and the press values across
 * frames; dragged keys are only previewed, and the document changes when the button is released.
 * The value field and the filter field exclude each other, so typed text reaches one of them.
 * Seeks and finished drags go back to the caller through EditorRequests.
 */
#include "studio/track_editor_view.h"

#include "studio/lane_name.h"
#include "studio/strip_colour.h"
#include "sync/track_text.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr float kToolbarHeight = 26.0f;
// The value at the playhead, right of the name.
constexpr float kValueWidth = 62.0f;
// How far, in pixels on either axis, the mouse must travel from the press before a click counts as
// a drag. Used for keys and for the selection box.
constexpr float kDragStart = 3.0f;
// Curves are sampled every this many pixels.
constexpr float kCurveStep = 2.0f;

const ImU32 kPanelBg = IM_COL32(18, 18, 22, 235);
// Lanes take these two in turn by the lowest bit of their index.
const ImU32 kLaneBg[2] = {IM_COL32(26, 26, 32, 255), IM_COL32(31, 31, 38, 255)};
const ImU32 kSelectedLaneBg = IM_COL32(44, 52, 72, 255);
const ImU32 kRowLine = IM_COL32(255, 255, 255, 14);
const ImU32 kBeatLine = IM_COL32(255, 255, 255, 30);
const ImU32 kBarLine = IM_COL32(255, 255, 255, 60);
const ImU32 kCurve = IM_COL32(110, 190, 255, 220);
const ImU32 kKey = IM_COL32(235, 235, 235, 255);
const ImU32 kSelectedKey = IM_COL32(255, 190, 60, 255);
const ImU32 kPlayhead = IM_COL32(255, 70, 60, 255);
const ImU32 kLoop = IM_COL32(90, 200, 120, 70);
const ImU32 kStripBg = IM_COL32(12, 12, 16, 255);
const ImU32 kStripAxis = IM_COL32(255, 255, 255, 22);
const ImU32 kOnsetTick = IM_COL32(255, 255, 255, 150);
constexpr float kOnsetTickHeight = 6.0f;
const ImU32 kSplitter = IM_COL32(44, 44, 54, 255);
const ImU32 kSplitterHot = IM_COL32(90, 90, 110, 255);
// The peak of a column is drawn this much darker than its RMS core.
constexpr float kPeakShade = 0.5f;
const ImU32 kText = IM_COL32(220, 220, 220, 255);
const ImU32 kDimText = IM_COL32(150, 150, 150, 255);
const ImU32 kBox = IM_COL32(255, 190, 60, 60);

// Indexed by a key's interpolation number, so the order must follow the numbers 0 to 3;
// drawToolbar checks the range first.
const char* const kInterpolationNames[] = {"step", "linear", "smooth", "ramp"};

}  // namespace

int snapUnitRows(SnapUnit unit, const Tempo& tempo) {
    switch (unit) {
    case SnapUnit::Beat: return tempo.rowsPerBeat;
    case SnapUnit::Bar: return tempo.rowsPerBar();
    default: return 1;
    }
}

void TrackEditorView::openValueField() {
    const KeyPlace* key = editor_.primary();
    if (!key) {
        message_ = "select a key first";
        return;
    }
    // The field opens with the key's present value in the text form of the track file. If the key
    // isn't found, the field isn't started.
    for (const SyncKey& k : editor_.document().keysOf(key->track)) {
        if (k.row == key->row) value_.start(formatTrackValue(k.value), true);
    }
    // Closing the other field keeps typeText() and backspace() from feeding both.
    filter_.open = false;
    message_.clear();
}

bool TrackEditorView::commitValueField() {
    float value = 0.0f;
    std::string why;
    if (!readTypedValue(value_.text, value, why)) {
        message_ = why;  // the field stays open for another try
        return false;
    }
    // Closed before the edit, so the field goes away even when setSelectedValue() returns false
    // because the keys already have this value. With `message_` empty, the toolbar shows the
    // editor's own message if there is one.
    value_.open = false;
    message_.clear();
    return editor_.setSelectedValue(value);
}

void TrackEditorView::focusFilter() {
    // Starts from the filter in force, so it can be extended instead of typed again.
    filter_.start(editor_.filter(), true);
    value_.open = false;
}

void TrackEditorView::leaveFilter() {
    filter_.open = false;
    // The filter itself stays applied; only the typing ends, and the first lane that matched
    // becomes the selected one. With no match the call does nothing.
    editor_.selectLane(0);
}

void TrackEditorView::closeField() {
    // A value being typed is dropped, while a filter stays, since each character was applied as it
    // came.
    value_.open = false;
    filter_.open = false;
    message_.clear();
}

void TrackEditorView::typeText(const std::string& characters) {
    if (value_.open) value_.type(characters);
    if (filter_.open) {
        filter_.type(characters);
        // The filter acts with every character, unlike the value, which waits for
        // commitValueField().
        editor_.setFilter(filter_.text);
    }
}

void TrackEditorView::backspace() {
    if (value_.open) value_.backspace();
    if (filter_.open) {
        filter_.backspace();
        editor_.setFilter(filter_.text);
    }
}

void TrackEditorView::zoom(double factor, double aroundRow) {
    timeline_ = zoomAround(timeline_, aroundRow, factor, songRows_);
}

EditorRequests TrackEditorView::draw(const EditorFrame& frame) {
    EditorRequests requests;
    // At least one row, so the zoom and clamp arithmetic never gets a song of length zero. Set
    // before the visibility test because zoom() uses it as well.
    songRows_ = std::max(frame.songRows, 1.0);
    if (!visible) return requests;

    const float height = std::max(frame.windowHeight - frame.panelTop, 80.0f);
    ImGui::SetNextWindowPos(ImVec2(0.0f, frame.panelTop), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(frame.windowWidth, height), ImGuiCond_Always);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, kPanelBg);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6.0f, 4.0f));
    // Scrolling by wheel is switched off for the window because handleMouse() uses the wheel for
    // zoom, time and lanes.
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollWithMouse |
                                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav;
    const bool open = ImGui::Begin("track editor", nullptr, flags);
    // The style is meant for the window itself, so it is popped as soon as Begin() has used it, in
    // reverse order of the pushes.
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
    if (open) {
        drawToolbar();
        drawTimeline(frame, requests);
    }
    // ImGui wants End() after every Begin(), also when Begin() returned false.
    ImGui::End();
    return requests;
}

// A field's text with a caret while it has the keys; `hint` when empty.
void drawField(const char* id, const LineField& field, const std::string& shown, const char* hint, float width) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float height = ImGui::GetFrameHeight();
    // Reserves the space and becomes the last item, which lets the caller ask IsItemClicked()
    // right after the call. The drawing below goes straight to the draw list and adds no item.
    ImGui::InvisibleButton(id, ImVec2(width, height));
    const ImGuiStyle& style = ImGui::GetStyle();
    draw->AddRectFilled(at, ImVec2(at.x + width, at.y + height),
                        ImGui::GetColorU32(field.open ? ImGuiCol_FrameBgActive : ImGuiCol_FrameBg));
    const ImVec2 textAt(at.x + style.FramePadding.x, at.y + style.FramePadding.y);
    // Text longer than the field is cut at its edge instead of running into the next control.
    draw->PushClipRect(at, ImVec2(at.x + width, at.y + height), true);
    if (shown.empty() && !field.open) {
        draw->AddText(textAt, kDimText, hint);
    } else {
        // The text is marked like a selection while the next typed character would replace all of
        // it.
        if (field.open && field.replaceOnType) {
            const ImVec2 size = ImGui::CalcTextSize(shown.c_str());
            draw->AddRectFilled(textAt, ImVec2(textAt.x + size.x, textAt.y + size.y), IM_COL32(66, 110, 180, 255));
        }
        draw->AddText(textAt, kText, shown.c_str());
        if (field.open) {
            // The caret always stands after the last character, placed by measuring the text.
            const float x = textAt.x + ImGui::CalcTextSize(shown.c_str()).x + 1.0f;
            draw->AddLine(ImVec2(x, textAt.y), ImVec2(x, textAt.y + ImGui::GetFontSize()), kText);
        }
    }
    draw->PopClipRect();
}

void TrackEditorView::drawToolbar() {
    // While open, the field shows its own text; closed, it shows the filter the editor is using.
    drawField("##filter", filter_, filter_.open ? filter_.text : editor_.filter(), "filter lanes (Ctrl+F)",
              kNameWidth - 12.0f);
    if (ImGui::IsItemClicked()) focusFilter();

    ImGui::SameLine();
    ImGui::SetNextItemWidth(70.0f);
    int unit = static_cast<int>(snap);
    // The combo works on an index that is cast back to SnapUnit, so the list must stay in the
    // order of that enum.
    if (ImGui::Combo("##snap", &unit, "row\0beat\0bar\0")) snap = static_cast<SnapUnit>(unit);
    ImGui::SameLine();
    ImGui::Checkbox("wave", &showWaveform);

    ImGui::SameLine();
    const KeyPlace* key = editor_.primary();
    if (value_.open && key) {
        ImGui::Text("%s @ %d =", key->track.c_str(), key->row);
        ImGui::SameLine();
        drawField("##value", value_, value_.text, "", 110.0f);
    } else {
        // Reached also when the field was open but the selection has become empty; with no key to
        // edit, the field closes.
        value_.open = false;
        if (key) {
            for (const SyncKey& k : editor_.document().keysOf(key->track)) {
                if (k.row != key->row) continue;
                const char* interpolation =
                    k.interpolation >= 0 && k.interpolation < 4 ? kInterpolationNames[k.interpolation] : "?";
                ImGui::TextColored(ImVec4(0.6f, 0.6f, 0.6f, 1.0f), "%s @ %d: %s %s  (%zu selected)", key->track.c_str(),
                                   key->row, formatTrackValue(k.value).c_str(), interpolation,
                                   editor_.selection().size());
            }
        } else {
            ImGui::TextColored(ImVec4(0.6f, 0.6f, 0.6f, 1.0f), "%s",
                               editor_.selectedTrack().empty() ? "no lane selected" : editor_.selectedTrack().c_str());
        }
    }
    // The view's own message wins over the editor's, so a bad number typed just now hides the
    // reason left by an earlier command.
    const std::string& why = message_.empty() ? editor_.message() : message_;
    if (!why.empty()) {
        ImGui::SameLine();
        ImGui::TextColored(ImVec4(1.0f, 0.5f, 0.4f, 1.0f), "%s", why.c_str());
    }
}

void TrackEditorView::drawTimeline(const EditorFrame& frame, EditorRequests& requests) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    layout_ = layoutTimeline(origin.x, origin.y, avail.x, avail.y, stripShown(), stripHeight_);
    // Takes back the height the layout settled on, so a later splitter drag starts from what is on
    // screen. With the strip hidden, the old height is kept for its return.
    if (layout_.strip) stripHeight_ = layout_.stripHeight;

    // The time axis: the whole song at first, the playhead in view while playing.
    timeline_.width = layout_.right - layout_.lanesLeft;
    // Runs once, on the first frame with a known width. The playhead is put a tenth of the way in:
    // 800 pixels at 4 per row show 200 rows, so the left edge is 20 rows before it.
    if (!timelineSet_) {
        timeline_.pixelsPerRow = std::max(wholeSongPixelsPerRow(timeline_.width, songRows_), 4.0);
        timeline_.leftRow = frame.row - timeline_.width / timeline_.pixelsPerRow * 0.1;
        timelineSet_ = true;
    }
    // Repeated every frame because the panel's width and the song's length can change between
    // frames.
    timeline_ = clampTimeline(timeline_, songRows_);
    // Not while the ruler is dragged: the axis would slide under the mouse, and the row it points
    // at would change by itself.
    if (frame.playing && drag_ != Drag::Ruler) timeline_ = followPlayhead(timeline_, frame.row, songRows_);

    // Input first, so the picture shows this frame's gesture.
    ImGui::InvisibleButton("##timeline", ImVec2(layout_.right - layout_.left, layout_.lanesBottom - origin.y));
    // Must come straight after the button, since handleMouse() asks ImGui about the last item.
    handleMouse(frame, requests);
    // Taken after the mouse was handled, so a press in this very frame already counts as a drag
    // and hides the name tooltips.
    const bool timelineHovered = ImGui::IsItemHovered() && drag_ == Drag::None;

    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->PushClipRect(ImVec2(layout_.left, layout_.rulerTop), ImVec2(layout_.right, layout_.lanesBottom), true);
    drawRuler(frame);
    if (layout_.strip) drawStrip(frame);
    drawLanes(frame, timelineHovered);
    if (drag_ == Drag::Box) {
        const ImVec2 mouse = ImGui::GetIO().MousePos;
        draw->AddRectFilled(ImVec2(std::min(pressX_, mouse.x), std::min(pressY_, mouse.y)),
                            ImVec2(std::max(pressX_, mouse.x), std::max(pressY_, mouse.y)), kBox);
    }
    const float playX = xOf(frame.row);
    // Outside this range the line would cross the name column or lie beyond the panel.
    if (playX >= layout_.lanesLeft && playX <= layout_.right) {
        draw->AddLine(ImVec2(playX, layout_.rulerTop), ImVec2(playX, layout_.lanesBottom), kPlayhead, 1.5f);
    }
    draw->PopClipRect();
}

// Timeline positions count from the left edge of the lanes; handleMouse() takes the same offset
// off to get from a pixel back to a row.
float TrackEditorView::xOf(double row) const { return layout_.lanesLeft + static_cast<float>(timeline_.xOf(row)); }

// The ruler: the loop, grid ticks (their lines run down through the lanes),
// labels and where the playhead is.
void TrackEditorView::drawRuler(const EditorFrame& frame) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const TimelineLayout& l = layout_;
    draw->AddRectFilled(ImVec2(l.left, l.rulerTop), ImVec2(l.right, l.rulerBottom), IM_COL32(36, 36, 44, 255));
    if (frame.transport.looping) {
        // Both ends are cut to the lane area, so a loop that begins before the view doesn't paint
        // over the name column.
        draw->AddRectFilled(ImVec2(std::max(xOf(frame.transport.loopStart), l.lanesLeft), l.rulerTop),
                            ImVec2(std::min(xOf(frame.transport.loopEnd), l.right), l.rulerBottom), kLoop);
    }
    const double rightRow = timeline_.rightRow();
    const int minor = gridRows(timeline_.pixelsPerRow, 6.0, tempo_);
    // Labels need more room than lines and get a step of their own; a line carries a label where
    // its row is a multiple of this step as well.
    const int labelStep = gridRows(timeline_.pixelsPerRow, 56.0, tempo_);
    // The first multiple of `minor` at or before the left edge, never below 0. From row 37 with a
    // step of 8, floor(37 / 8) * 8 gives 32; a line left of the lanes is then skipped in the loop.
    const long firstLine = static_cast<long>(std::floor(std::max(timeline_.leftRow, 0.0) / minor)) * minor;
    for (long row = firstLine; row <= rightRow; row += minor) {
        const float x = xOf(static_cast<double>(row));
        if (x < l.lanesLeft) continue;
        const GridLine line = gridLineAt(row, tempo_);
        const ImU32 colour = line == GridLine::Bar ? kBarLine : line == GridLine::Beat ? kBeatLine : kRowLine;
        draw->AddLine(ImVec2(x, l.rulerBottom - 5.0f), ImVec2(x, l.lanesBottom), colour);
        if (row % labelStep == 0) {
            draw->AddLine(ImVec2(x, l.rulerTop), ImVec2(x, l.rulerBottom), kBarLine);
            draw->AddText(ImVec2(x + 3.0f, l.rulerTop + 3.0f), kDimText,
                          rulerLabel(static_cast<int>(row), tempo_).c_str());
        }
    }
    char position[64];
    const BarBeat at = barBeatAt(frame.row, tempo_);
    std::snprintf(position, sizeof position, "row %.1f  %d.%d", frame.row, at.bar, at.beat);
    draw->AddText(ImVec2(l.left + 4.0f, l.rulerTop + 3.0f), kText, position);
}

// The music: per column its peaks, dark, and its RMS inside them, bright,
// coloured by its bands; ticks where hits start; the splitter under it.
void TrackEditorView::drawStrip(const EditorFrame& frame) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const TimelineLayout& l = layout_;
    const float waveBottom = l.splitterTop;
    const float mid = std::floor((l.rulerBottom + waveBottom) * 0.5f);
    // This frame's geometry: a drag handled above shows from the next.
    const float half = (waveBottom - l.rulerBottom) * 0.5f - 2.0f;
    draw->AddRectFilled(ImVec2(l.left, l.rulerBottom), ImVec2(l.right, waveBottom), kStripBg);
    draw->AddLine(ImVec2(l.lanesLeft, mid + 0.5f), ImVec2(l.right, mid + 0.5f), kStripAxis);
    // The waveform is measured in seconds, the axis in rows. The lower bound keeps a rate of zero
    // from dividing by zero.
    const double secondsPerRow = 1.0 / std::max(frame.rowsPerSecond, 1e-6f);
    for (float x = l.lanesLeft; x < l.right; x += 1.0f) {
        // Each pixel column covers the time between its own edge and the next one's, so no part of
        // the music falls between columns. At 4 pixels per row and 8 rows per second, column 4
        // spans rows 1 to 1.25, or 0.125 to 0.15625 seconds.
        const double rowA = timeline_.rowAt(x - l.lanesLeft);
        const double rowB = timeline_.rowAt(x + 1.0f - l.lanesLeft);
        const ColumnPeak peak = peakBetween(waveform_, rowA * secondsPerRow, rowB * secondsPerRow);
        if (peak.empty) continue;
        const StripColour c = columnColour(peak);
        const ImVec4 core(c.r, c.g, c.b, 1.0f);
        const ImVec4 edge(c.r * kPeakShade, c.g * kPeakShade, c.b * kPeakShade, 1.0f);
        // Screen y grows downwards, so `high` is subtracted. Limiting it to 0 and above, and `low`
        // to 0 and below, makes the bar always touch the middle line; the extra pixel below leaves
        // a thin line for silence.
        const float top = mid - std::max(peak.high, 0.0f) * half;
        const float bottom = mid - std::min(peak.low, 0.0f) * half + 1.0f;
        draw->AddRectFilled(ImVec2(x, top), ImVec2(x + 1.0f, bottom), ImGui::ColorConvertFloat4ToU32(edge));
        // Drawn second, over the peak bar, so the bright core lies on the dark one.
        const float reach = peak.rms * half;
        draw->AddRectFilled(ImVec2(x, mid - reach), ImVec2(x + 1.0f, mid + reach + 1.0f),
                            ImGui::ColorConvertFloat4ToU32(core));
    }
    // Where hits start: a tick at the strip's foot.
    const double fromSeconds = timeline_.leftRow * secondsPerRow;
    const double toSeconds = timeline_.rightRow() * secondsPerRow;
    const std::vector<double>& onsets = waveform_.onsets;
    // The binary search needs the onsets in rising order; together with the stop at the right edge
    // it visits only those in view.
    for (auto it = std::lower_bound(onsets.begin(), onsets.end(), fromSeconds); it != onsets.end() && *it <= toSeconds;
         ++it) {
        const float x = std::floor(xOf(*it / secondsPerRow));
        draw->AddRectFilled(ImVec2(x, waveBottom - kOnsetTickHeight), ImVec2(x + 1.0f, waveBottom), kOnsetTick);
    }
    draw->AddText(ImVec2(l.left + 4.0f, l.rulerBottom + 4.0f), kDimText, "music");
    // Stays lit during a drag even when the mouse gets ahead of the splitter. The hover test still
    // refers to the timeline's button, as drawing adds no items.
    const bool hot = drag_ == Drag::Strip || (ImGui::IsItemHovered() && onSplitter(l, ImGui::GetIO().MousePos.y));
    if (hot) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
    draw->AddRectFilled(ImVec2(l.left, l.splitterTop), ImVec2(l.right, l.lanesTop), hot ? kSplitterHot : kSplitter);
}

// The lanes in view: name, value at the playhead, curve and keys.
void TrackEditorView::drawLanes(const EditorFrame& frame, bool timelineHovered) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const TimelineLayout& l = layout_;
    nameTooltip_.clear();
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const std::vector<std::string>& lanes = editor_.lanes();
    const float lanesHeight = l.lanesBottom - l.lanesTop;
    const float contentHeight = static_cast<float>(lanes.size()) * kLaneHeight;
    // The wheel moves the scroll without limits and a filter can shorten the list, so the range is
    // enforced here. When all lanes fit, the upper limit is 0.
    laneScroll_ = std::clamp(laneScroll_, 0.0f, std::max(0.0f, contentHeight - lanesHeight));
    // Keep the selected lane in view.
    const int selected = editor_.selectedLane();
    // Only when the selected index changes, otherwise the wheel could never scroll the selected
    // lane out of view.
    if (selected >= 0 && selected != lastSelectedLane_) {
        const float top = selected * kLaneHeight;
        if (top < laneScroll_) laneScroll_ = top;
        if (top + kLaneHeight > laneScroll_ + lanesHeight) laneScroll_ = top + kLaneHeight - lanesHeight;
    }
    lastSelectedLane_ = selected;

    const double leftRow = timeline_.leftRow;
    const double rightRow = timeline_.rightRow();
    draw->PushClipRect(ImVec2(l.left, l.lanesTop), ImVec2(l.right, l.lanesBottom), true);
    // Only lanes that touch the view are drawn. Scrolled by two and a half lane heights, the first
    // one is lane 2, half hidden under the clip edge.
    const int firstLane = static_cast<int>(laneScroll_ / kLaneHeight);
    const int lastLane =
        std::min(static_cast<int>(lanes.size()) - 1, static_cast<int>((laneScroll_ + lanesHeight) / kLaneHeight));
    // One buffer reused for each lane. At one point every 2 pixels it covers 8192 pixels of width;
    // the loop below stops when it is full.
    ImVec2 curve[4096];
    for (int lane = std::max(firstLane, 0); lane <= lastLane; ++lane) {
        const float top = laneTop(l, laneScroll_, lane);
        const float bottom = top + kLaneHeight;
        const std::string& name = lanes[lane];
        const std::vector<SyncKey>& keys = editor_.document().keysOf(name);
        draw->AddRectFilled(ImVec2(l.left, top), ImVec2(l.right, bottom),
                            lane == selected ? kSelectedLaneBg : kLaneBg[lane & 1]);

        // Name and the value at the playhead.
        char value[32];
        std::snprintf(value, sizeof value, "%.3f", valueAtRow(keys, frame.row));
        // A long name loses the middle of its program's part, marked; the
        // whole name shows on hover.
        const float room = kNameWidth - kValueWidth - 8.0f;
        // Fitting a name measures text, so the result is kept per lane index. The list only grows,
        // and an entry is fitted again when a different name turns up at its index, as after a
        // filter change.
        if (fittedNames_.size() < lanes.size()) fittedNames_.resize(lanes.size());
        FittedName& fitted = fittedNames_[lane];
        if (fitted.name != name) {
            fitted.name = name;
            fitted.shown =
                fitLaneName(name, room, [](const std::string& text) { return ImGui::CalcTextSize(text.c_str()).x; });
        }
        const std::string& shown = fitted.shown;
        draw->AddText(ImVec2(l.left + 4.0f, top + 4.0f), keys.empty() ? kDimText : kText, shown.c_str());
        // Offered only for a shortened name. The upper bound on y uses the top of the lanes area,
        // because a lane scrolled halfway out reaches up behind the ruler or the strip.
        if (shown != name && timelineHovered && mouse.x >= l.left && mouse.x < l.left + 4.0f + room &&
            mouse.y >= std::max(top, l.lanesTop) && mouse.y < bottom) {
            nameTooltip_ = name;
            ImGui::SetTooltip("%s", name.c_str());
        }
        draw->AddText(ImVec2(l.lanesLeft - kValueWidth, top + 4.0f), kDimText, value);
        // A lane without keys still shows its name and value, but has no curve and no range to
        // scale one.
        if (keys.empty()) continue;

        const ValueRange range = rangeOf(keys);
        // The curve, from the one evaluation, per sampled pixel column.
        int points = 0;
        for (float x = 0.0f; x <= timeline_.width && points < 4096; x += kCurveStep) {
            // The same evaluation that insertAtPlayhead() uses, so a key inserted on a row starts
            // on the drawn curve.
            const float v = static_cast<float>(valueAtRow(keys, timeline_.rowAt(x)));
            curve[points++] = ImVec2(l.lanesLeft + x, yOf(v, range, top));
        }
        draw->AddPolyline(curve, points, kCurve, 0, 1.0f);

        // Keys in view, at most one mark per pixel column.
        auto first = std::lower_bound(keys.begin(), keys.end(), leftRow - 1.0,
                                      [](const SyncKey& k, double r) { return k.row < r; });
        int lastColumn = -1;
        for (auto it = first; it != keys.end() && it->row <= rightRow + 1.0; ++it) {
            const bool isSelected = editor_.isSelected(name, it->row);
            float x = xOf(it->row);
            float y = yOf(it->value, range, top);
            // A preview only: the marks are shifted while the document, and so the curve, stays as
            // it was until the button is released.
            if (isSelected && drag_ == Drag::Keys) {
                x = xOf(static_cast<double>(it->row) + dragRows_);
                y = yOf(it->value + dragValue_, range, top);
            }
            const int column = static_cast<int>(x);
            // When zoomed far out, many keys share a column and one mark is enough. Selected keys
            // are exempt, so a selection never disappears behind an unselected neighbour.
            if (column == lastColumn && !isSelected) continue;
            lastColumn = column;
            const ImU32 colour = isSelected ? kSelectedKey : kKey;
            draw->AddQuadFilled(ImVec2(x, y - kKeyRadius), ImVec2(x + kKeyRadius, y), ImVec2(x, y + kKeyRadius),
                                ImVec2(x - kKeyRadius, y), colour);
        }
    }
    draw->PopClipRect();
}

void TrackEditorView::handleMouse(const EditorFrame& frame, EditorRequests& requests) {
    ImGuiIO& io = ImGui::GetIO();
    const ImVec2 mouse = io.MousePos;
    const bool hovered = ImGui::IsItemHovered();
    const std::vector<std::string>& lanes = editor_.lanes();
    auto rowAtX = [&](float x) { return timeline_.rowAt(x - layout_.lanesLeft); };

    if (hovered && io.MouseWheel != 0.0f) {
        if (io.KeyCtrl) {
            // Over the lanes the row under the mouse stays in place; over the names there is no
            // such row, so the zoom centres on the playhead.
            const double anchor = mouse.x >= layout_.lanesLeft ? rowAtX(mouse.x) : frame.row;
            // A factor per wheel notch: one up gives 1.25, two give 1.5625, one down gives 0.8,
            // which undoes one up exactly.
            timeline_ = zoomAround(timeline_, anchor, std::pow(1.25, io.MouseWheel), songRows_);
        } else if (io.KeyShift) {
            // The step is 60 pixels whatever the zoom, which is 15 rows at 4 pixels per row.
            timeline_.leftRow -= io.MouseWheel * 60.0 / timeline_.pixelsPerRow;
            timeline_ = clampTimeline(timeline_, songRows_);
        } else {
            // Three lanes per notch; drawLanes() brings the result back into range in the same
            // frame.
            laneScroll_ -= io.MouseWheel * kLaneHeight * 3.0f;
        }
    }

    bool rulerPressed = false;
    if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
        // Where the button went down, not where the mouse is by the frame.
        const ImVec2 press = pressSeen_ ? pressSeenAt_ : io.MousePos;
        // Shift is taken from the same moment as the position, so a key let go before the frame
        // still counts.
        pressShift_ = pressSeen_ ? pressSeenShift_ : io.KeyShift;
        pressX_ = press.x;
        pressY_ = press.y;
        dragRows_ = 0;
        dragValue_ = 0.0f;
        const TimelinePart part = timelinePartAt(layout_, press.x, press.y);
        if (part == TimelinePart::Ruler) {
            drag_ = Drag::Ruler;
            rulerPressed = true;
        } else if (part == TimelinePart::Splitter) {
            drag_ = Drag::Strip;
            // The drag adds the full mouse distance to this height each frame, so limits reached
            // on the way don't build up an error.
            pressStripHeight_ = stripHeight_;
        } else if (part == TimelinePart::Lanes) {
            const int lane = laneAt(layout_, laneScroll_, press.y);
            pressLane_ = lane;
            pressRow_ = rowAtX(press.x);
            // The default for a press in the lanes, also below the last one; hitting a key turns
            // it into Pending further down.
            drag_ = Drag::Box;
            if (lane >= 0 && lane < static_cast<int>(lanes.size())) {
                editor_.selectLane(lane);
                // A key under the mouse: the nearest within a few pixels.
                const std::vector<SyncKey>& keys = editor_.document().keysOf(lanes[lane]);
                const ValueRange range = rangeOf(keys);
                const float top = laneTop(layout_, laneScroll_, lane);
                const SyncKey* hit = keyAt(keys, range, timeline_, layout_, top, press.x, press.y);
                if (hit) {
                    // An unselected key replaces the selection, and with Ctrl any key is toggled.
                    // A selected key pressed without Ctrl must leave the others selected, or
                    // dragging a group would be impossible.
                    if (!editor_.isSelected(lanes[lane], hit->row) || io.KeyCtrl) {
                        editor_.selectKey(lanes[lane], hit->row, io.KeyCtrl);
                    } else {
                        editor_.makePrimary(lanes[lane], hit->row);  // a drag moves the whole selection
                    }
                    drag_ = Drag::Pending;
                    // The value range is spread over the lane's height less a key radius at both
                    // ends, so a dragged key follows the mouse. A range of 2 over 20 usable pixels
                    // gives 0.1 per pixel.
                    valuePerPixel_ = (range.high - range.low) / (kLaneHeight - 2.0f * kKeyRadius);
                    // The second press of a double click also counts as a click, so it has already
                    // selected the key that the field will edit. The drag is dropped so that a
                    // small movement doesn't shift the key.
                    if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
                        drag_ = Drag::None;
                        openValueField();
                    }
                }
            }
        }
    }

    // Cleared every frame, used or not, so a press that landed elsewhere can't lend its position
    // to a later click.
    pressSeen_ = false;

    if (drag_ == Drag::Ruler && io.MouseDown[0]) {
        // Snapped as the setting says, exact with Shift; a drag seeks each
        // time the row it points at changes.
        const float x = rulerPressed ? pressX_ : mouse.x;
        const bool exact = rulerPressed ? pressShift_ : io.KeyShift;
        const double row = rulerSeekRow(rowAtX(x), snapUnitRows(snap, tempo_), exact, songRows_);
        // A press always seeks, even to the row sought last time; while dragging, only a new row
        // does, which avoids a request on every frame.
        if (rulerPressed || row != rulerRow_) {
            requests.seek = true;
            requests.seekRow = row;
            rulerRow_ = row;
        }
    }
    if (drag_ == Drag::Strip && io.MouseDown[0]) {
        stripHeight_ = clampStripHeight(pressStripHeight_ + (mouse.y - pressY_), layout_.height());
    }
    // Until the threshold is passed, the press is just a click and the keys stay put. Once it has
    // become Drag::Keys, moving back inside the threshold doesn't return it to a click.
    if (drag_ == Drag::Pending && io.MouseDown[0] &&
        (std::fabs(mouse.x - pressX_) > kDragStart || std::fabs(mouse.y - pressY_) > kDragStart)) {
        drag_ = Drag::Keys;
    }
    if (drag_ == Drag::Keys) {
        int unit = snapUnitRows(snap, tempo_);
        if (io.KeyCtrl) unit = tempo_.rowsPerBeat;
        // Tested after Ctrl, so Alt decides when both are held.
        if (io.KeyAlt) unit = tempo_.rowsPerBar();
        // The distance from the press is snapped, not each key's row, so all selected keys move by
        // the same amount and keep their spacing. It is worked out from the press each frame,
        // never added up.
        dragRows_ = snapRow((mouse.x - pressX_) / timeline_.pixelsPerRow, unit);
        const float fine = io.KeyShift ? 0.1f : 1.0f;
        // Negated because y grows downwards while values grow upwards. With Shift the same
        // movement changes the value a tenth as much.
        dragValue_ = static_cast<float>(-(mouse.y - pressY_) * valuePerPixel_ * fine);
    }

    // Comes after the drag updates above, so the position at release still counts. A Pending press
    // ends here without an edit.
    if (!io.MouseDown[0] && drag_ != Drag::None) {
        if (drag_ == Drag::Keys) {
            // A drag that ended where it began makes moveSelection() return false, and no edit is
            // reported.
            if (editor_.moveSelection(dragRows_, dragValue_)) requests.edited = "drag";
        } else if (drag_ == Drag::Box) {
            const bool moved = std::fabs(mouse.x - pressX_) > kDragStart || std::fabs(mouse.y - pressY_) > kDragStart;
            if (moved) {
                // The press and release lanes are passed as they are, in either order and possibly
                // outside the list; selectBox() sorts and limits them.
                editor_.selectBox(pressLane_, laneAt(layout_, laneScroll_, mouse.y), pressRow_, rowAtX(mouse.x),
                                  io.KeyCtrl);
            } else if (!io.KeyCtrl) {
                // A plain click beside the keys clears the selection; with Ctrl it is kept, so a
                // missed toggle costs nothing.
                editor_.clearSelection();
            }
        }
        // Reset before the lanes are painted in this frame. Otherwise the moved keys, already on
        // their new rows, would be drawn shifted a second time.
        drag_ = Drag::None;
        dragRows_ = 0;
        dragValue_ = 0.0f;
    }
}
