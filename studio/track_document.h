// The track editor's document: the author's text form of the tracks
// (res/rocket/demo.tracks) together with the keys it stands for. Edits change
// both at once and rewrite only the lines they touch, so comments, headings,
// blank lines and every untouched line keep their bytes. Every gesture is one
// undo step. Pure: no GL, no files, no GUI.
#pragma once

#include "studio/key_edit_plan.h"
#include "sync/sync_track.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

struct NamedTrack;

struct DocumentTrack {
    std::string name;
    std::vector<SyncKey> keys;  // rows rise strictly
};

class TrackDocument {
public:
    // Reads the text with the one track-set parser. On failure `error` reads
    // "<fileName>:<line>: <what>" and the document is unchanged. Clears the
    // undo history.
    bool load(const std::string& text, const std::string& fileName, std::string& error);

    // The text as it stands: the loaded bytes with each edit applied.
    std::string text() const;

    // The tracks in text order.
    const std::vector<DocumentTrack>& tracks() const { return tracks_; }
    // The index of the named track, or -1.
    int findTrack(const std::string& name) const;
    // The keys of a track by name; empty for a track the text does not have.
    const std::vector<SyncKey>& keysOf(const std::string& name) const;

    // A name the text can carry as a track: one word without blanks or `#`.
    static bool validTrackName(const std::string& name);

    // Changes keys of one track, all at once: every `from` key leaves first,
    // then every `to` key is placed; a `to` on the row of a key that stays
    // replaces that key. A key that keeps its place among the others keeps
    // its line (rewritten alone, its trailing comment kept), also when its
    // row changed; a key moved past another has its line, with its comment,
    // taken to its new place in row order; a new key gets a new line in row
    // order (after the line of the key before it, or right after the
    // heading); a removed key's line goes. A track the text
    // lacks gets a `track <name>` heading and its keys at the end of the
    // text. A `to` with no `from` on the row of a key that stays takes that
    // key's line. False, changing nothing, for a `from` row the track lacks
    // (or named twice), two `to` keys on one row, an interpolation outside
    // -128..127, or a name that can't be a track name. True for changes that
    // leave the keys as they are, which add no undo step.
    // Outside a gesture the call is one undo step of its own.
    bool edit(const std::string& trackName, const std::vector<KeyChange>& changes);

    // Everything between begin and end is one undo step (a drag, a paste
    // into several lanes, a shift of time). Nesting is counted; an end
    // without a begin is ignored; a gesture that changed nothing adds no
    // step.
    void beginGesture();
    void endGesture();
    bool inGesture() const { return gestureDepth_ > 0; }

    // A save from outside the studio: the whole text replaced, as one undo
    // step (none when the text is the same). On a parse error nothing
    // changes and `error` says where. Inside a gesture the edits before it
    // become a step of their own, so each step undoes what it did.
    bool replaceText(const std::string& text, const std::string& fileName, std::string& error);

    // Back or forward one step; false with nothing to undo or redo, and
    // inside a gesture (a drag in progress owns the text). Undo restores the
    // text byte for byte and the keys exactly. The history keeps the last
    // kMaxSteps steps, fewer when they hold more than kMaxHistoryBytes.
    bool undo();
    bool redo();
    bool canUndo() const;
    bool canRedo() const;

    // Rises with every change of the text (load, edit, replace, undo, redo).
    uint64_t revision() const { return revision_; }

    static constexpr size_t kMaxSteps = 1000;
    static constexpr size_t kMaxHistoryBytes = size_t{64} << 20;

private:
    // The lines of one track: its heading first, then every line up to the
    // next heading. Each line keeps its own end ("\n", "\r\n", none).
    struct Section {
        std::vector<std::string> lines;
        std::vector<size_t> keyLines;  // index in `lines` of each key
    };
    // One change of the text. Applying it turns it into its inverse, so a
    // step is undone by applying its changes backwards and redone forwards.
    struct Op {
        enum class Kind : uint8_t { InsertLine, EraseLine, ReplaceLine, AddTrack, RemoveTrack, ReplaceText };
        Kind kind;
        size_t section = 0;
        size_t line = 0;
        std::string text;  // the line, the track's name or the whole text
    };
    struct Step {
        std::vector<Op> ops;
        size_t bytes = 0;
    };

    void setText(const std::string& text, std::vector<NamedTrack>& parsed);
    void apply(Op& op);
    void perform(Op op);
    void keep(Op op);
    void closeStep();
    void rederiveKeys(size_t section);
    // A new track's heading at the end of the text; its section's index.
    size_t addTrackSection(const std::string& trackName);
    // The plan's lines and keys into section `s`.
    void applyKeyEdit(size_t s, const KeyEditPlan& plan);
    void step(Step& step, bool backwards);

    // sections_[0] holds the lines before the first heading; track i is
    // sections_[i + 1].
    std::vector<Section> sections_ = std::vector<Section>(1);
    std::vector<DocumentTrack> tracks_;
    std::string lineEnd_ = "\n";  // what new lines end with: the file's own style
    Step open_;                   // the changes of the step in progress
    std::deque<Step> history_;    // the undone steps sit from `done_` on
    size_t done_ = 0;
    size_t historyBytes_ = 0;
    int gestureDepth_ = 0;
    uint64_t revision_ = 0;
};
