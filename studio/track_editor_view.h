// The track editor's panel, drawn through the GUI layer over the lower part
// of the studio's window: a ruler in bars and beats with the loop and the
// playhead, the music's waveform, one lane per track with its keys, its curve
// (the tracks' own evaluation, per pixel column in view) and its value at the
// playhead. Mouse gestures and the panel's own fields become TrackEditor
// commands; the studio passes the keys it reads on as calls.
#pragma once

#include "studio/timeline.h"
#include "studio/track_editor.h"
#include "studio/transport.h"
#include "studio/waveform.h"

#include <string>

struct EditorFrame {
    double row = 0.0;          // the playhead
    bool playing = false;
    double songRows = 0.0;
    float rowsPerSecond = 1.0f;
    Transport transport;       // the loop region
    float panelTop = 0.0f;     // the panel fills the window from here down
    float windowWidth = 0.0f;
    float windowHeight = 0.0f;
};

// What the panel asks of the studio after a frame.
struct EditorRequests {
    bool seek = false;         // the ruler was clicked or dragged
    double seekRow = 0.0;
    const char* edited = nullptr;  // the gesture that changed the document, if one did
};

enum class SnapUnit { Row, Beat, Bar };
int snapUnitRows(SnapUnit unit);

class TrackEditorView {
public:
    explicit TrackEditorView(TrackEditor& editor) : editor_(editor) {}

    bool visible = true;
    bool showWaveform = true;
    SnapUnit snap = SnapUnit::Row;

    void setWaveform(WaveformPeaks peaks) { waveform_ = std::move(peaks); }

    // ImGui calls; between the GUI layer's beginFrame() and render().
    EditorRequests draw(const EditorFrame& frame);

    // A text field of the panel has the keyboard: keys go to it, not to the
    // studio, and Escape closes it instead of quitting.
    bool fieldOpen() const { return valueFieldOpen_ || filterActive(); }
    bool valueFieldOpen() const { return valueFieldOpen_; }
    bool filterActive() const { return focusFilter_ || filterOpening_ || filterFocused_; }

    // From the studio's keys. The value field: `=` opens it for the primary
    // selected key; Enter gives the typed value to every selected key (true
    // when keys changed), or leaves the field open with the reason; Escape
    // closes it with nothing changed.
    void openValueField();
    bool commitValueField();
    void closeValueField();
    void focusFilter() { focusFilter_ = true; }
    // Enter in the filter: the first lane shown is selected and the keys go
    // back to the studio.
    void leaveFilter();
    void zoom(double factor, double aroundRow);

    const Timeline& timeline() const { return timeline_; }
    const std::string& message() const { return message_; }

private:
    void drawToolbar();
    void drawTimeline(const EditorFrame& frame, EditorRequests& requests);
    void handleMouse(const EditorFrame& frame, EditorRequests& requests);

    TrackEditor& editor_;
    WaveformPeaks waveform_;
    Timeline timeline_;
    bool timelineSet_ = false;
    float laneScroll_ = 0.0f;
    int lastSelectedLane_ = -1;
    double songRows_ = 1.0;

    // The value field.
    bool valueFieldOpen_ = false;
    bool focusValueField_ = false;
    bool valueFocusRequested_ = false;
    char valueText_[64] = {};
    // The lane filter.
    bool focusFilter_ = false;
    bool filterOpening_ = false;
    bool filterFocused_ = false;
    bool leaveFilter_ = false;
    char filterText_[128] = {};

    // A mouse gesture in the lanes.
    enum class Drag { None, Pending, Keys, Box, Ruler };
    Drag drag_ = Drag::None;
    float pressX_ = 0.0f;
    float pressY_ = 0.0f;
    int pressLane_ = -1;
    double pressRow_ = 0.0;
    double valuePerPixel_ = 0.0;
    int32_t dragRows_ = 0;
    float dragValue_ = 0.0f;

    // Geometry of the last frame, for hit tests.
    float lanesLeft_ = 0.0f;
    float lanesTop_ = 0.0f;
    float rulerTop_ = 0.0f;
    float rulerBottom_ = 0.0f;
    float lanesBottom_ = 0.0f;

    std::string message_;
};
