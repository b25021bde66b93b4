// The track editor's decisions, apart from drawing: which lanes there are and
// in what order, which keys are selected, and every editing command turned
// into document edits (one undo step each). Pure: no GL, no GUI, no files.
#pragma once

#include "studio/track_document.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

// A key as the editor names it: its track and its row.
struct KeyPlace {
    std::string track;
    int32_t row = 0;
    bool operator<(const KeyPlace& o) const { return track != o.track ? track < o.track : row < o.row; }
    bool operator==(const KeyPlace& o) const { return track == o.track && row == o.row; }
};

// The program a track belongs to: the part before ':' ("Composite:rFlash" is
// "Composite"); a name without one is its own group.
std::string trackProgram(const std::string& track);

// The lane order: the `leading` tracks first (the scene tracks), then the
// tracks of the programs on screen (ping, pong, composite, in that order),
// then the rest grouped by program, each group where its first track comes.
// Names come from the text first and then the tracks the shaders read; each
// once.
std::vector<std::string> laneOrder(const std::vector<std::string>& textTracks,
                                   const std::vector<std::string>& readTracks, const std::vector<std::string>& leading,
                                   const std::vector<std::string>& onScreenPrograms);

// The lanes whose names contain `filter` (all for an empty filter).
std::vector<std::string> filterLanes(const std::vector<std::string>& lanes, const std::string& filter);

// A typed value as the value field reads it: a finite number, or a short
// reason why not.
bool readTypedValue(const std::string& text, float& value, std::string& why);

// The interpolation after `interpolation` in the cycle step, linear, smooth,
// ramp (any other number goes to step).
int32_t nextInterpolation(int32_t interpolation);

class TrackEditor {
public:
    explicit TrackEditor(TrackDocument& document) : doc_(document) {}

    const TrackDocument& document() const { return doc_; }

    // --- lanes ---------------------------------------------------------------
    // Every lane, in order (see laneOrder); the filter picks those shown.
    void setLanes(std::vector<std::string> ordered);
    void setFilter(const std::string& filter);
    const std::string& filter() const { return filter_; }
    // The lanes shown, in order.
    const std::vector<std::string>& lanes() const { return shown_; }
    int selectedLane() const;  // index in lanes(), or -1
    const std::string& selectedTrack() const { return selectedTrack_; }
    void selectLane(int index);
    void moveLaneSelection(int delta);

    // --- selection -----------------------------------------------------------
    const std::set<KeyPlace>& selection() const { return selection_; }
    bool isSelected(const std::string& track, int32_t row) const;
    // The key the value field edits: the one selected last.
    const KeyPlace* primary() const;
    void clearSelection();
    // One key; with `add`, toggled into the selection instead.
    void selectKey(const std::string& track, int32_t row, bool add);
    // A selected key becomes the one the value field edits.
    void makePrimary(const std::string& track, int32_t row);
    // Every key of the given lanes (indices in lanes()) within the rows.
    void selectBox(int firstLane, int lastLane, double firstRow, double lastRow, bool add);
    // Every key at or after `row` in the shown lanes.
    void selectAfter(double row);

    // --- commands: each is one undo step; false when nothing changed ---------
    // A key at the playhead (rounded to a row) on the selected lane with the
    // track's value there and the interpolation of the key before it (step
    // for the first); it becomes the selection.
    bool insertAtPlayhead(double row);
    // Every selected key gets the value.
    bool setSelectedValue(float value);
    // The selected keys take the interpolation after the primary key's.
    bool cycleInterpolation();
    bool deleteSelection();
    // Moves the selection by rows and value; a key landing on another's row
    // replaces it. The selection follows.
    bool moveSelection(int32_t rows, float valueDelta);
    // Shifts every key at or after the playhead row of the selected lane (or
    // of every shown lane) by `rows`; removing time deletes the keys inside
    // the removed span.
    bool shiftTime(double row, int32_t rows, bool allLanes);

    void copySelection();
    bool hasClipboard() const { return !clipboard_.empty(); }
    // The copied keys at the playhead: the earliest on the playhead row, the
    // topmost copied lane on the selected lane, the others at their offsets.
    bool paste(double row);

    bool undo();
    bool redo();
    // After the document changed under the editor (an outside save): the
    // selection keeps only keys that still exist.
    void forgetMissingKeys();

    // Why the last command changed nothing, when it was refused.
    const std::string& message() const { return message_; }

private:
    struct ClipKey {
        int laneOffset;
        int32_t rowOffset;
        float value;
        int32_t interpolation;
    };

    // Applies one change list per track as one gesture.
    bool applyEdits(const std::vector<std::pair<std::string, std::vector<KeyChange>>>& edits);
    int laneIndexOf(const std::string& track) const;

    TrackDocument& doc_;
    std::vector<std::string> all_;
    std::vector<std::string> shown_;
    std::string filter_;
    std::string selectedTrack_;
    std::set<KeyPlace> selection_;
    KeyPlace primary_;
    bool hasPrimary_ = false;
    std::vector<ClipKey> clipboard_;
    std::string message_;
};
