// The track editor's panel, drawn through the GUI layer over the lower part
// of the studio's window: a ruler in bars and beats with the loop and the
// playhead, the music's strip (coloured by band, its height dragged by a
// splitter), one lane per track with its keys, its curve
// (the tracks' own evaluation, per pixel column in view) and its value at the
// playhead. Mouse gestures and the panel's own fields become TrackEditor
// commands; the studio passes the keys it reads on as calls.
#pragma once

#include "music/waveform_peaks.h"
#include "studio/line_field.h"
#include "studio/timeline.h"
#include "studio/timeline_layout.h"
#include "studio/track_editor.h"
#include "studio/transport.h"

#include <imgui.h>

#include <string>

struct EditorFrame {
    double row = 0.0;  // the playhead
    bool playing = false;
    double songRows = 0.0;
    float rowsPerSecond = 1.0f;
    Transport transport;    // the loop region
    float panelTop = 0.0f;  // the panel fills the window from here down
    float windowWidth = 0.0f;
    float windowHeight = 0.0f;
};

// What the panel asks of the studio after a frame.
struct EditorRequests {
    bool seek = false;  // the ruler was clicked, or dragged to another row
    double seekRow = 0.0;
    const char* edited = nullptr;  // the gesture that changed the document, if one did
};

enum class SnapUnit { Row, Beat, Bar };
int snapUnitRows(SnapUnit unit, const Tempo& tempo);

class TrackEditorView {
public:
    // Beats and bars (the grid, the ruler, snapping, Ctrl/Alt drags) count in
    // the production's tempo.
    TrackEditorView(TrackEditor& editor, const Tempo& tempo) : editor_(editor), tempo_(tempo) {}

    bool visible = true;
    bool showWaveform = true;
    SnapUnit snap = SnapUnit::Row;

    // The music strip; peaks without a rate (the music could not be read)
    // hide it.
    void setWaveform(WaveformPeaks peaks) { waveform_ = std::move(peaks); }
    bool stripShown() const { return showWaveform && waveform_.sampleRate > 0; }
    float stripHeight() const { return stripHeight_; }
    float splitterTop() const { return layout_.splitterTop; }  // in the last frame

    // ImGui calls; between the GUI layer's beginFrame() and render().
    EditorRequests draw(const EditorFrame& frame);

    // A text field of the panel has the keyboard: the studio hands it what
    // is typed (typeText, backspace), Enter and Escape, and nothing of it
    // reaches the transport or quits.
    bool fieldOpen() const { return value_.open || filter_.open; }
    bool valueFieldOpen() const { return value_.open; }
    void typeText(const std::string& characters);
    void backspace();
    // Escape: the field closes, nothing changes.
    void closeField();

    // The value field: `=` opens it for the primary selected key; Enter
    // gives the typed value to every selected key (true when keys changed),
    // or leaves the field open with the reason.
    void openValueField();
    bool commitValueField();
    // The lane filter: Ctrl+F opens it, typing narrows the lanes at once;
    // Enter selects the first lane shown and gives the keys back.
    void focusFilter();
    void leaveFilter();
    void zoom(double factor, double aroundRow);
    // Where the left button went down, and whether Shift was held then, from
    // the window's events: a slow frame must not move a click to where the
    // mouse went after it, nor lose a Shift let go within the same frame.
    void pressedAt(float x, float y, bool shift) {
        pressSeen_ = true;
        pressSeenAt_ = ImVec2(x, y);
        pressSeenShift_ = shift;
    }

    const Timeline& timeline() const { return timeline_; }
    const std::string& message() const { return message_; }
    // The whole name of a cut lane name under the mouse in the last frame,
    // shown as its tooltip; empty when there was none.
    const std::string& nameTooltip() const { return nameTooltip_; }

private:
    void drawToolbar();
    void drawTimeline(const EditorFrame& frame, EditorRequests& requests);
    void drawRuler(const EditorFrame& frame);
    void drawStrip(const EditorFrame& frame);
    void drawLanes(const EditorFrame& frame, bool timelineHovered);
    void handleMouse(const EditorFrame& frame, EditorRequests& requests);
    // A row's x on screen.
    float xOf(double row) const;

    TrackEditor& editor_;
    Tempo tempo_;
    WaveformPeaks waveform_;
    Timeline timeline_;
    bool timelineSet_ = false;
    float laneScroll_ = 0.0f;
    int lastSelectedLane_ = -1;
    double songRows_ = 1.0;

    LineField value_;
    LineField filter_;

    bool pressSeen_ = false;
    ImVec2 pressSeenAt_;
    bool pressSeenShift_ = false;
    bool pressShift_ = false;  // Shift at the press being handled

    // A mouse gesture in the lanes.
    enum class Drag { None, Pending, Keys, Box, Ruler, Strip };
    Drag drag_ = Drag::None;
    float pressX_ = 0.0f;
    float pressY_ = 0.0f;
    int pressLane_ = -1;
    double pressRow_ = 0.0;
    double valuePerPixel_ = 0.0;
    int32_t dragRows_ = 0;
    double rulerRow_ = 0.0;  // where the ruler gesture last seeked
    float dragValue_ = 0.0f;

    // Where the timeline stood in the last frame, for hit tests.
    TimelineLayout layout_;

    float stripHeight_ = kStripDefaultHeight;
    float pressStripHeight_ = 0.0f;

    std::string message_;
    std::string nameTooltip_;
    // Each lane's name as it fits its column, made again only when the lane's
    // name changes, so that drawing a frame builds no string.
    struct FittedName {
        std::string name;
        std::string shown;
    };
    std::vector<FittedName> fittedNames_;
};
