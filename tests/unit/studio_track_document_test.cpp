/*
 * Checks an editable track document that holds a track set both as text and as parsed keys, and
 * must keep the two in step through loads, edits, undo and redo. Tests load a text, apply lists of
 * key changes and compare the resulting bytes, then have the parser read the text again and
 * compare its keys with the document's. One table of edits serves both the edit test and the undo
 * test. Further tables cover odd layouts, aligned columns and texts without a final line end, and
 * a seeded random run compares the document with a plain map.
 */
#include "studio/track_document.h"
#include "sync/track_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// Comparing bits is stricter than comparing floats: 0 and -0 are equal as floats but differ here,
// and a NaN matches itself when its bits are the same. The copy through memcpy avoids reading a
// float through a pointer of another type, which is undefined.
uint32_t bitsOf(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// The document's keys must be exactly what the one parser reads from its
// text; called after every change in these tests.
void expectConsistent(const TrackDocument& doc) {
    std::vector<NamedTrack> parsed;
    std::string error;
    // The size checks here are assertions because the loops below index both lists with one
    // counter. A failed assertion leaves just this helper; the calling test runs on.
    ASSERT_TRUE(parseTrackSet(doc.text(), "doc", parsed, error)) << error << "\n" << doc.text();
    ASSERT_EQ(parsed.size(), doc.tracks().size()) << doc.text();
    for (size_t t = 0; t < parsed.size(); ++t) {
        const DocumentTrack& track = doc.tracks()[t];
        EXPECT_EQ(track.name, parsed[t].name);
        ASSERT_EQ(track.keys.size(), parsed[t].keys.size()) << track.name << "\n" << doc.text();
        for (size_t k = 0; k < track.keys.size(); ++k) {
            EXPECT_EQ(track.keys[k].row, parsed[t].keys[k].row) << track.name << " key " << k;
            EXPECT_EQ(bitsOf(track.keys[k].value), bitsOf(parsed[t].keys[k].value)) << track.name << " key " << k;
            EXPECT_EQ(track.keys[k].interpolation, parsed[t].keys[k].interpolation) << track.name << " key " << k;
        }
    }
}

TrackDocument loaded(const std::string& text) {
    TrackDocument doc;
    std::string error;
    // An EXPECT, since gtest's ASSERT macros return without a value and can't be used in a
    // function that returns one. After a failed load the caller still gets a document, though the
    // test is already marked as failed.
    EXPECT_TRUE(doc.load(text, "t.tracks", error)) << error;
    expectConsistent(doc);
    return doc;
}

// Evaluates a copy of the document's keys through SyncTrack, so an edit is judged by the curve it
// gives and not by its text alone. A track that is missing or has no keys has an empty list.
double valueAt(const TrackDocument& doc, const std::string& track, double row) {
    SyncTrack evaluated;
    evaluated.keys = doc.keysOf(track);
    return evaluated.valueAt(row);
}

// No starting row means a new key. A key already on the target row is replaced, as the paste case
// does with row 0 of track b.
KeyChange add(int32_t row, float value, int32_t interpolation) {
    return {std::nullopt, SyncKey{row, value, interpolation}};
}
// The new key is given whole, so a caller who wants to change one field must repeat the others.
// Equal rows edit the key in place, different rows move it.
KeyChange change(int32_t from, int32_t row, float value, int32_t interpolation) {
    return {from, SyncKey{row, value, interpolation}};
}
// No target means deletion; the starting row must be one where the track has a key.
KeyChange remove(int32_t from) { return {from, std::nullopt}; }

// The keys carry interpolations 0, 1 and 2, written step, linear and smooth; each governs the
// stretch from its own key to the next. Two kinds of comment matter to the edits: one at the end
// of a key's line moves with that key, while the line "# middle note" belongs to none and stays.
const std::string kBase =
    "# base\n"
    "track a\n"
    "0 0 step      # start\n"
    "8 1 linear\n"
    "# middle note\n"
    "16 2 smooth   # peak\n"
    "24 0 step\n"
    "\n"
    "track b\n"
    "0 5 step\n";

struct Evaluation {
    std::string track;
    double row;
    double value;
};

// One edit of the base text: the changes go to the document as a single list, the text is the
// whole expected result, and the evaluations sample the curve after the edit.
struct EditCase {
    const char* what;
    std::string track;
    std::vector<KeyChange> changes;
    std::string text;
    std::vector<Evaluation> evaluations;
};

// Changes in a list apply together, not one after another. In the last shift, 16 goes to 8 and 24
// to 16: the old key at 8 is not a source, so it is replaced, while row 16 is free because its key
// has left. The values follow from the keys: after the insert, row 10 lies half way from 1 at row
// 8 to 4 at row 12, so 2.5, and row 14 half way from 4 back to 2, so 3.
const EditCase kEdits[] = {
    {"insert",
     "a",
     {add(12, 4.0f, 1)},
     "# base\ntrack a\n0 0 step      # start\n8 1 linear\n12 4 linear\n# middle note\n16 2 smooth   # peak\n"
     "24 0 step\n\ntrack b\n0 5 step\n",
     {{"a", 10, 2.5}, {"a", 12, 4}, {"a", 14, 3}}},
    {"insert before the first key",
     "a",
     {add(-8, 3.0f, 0)},
     "# base\ntrack a\n-8 3 step\n0 0 step      # start\n8 1 linear\n# middle note\n16 2 smooth   # peak\n"
     "24 0 step\n\ntrack b\n0 5 step\n",
     {{"a", -20, 3}, {"a", -1, 3}, {"a", 0, 0}}},
    {"insert after the last key",
     "a",
     {add(40, 9.0f, 0)},
     "# base\ntrack a\n0 0 step      # start\n8 1 linear\n# middle note\n16 2 smooth   # peak\n"
     "24 0 step\n40 9 step\n\ntrack b\n0 5 step\n",
     {{"a", 30, 0}, {"a", 40, 9}, {"a", 1000, 9}}},
    {"set value, keeping the comment",
     "a",
     {change(16, 16, 3.0f, 2)},
     "# base\ntrack a\n0 0 step      # start\n8 1 linear\n# middle note\n16 3 smooth   # peak\n"
     "24 0 step\n\ntrack b\n0 5 step\n",
     {{"a", 12, 2}, {"a", 16, 3}}},
    {"set interpolation",
     "a",
     {change(8, 8, 1.0f, 0)},
     "# base\ntrack a\n0 0 step      # start\n8 1 step\n# middle note\n16 2 smooth   # peak\n"
     "24 0 step\n\ntrack b\n0 5 step\n",
     {{"a", 12, 1}, {"a", 15.9, 1}}},
    {"move within order keeps the line",
     "a",
     {change(16, 20, 2.0f, 2)},
     "# base\ntrack a\n0 0 step      # start\n8 1 linear\n# middle note\n20 2 smooth   # peak\n"
     "24 0 step\n\ntrack b\n0 5 step\n",
     {{"a", 14, 1.5}, {"a", 20, 2}}},
    {"move past another key takes the comment along",
     "a",
     {change(16, 30, 2.0f, 2)},
     "# base\ntrack a\n0 0 step      # start\n8 1 linear\n# middle note\n24 0 step\n30 2 smooth   # peak\n"
     "\ntrack b\n0 5 step\n",
     {{"a", 16, 0.5}, {"a", 27, 0}, {"a", 30, 2}}},
    {"move before the first key",
     "a",
     {change(24, -4, 0.5f, 1)},
     "# base\ntrack a\n-4 0.5 linear\n0 0 step      # start\n8 1 linear\n# middle note\n16 2 smooth   # peak\n"
     "\ntrack b\n0 5 step\n",
     {{"a", -2, 0.25}, {"a", 24, 2}}},
    {"move onto another key's row replaces it",
     "a",
     {change(8, 16, 1.0f, 1)},
     "# base\ntrack a\n0 0 step      # start\n16 1 linear\n# middle note\n24 0 step\n\ntrack b\n0 5 step\n",
     {{"a", 8, 0}, {"a", 16, 1}, {"a", 20, 0.5}}},
    {"swap two keys' places",
     "a",
     {change(0, 12, 0.0f, 0), change(8, 4, 1.0f, 1)},
     "# base\ntrack a\n4 1 linear\n12 0 step      # start\n# middle note\n16 2 smooth   # peak\n"
     "24 0 step\n\ntrack b\n0 5 step\n",
     {{"a", 0, 1}, {"a", 8, 0.5}, {"a", 14, 0}}},
    {"delete",
     "a",
     {remove(16)},
     "# base\ntrack a\n0 0 step      # start\n8 1 linear\n# middle note\n24 0 step\n\ntrack b\n0 5 step\n",
     {{"a", 16, 0.5}, {"a", 24, 0}}},
    {"delete every key keeps the heading",
     "b",
     {remove(0)},
     "# base\ntrack a\n0 0 step      # start\n8 1 linear\n# middle note\n16 2 smooth   # peak\n"
     "24 0 step\n\ntrack b\n",
     {{"b", 0, 0}}},
    {"paste several keys into another track",
     "b",
     {add(12, 2.0f, 0), add(4, 1.0f, 1), add(0, 7.0f, 0)},
     "# base\ntrack a\n0 0 step      # start\n8 1 linear\n# middle note\n16 2 smooth   # peak\n"
     "24 0 step\n\ntrack b\n0 7 step\n4 1 linear\n12 2 step\n",
     {{"b", 0, 7}, {"b", 8, 1.5}, {"b", 12, 2}}},
    {"shift every key after a row",
     "a",
     {change(16, 116, 2.0f, 2), change(24, 124, 0.0f, 0)},
     "# base\ntrack a\n0 0 step      # start\n8 1 linear\n# middle note\n116 2 smooth   # peak\n"
     "124 0 step\n\ntrack b\n0 5 step\n",
     {{"a", 62, 1.5}, {"a", 116, 2}, {"a", 124, 0}}},
    {"shift back over a key replaces it",
     "a",
     {change(16, 8, 2.0f, 2), change(24, 16, 0.0f, 0)},
     "# base\ntrack a\n0 0 step      # start\n# middle note\n8 2 smooth   # peak\n16 0 step\n"
     "\ntrack b\n0 5 step\n",
     {{"a", 8, 2}, {"a", 16, 0}, {"a", 24, 0}}},
    {"new track",
     "c",
     {add(8, 1.0f, 3), add(0, 0.0f, 1)},
     "# base\ntrack a\n0 0 step      # start\n8 1 linear\n# middle note\n16 2 smooth   # peak\n"
     "24 0 step\n\ntrack b\n0 5 step\ntrack c\n0 0 linear\n8 1 ramp\n",
     {{"c", 4, 0.5}, {"c", 8, 1}, {"a", 8, 1}}},
};

TEST(TrackDocument, EditsRewriteOnlyTheLinesTheyTouch) {
    for (const EditCase& c : kEdits) {
        SCOPED_TRACE(c.what);
        TrackDocument doc = loaded(kBase);
        const uint64_t revision = doc.revision();
        ASSERT_TRUE(doc.edit(c.track, c.changes));
        EXPECT_EQ(doc.text(), c.text);
        // The revision has to grow with each change of the text, as it is how a holder of the
        // document can notice one without comparing the bytes.
        EXPECT_GT(doc.revision(), revision);
        expectConsistent(doc);
        for (const Evaluation& e : c.evaluations) {
            EXPECT_DOUBLE_EQ(valueAt(doc, e.track, e.row), e.value) << e.track << " at " << e.row;
        }
    }
}

TEST(TrackDocument, UndoRestoresTheBytesAndRedoReappliesEveryKindOfEdit) {
    for (const EditCase& c : kEdits) {
        SCOPED_TRACE(c.what);
        TrackDocument doc = loaded(kBase);
        const std::vector<DocumentTrack> before = doc.tracks();
        ASSERT_TRUE(doc.edit(c.track, c.changes));
        uint64_t revision = doc.revision();
        ASSERT_TRUE(doc.undo());
        EXPECT_EQ(doc.text(), kBase);
        // Undo brings back old bytes under a new revision. Going back to the old number would make
        // the restored text look unchanged to someone who last saw the edited one.
        EXPECT_GT(doc.revision(), revision);
        expectConsistent(doc);
        ASSERT_EQ(doc.tracks().size(), before.size());
        // Loading is not a step, so one edit allows exactly one undo.
        EXPECT_FALSE(doc.undo());
        revision = doc.revision();
        ASSERT_TRUE(doc.redo());
        EXPECT_EQ(doc.text(), c.text);
        EXPECT_GT(doc.revision(), revision);
        expectConsistent(doc);
        EXPECT_FALSE(doc.redo());
    }
}

TEST(TrackDocument, EditsThatChangeNothingAddNoStep) {
    TrackDocument doc = loaded(kBase);
    const uint64_t revision = doc.revision();
    // These succeed without leaving a trace: an empty list, a key set to what it already is, and
    // an empty list for an unknown track, which must not create the track's heading.
    EXPECT_TRUE(doc.edit("a", {}));
    EXPECT_TRUE(doc.edit("a", {change(8, 8, 1.0f, 1)}));
    EXPECT_TRUE(doc.edit("new", {}));
    EXPECT_EQ(doc.text(), kBase);
    EXPECT_EQ(doc.revision(), revision);
    EXPECT_FALSE(doc.canUndo());
    EXPECT_EQ(doc.findTrack("new"), -1);
}

TEST(TrackDocument, InvalidEditsChangeNothing) {
    const struct {
        const char* what;
        std::string track;
        std::vector<KeyChange> changes;
    } cases[] = {
        {"from a row the track lacks", "a", {change(9, 9, 1.0f, 0)}},
        {"from in a track the text lacks", "nope", {remove(0)}},
        {"the same from twice", "a", {change(8, 9, 1.0f, 0), remove(8)}},
        {"two keys onto one row", "a", {add(4, 1.0f, 0), change(8, 4, 1.0f, 0)}},
        {"empty name", "", {add(0, 1.0f, 0)}},
        {"name with a blank", "x y", {add(0, 1.0f, 0)}},
        {"name with a tab", "x\ty", {add(0, 1.0f, 0)}},
        {"name with a comment", "x#y", {add(0, 1.0f, 0)}},
        {"name with a line end", "x\ny", {add(0, 1.0f, 0)}},
        {"interpolation the text can't read", "a", {change(8, 8, 1.0f, 128)}},
        {"a valid change next to a bad one", "a", {change(0, 2, 5.0f, 0), remove(3)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TrackDocument doc = loaded(kBase);
        // Gives the document one real step first, so the checks below can tell whether a refused
        // edit has touched the history as well as the text.
        ASSERT_TRUE(doc.edit("a", {remove(24)}));
        const std::string text = doc.text();
        const uint64_t revision = doc.revision();
        // The whole list has to be checked before anything is written. In the last case the move
        // from row 0 to 2 is valid, but row 3 has no key, so neither change may happen.
        EXPECT_FALSE(doc.edit(c.track, c.changes));
        EXPECT_EQ(doc.text(), text);
        EXPECT_EQ(doc.revision(), revision);
        expectConsistent(doc);
        ASSERT_TRUE(doc.undo());  // the one step before, nothing after it
        EXPECT_EQ(doc.text(), kBase);
        EXPECT_FALSE(doc.canUndo());
    }
}

TEST(TrackDocument, ParseErrorsChangeNothing) {
    TrackDocument doc = loaded(kBase);
    ASSERT_TRUE(doc.edit("b", {add(4, 1.0f, 0)}));
    const std::string text = doc.text();
    const uint64_t revision = doc.revision();
    std::string error;
    EXPECT_FALSE(doc.load("track a\n8 1 step\n4 1 step\n", "bad.tracks", error));
    EXPECT_EQ(error.rfind("bad.tracks:3: ", 0), 0u) << error;
    // Emptied so that the next check can't pass on text left over from the first failure.
    error.clear();
    EXPECT_FALSE(doc.replaceText("track a\n0 1 wobble\n", "bad.tracks", error));
    EXPECT_EQ(error.rfind("bad.tracks:2: ", 0), 0u) << error;
    EXPECT_EQ(doc.text(), text);
    EXPECT_EQ(doc.revision(), revision);
    expectConsistent(doc);
    ASSERT_TRUE(doc.undo());  // the history survived too
    EXPECT_EQ(doc.text(), kBase);
}

TEST(TrackDocument, LoadStartsAFreshHistory) {
    TrackDocument doc = loaded(kBase);
    ASSERT_TRUE(doc.edit("a", {remove(0)}));
    const uint64_t revision = doc.revision();
    std::string error;
    ASSERT_TRUE(doc.load("track z\n0 1 step\n", "t.tracks", error)) << error;
    // The history starts over but the revision goes on rising in the same document, so a number
    // seen before the load is not used again for the new text.
    EXPECT_GT(doc.revision(), revision);
    EXPECT_FALSE(doc.canUndo());
    EXPECT_EQ(doc.findTrack("a"), -1);
    EXPECT_EQ(doc.findTrack("z"), 0);
    EXPECT_TRUE(doc.keysOf("a").empty());
}

TEST(TrackDocument, ReplacedTextIsOneStep) {
    TrackDocument doc = loaded(kBase);
    ASSERT_TRUE(doc.edit("a", {add(4, 1.0f, 0)}));
    const std::string edited = doc.text();
    const std::string saved = "track q\r\n0 2 step\r\n";
    std::string error;
    // Unlike a load, this puts the whole new text on the history as a single step, with the
    // earlier edit still below it.
    ASSERT_TRUE(doc.replaceText(saved, "t.tracks", error)) << error;
    EXPECT_EQ(doc.text(), saved);
    EXPECT_DOUBLE_EQ(valueAt(doc, "q", 5), 2.0);
    expectConsistent(doc);
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.text(), edited);
    expectConsistent(doc);
    EXPECT_DOUBLE_EQ(valueAt(doc, "a", 4), 1.0);
    ASSERT_TRUE(doc.redo());
    EXPECT_EQ(doc.text(), saved);
    expectConsistent(doc);
    // The replaced text's own line ends are what new lines get.
    ASSERT_TRUE(doc.edit("q", {add(8, 3.0f, 0)}));
    EXPECT_EQ(doc.text(), "track q\r\n0 2 step\r\n8 3 step\r\n");
    // Three steps lie on the stack: the first edit, the replacement, which came back with the
    // redo, and the key added to q. Each undo takes one off.
    ASSERT_TRUE(doc.undo());
    ASSERT_TRUE(doc.undo());
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.text(), kBase);
    expectConsistent(doc);

    // The same text again is no change at all.
    TrackDocument same = loaded(kBase);
    const uint64_t revision = same.revision();
    ASSERT_TRUE(same.replaceText(kBase, "t.tracks", error));
    EXPECT_EQ(same.revision(), revision);
    EXPECT_FALSE(same.canUndo());
}

TEST(TrackDocument, AGestureIsOneStep) {
    TrackDocument doc = loaded(kBase);
    // Begin and end calls are counted. The inner end below leaves the gesture open, so the two
    // edits after it still join the step, which is complete once the outer end brings the count
    // back to zero.
    doc.beginGesture();
    ASSERT_TRUE(doc.edit("a", {change(8, 9, 1.0f, 1)}));
    doc.beginGesture();  // nested: still the same step
    ASSERT_TRUE(doc.edit("a", {change(9, 10, 1.0f, 1)}));
    ASSERT_TRUE(doc.edit("b", {add(4, 4.0f, 0)}));
    doc.endGesture();
    ASSERT_TRUE(doc.edit("c", {add(0, 1.0f, 0)}));
    // The same key has now gone from 8 by way of 9 and 10 to 30. Each change must name the row
    // where the key is at that moment, not the one where the gesture began. Its line passes those
    // of 16 and 24, while the middle note stays put.
    ASSERT_TRUE(doc.edit("a", {change(10, 30, 1.0f, 1)}));
    EXPECT_FALSE(doc.undo());  // a gesture in progress owns the text
    EXPECT_FALSE(doc.canUndo());
    doc.endGesture();
    expectConsistent(doc);
    const std::string after = doc.text();
    EXPECT_EQ(after,
              "# base\ntrack a\n0 0 step      # start\n# middle note\n16 2 smooth   # peak\n24 0 step\n30 1 linear\n"
              "\ntrack b\n0 5 step\n4 4 step\ntrack c\n0 1 step\n");
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.text(), kBase);
    expectConsistent(doc);
    EXPECT_EQ(doc.findTrack("c"), -1);
    EXPECT_FALSE(doc.canUndo());
    ASSERT_TRUE(doc.redo());
    EXPECT_EQ(doc.text(), after);
    expectConsistent(doc);

    // A gesture that changed nothing adds no step; a stray end is ignored.
    const uint64_t revision = doc.revision();
    doc.beginGesture();
    // Row 1 has no key, so the edit is refused and the gesture ends empty.
    EXPECT_FALSE(doc.edit("a", {remove(1)}));
    doc.endGesture();
    // Must not take the count below zero, or the next begin would not open a gesture.
    doc.endGesture();
    EXPECT_EQ(doc.revision(), revision);
    EXPECT_FALSE(doc.inGesture());
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.text(), kBase);
}

TEST(TrackDocument, AReplaceInsideAGestureKeepsEveryStepUndoable) {
    TrackDocument doc = loaded(kBase);
    const std::string saved = "track a\n0 9 step\n";
    std::string error;
    doc.beginGesture();
    ASSERT_TRUE(doc.edit("a", {remove(8)}));
    const std::string edited = doc.text();
    // A replacement can't be merged into the gesture's step, so it closes what came before and the
    // edits after it start another. Three steps result: the removal, the replacement and the added
    // key, undone one at a time below.
    ASSERT_TRUE(doc.replaceText(saved, "t.tracks", error)) << error;
    ASSERT_TRUE(doc.edit("a", {add(4, 1.0f, 0)}));
    doc.endGesture();
    EXPECT_EQ(doc.text(), "track a\n0 9 step\n4 1 step\n");
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.text(), saved);
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.text(), edited);
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.text(), kBase);
    expectConsistent(doc);
}

TEST(TrackDocument, ANewEditDropsTheRedoBranch) {
    TrackDocument doc = loaded(kBase);
    ASSERT_TRUE(doc.edit("a", {remove(0)}));
    ASSERT_TRUE(doc.edit("a", {remove(8)}));
    ASSERT_TRUE(doc.undo());
    EXPECT_TRUE(doc.canRedo());
    // Once this is made, the undone removal of row 8 can't be redone: it belonged to a text that
    // no longer follows from the current one. What remains is the removal of row 0 and this edit,
    // hence the two undos below.
    ASSERT_TRUE(doc.edit("b", {add(2, 2.0f, 0)}));
    EXPECT_FALSE(doc.canRedo());
    EXPECT_FALSE(doc.redo());
    EXPECT_EQ(doc.keysOf("a").size(), 3u);  // row 8 is still there
    ASSERT_TRUE(doc.undo());
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.text(), kBase);
    EXPECT_FALSE(doc.canUndo());
}

TEST(TrackDocument, HistoryKeepsTheLatestSteps) {
    TrackDocument doc = loaded("track a\n");
    std::string afterFirstSteps;
    const size_t extra = 5;
    // Each round adds a key on a new row, so each is a step of its own. With five more steps than
    // the limit, the first five are forgotten and undoing ends at the text after the fifth edit,
    // not at the loaded one.
    for (size_t i = 0; i < TrackDocument::kMaxSteps + extra; ++i) {
        ASSERT_TRUE(doc.edit("a", {add(static_cast<int32_t>(i), 1.0f, 0)}));
        if (i + 1 == extra) {
            afterFirstSteps = doc.text();
        }
    }
    size_t undone = 0;
    while (doc.undo()) {
        ++undone;
    }
    EXPECT_EQ(undone, TrackDocument::kMaxSteps);
    EXPECT_EQ(doc.text(), afterFirstSteps);
    expectConsistent(doc);
}

// Binary mode keeps carriage returns as they are on every platform, which a byte comparison needs.
// A file that can't be opened gives an empty string, so callers check for that first.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(TrackDocument, TheShippedTracksRoundTripByteForByte) {
    const std::string text = readFile(std::string(QUILLMOTH_SOURCE_DIR) + "/res/rocket/demo.tracks");
    ASSERT_FALSE(text.empty());
    TrackDocument doc = loaded(text);
    EXPECT_EQ(doc.text(), text);
    std::vector<NamedTrack> parsed;
    std::string error;
    ASSERT_TRUE(parseTrackSet(text, "demo.tracks", parsed, error)) << error;
    EXPECT_EQ(doc.tracks().size(), parsed.size());

    // An edit in the middle of a track and its undo.
    const std::string name = parsed[0].name;
    // Takes the second key, so the first track of the shipped file must have at least two.
    const SyncKey key = parsed[0].keys[1];
    ASSERT_TRUE(doc.edit(name, {change(key.row, key.row, key.value + 1.0f, key.interpolation)}));
    expectConsistent(doc);
    EXPECT_NE(doc.text(), text);
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.text(), text);
}

// Tabs, trailing comments, blank lines, CRLF and no final line end.
const std::string kOdd =
    "# odd\r\n"
    "\r\n"
    "track  a\t\r\n"
    "0\t1 step\t# tab comment\r\n"
    "  8   2   linear    # spaced\r\n"
    "\r\n"
    "# between\r\n"
    "track b\r\n"
    "0 1 step\r\n"
    "4 2 smooth";

// Untouched lines keep their tabs, blanks and line ends exactly. A rewritten key line loses its
// own spacing, as "  8   2   linear" becomes "8 3 linear", but keeps the gap before its comment.
// Adding after a last line without an end must first give that line one, in the CRLF style of the
// rest.
TEST(TrackDocument, AnOddLayoutRoundTripsAndEditsKeepItsOtherLines) {
    const struct {
        const char* what;
        std::string track;
        std::vector<KeyChange> changes;
        std::string text;
    } cases[] = {
        {"no edit", "a", {}, kOdd},
        {"set a value",
         "a",
         {change(8, 8, 3.0f, 1)},
         "# odd\r\n\r\ntrack  a\t\r\n0\t1 step\t# tab comment\r\n8 3 linear    # spaced\r\n\r\n# between\r\n"
         "track b\r\n0 1 step\r\n4 2 smooth"},
        {"set the last line, which has no end",
         "b",
         {change(4, 4, 5.0f, 2)},
         "# odd\r\n\r\ntrack  a\t\r\n0\t1 step\t# tab comment\r\n  8   2   linear    # spaced\r\n\r\n# between\r\n"
         "track b\r\n0 1 step\r\n4 5 smooth"},
        {"insert",
         "a",
         {add(4, 7.0f, 0)},
         "# odd\r\n\r\ntrack  a\t\r\n0\t1 step\t# tab comment\r\n4 7 step\r\n  8   2   linear    # spaced\r\n"
         "\r\n# between\r\ntrack b\r\n0 1 step\r\n4 2 smooth"},
        {"insert after the last line",
         "b",
         {add(9, 1.0f, 0)},
         "# odd\r\n\r\ntrack  a\t\r\n0\t1 step\t# tab comment\r\n  8   2   linear    # spaced\r\n\r\n# between\r\n"
         "track b\r\n0 1 step\r\n4 2 smooth\r\n9 1 step\r\n"},
        {"move with its comment",
         "a",
         {change(0, 12, 1.0f, 0)},
         "# odd\r\n\r\ntrack  a\t\r\n  8   2   linear    # spaced\r\n12 1 step\t# tab comment\r\n\r\n# between\r\n"
         "track b\r\n0 1 step\r\n4 2 smooth"},
        {"delete",
         "a",
         {remove(0)},
         "# odd\r\n\r\ntrack  a\t\r\n  8   2   linear    # spaced\r\n\r\n# between\r\n"
         "track b\r\n0 1 step\r\n4 2 smooth"},
        {"new track",
         "c",
         {add(0, 1.0f, 0)},
         "# odd\r\n\r\ntrack  a\t\r\n0\t1 step\t# tab comment\r\n  8   2   linear    # spaced\r\n\r\n# between\r\n"
         "track b\r\n0 1 step\r\n4 2 smooth\r\ntrack c\r\n0 1 step\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TrackDocument doc = loaded(kOdd);
        EXPECT_EQ(doc.text(), kOdd);
        ASSERT_TRUE(doc.edit(c.track, c.changes));
        EXPECT_EQ(doc.text(), c.text);
        expectConsistent(doc);
        // Not asserted, since the first case has no changes and so nothing to undo; the text must
        // be the loaded one either way.
        doc.undo();
        EXPECT_EQ(doc.text(), kOdd);
        expectConsistent(doc);
    }
}

// A track whose key lines are laid out as a table (more than half of them
// share their columns, and some pad) gets new and rewritten lines in the same
// columns; any other track gets them written plainly.
TEST(TrackDocument, NewLinesTakeTheColumnsOfTheirTrack) {
    // Counting from 0, values start at column 6 and interpolations at column 11. Row 1000000 fills
    // seven columns, so its value moves to 8, yet two spaces still bring the interpolation to 11.
    // The value 0.12345 runs past 11, so one space follows it.
    const std::string aligned = "track f\n504   0.6  linear\n512   1    linear\n550   0    step\n";
    // Here the columns are 6, 9 and 16 for the comment. "linear" ends just before column 15 and
    // leaves one space, so the comment keeps its place; with 123.5 the fields reach past it and
    // the comment moves right.
    const std::string commented = "track s\n0     25 step   # intro\n256   1  step   # build\n";
    const struct {
        const char* what;
        std::string text;
        std::vector<KeyChange> changes;
        std::string edited;
    } cases[] = {
        {"a new key between aligned neighbours",
         aligned,
         {add(520, 0.8f, 1)},
         "track f\n504   0.6  linear\n512   1    linear\n520   0.8  linear\n550   0    step\n"},
        {"a rewritten value",
         aligned,
         {change(512, 512, 0.75f, 1)},
         "track f\n504   0.6  linear\n512   0.75 linear\n550   0    step\n"},
        {"a value too long for its column is followed by one space",
         aligned,
         {add(530, 0.12345f, 0)},
         "track f\n504   0.6  linear\n512   1    linear\n530   0.12345 step\n550   0    step\n"},
        {"a row too long too, the next column still reached where it can",
         aligned,
         {add(1000000, 1.0f, 0)},
         "track f\n504   0.6  linear\n512   1    linear\n550   0    step\n1000000 1  step\n"},
        {"a moved key's line, in the columns",
         aligned,
         {change(504, 600, 0.6f, 1)},
         "track f\n512   1    linear\n550   0    step\n600   0.6  linear\n"},
        {"a comment keeps its column when the fields leave room",
         commented,
         {change(256, 256, 1.0f, 1)},
         "track s\n0     25 step   # intro\n256   1  linear # build\n"},
        {"a comment after fields that reach it gets one space",
         commented,
         {change(256, 256, 123.5f, 2)},
         "track s\n0     25 step   # intro\n256   123.5 smooth # build\n"},
        {"a moved key takes its comment to its column",
         commented,
         {change(0, 300, 25.0f, 0)},
         "track s\n256   1  step   # build\n300   25 step   # intro\n"},
        {"one padded line is a layout",
         "track one\n512   1    linear\n",
         {add(520, 0.8f, 1)},
         "track one\n512   1    linear\n520   0.8  linear\n"},
        {"indented columns",
         "track i\n  0   1  step\n  8   2  step\n",
         {add(4, 3.0f, 0)},
         "track i\n  0   1  step\n  4   3  step\n  8   2  step\n"},
        {"a minority of other lines does not break it",
         "track o\n0     1    step\n8     2    step\n100000 3 step\n",
         {add(16, 4.0f, 1)},
         "track o\n0     1    step\n8     2    step\n16    4    linear\n100000 3 step\n"},
        {"line ends as the file has them",
         "track c\r\n0     1 step\r\n8     2 step\r\n",
         {add(4, 3.0f, 0)},
         "track c\r\n0     1 step\r\n4     3 step\r\n8     2 step\r\n"},
        {"equal widths by chance are no layout",
         "track p\n100 1 step\n200 2 step\n",
         {add(24, 1.0f, 0)},
         "track p\n24 1 step\n100 1 step\n200 2 step\n"},
        {"no columns shared by more than half",
         "track m\n0     1 step\n8 2 step\n",
         {add(4, 3.0f, 0)},
         "track m\n0     1 step\n4 3 step\n8 2 step\n"},
        {"tabs are no layout",
         "track t\n0\t1\tstep\n8\t2\tstep\n",
         {add(4, 3.0f, 0)},
         "track t\n0\t1\tstep\n4 3 step\n8\t2\tstep\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TrackDocument doc = loaded(c.text);
        ASSERT_TRUE(doc.edit(doc.tracks()[0].name, c.changes));
        EXPECT_EQ(doc.text(), c.edited);
        expectConsistent(doc);
        if (doc.canUndo()) {
            ASSERT_TRUE(doc.undo());
            EXPECT_EQ(doc.text(), c.text) << "undo gives back the bytes";
        }
    }
    TrackDocument doc = loaded(aligned);
    // Columns belong to a track, not to the file: a new track has no key lines to copy from, so
    // its lines are plain even below an aligned one.
    ASSERT_TRUE(doc.edit("g", {add(0, 1.0f, 0), add(8, 0.5f, 1)}));
    EXPECT_EQ(doc.text(), aligned + "track g\n0 1 step\n8 0.5 linear\n");
}

TEST(TrackDocument, KeysAddedToTheShippedTracksTakeTheirColumns) {
    const std::string text = readFile(std::string(QUILLMOTH_SOURCE_DIR) + "/res/rocket/demo.tracks");
    ASSERT_FALSE(text.empty());
    TrackDocument doc = loaded(text);
    // Relies on the shipped track having neighbouring keys at rows 512 and 524 in a padded layout;
    // retiming that part of the file means changing this check.
    ASSERT_TRUE(doc.edit("Composite:rFlash", {add(520, 0.8f, 1)}));
    EXPECT_NE(doc.text().find("\n512   1    linear\n520   0.8  linear\n524   0    step\n"), std::string::npos);
    // Every track: a short key after its last one lines up with the line before it.
    const std::vector<DocumentTrack> tracks = doc.tracks();
    // Runs over a copy, because each edit in the loop changes the document's own list.
    for (const DocumentTrack& track : tracks) {
        SCOPED_TRACE(track.name);
        if (track.keys.empty()) continue;
        const int32_t row = track.keys.back().row + 1;
        ASSERT_TRUE(doc.edit(track.name, {add(row, 1.0f, 0)}));
        const std::string wanted = "\n" + std::to_string(row) + " ";
        const std::string edited = doc.text();
        // The search starts at the track's heading, as an earlier track may have a key on the same
        // row. Should the heading not be found, the search starts past the end, finds nothing, and
        // the assertion below reports it.
        const size_t at = edited.find(wanted, edited.find("track " + track.name + "\n"));
        ASSERT_NE(at, std::string::npos);
        const size_t lineStart = at + 1;
        // The match begins at the line end of the line before, so searching back from one
        // character earlier finds where that line starts. It holds the track's former last key,
        // whose columns the new line has to share.
        const size_t before = edited.rfind('\n', at - 1) + 1;
        KeyColumns mine, theirs;
        // Filled in by the calls below because they require it; the test compares the columns
        // alone.
        bool padded = false;
        ASSERT_TRUE(keyColumnsOf(edited.substr(lineStart, edited.find('\n', lineStart) - lineStart), mine, padded));
        ASSERT_TRUE(keyColumnsOf(edited.substr(before, at - before), theirs, padded));
        EXPECT_EQ(mine.value, theirs.value) << edited.substr(before, edited.find('\n', lineStart) - before);
        EXPECT_EQ(mine.interpolation, theirs.interpolation)
            << edited.substr(before, edited.find('\n', lineStart) - before);
    }
}

TEST(TrackDocument, NewTracksFollowTheTextsEnd) {
    const struct {
        std::string text;
        std::string want;
    } cases[] = {
        {"", "track n\n0 1 step\n"},
        {"# only a comment", "# only a comment\ntrack n\n0 1 step\n"},
        {"track a\n0 1 step", "track a\n0 1 step\ntrack n\n0 1 step\n"},
        {"track a\r\n0 1 step\r\n", "track a\r\n0 1 step\r\ntrack n\r\n0 1 step\r\n"},
        {"track a\ntrack b", "track a\ntrack b\ntrack n\n0 1 step\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TrackDocument doc = loaded(c.text);
        // A text that stops without a line end gets one before the new heading, and a new line
        // takes the ending already in use, with a bare newline where there is none to copy. Undo
        // has to remove the added line end too, or the bytes would differ.
        ASSERT_TRUE(doc.edit("n", {add(0, 1.0f, 0)}));
        EXPECT_EQ(doc.text(), c.want);
        expectConsistent(doc);
        ASSERT_TRUE(doc.undo());
        EXPECT_EQ(doc.text(), c.text);
        EXPECT_EQ(doc.findTrack("n"), -1);
        ASSERT_TRUE(doc.redo());
        EXPECT_EQ(doc.text(), c.want);
        expectConsistent(doc);
    }
}

// Many random edits, gestures, undos and redos, checked against a plain map
// of the keys after every step and against the text's own reading.
TEST(TrackDocument, RandomEditsMatchAPlainModel) {
    using Model = std::map<std::string, std::map<int32_t, SyncKey>>;
    // A fixed seed gives the same run each time, so a failure named by its round can be repeated.
    uint32_t seed = 12345;
    const auto next = [&](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so the lowest eight are
        // dropped before the remainder is taken.
        return (seed >> 8) % n;
    };
    TrackDocument doc = loaded(kOdd);
    const auto modelOf = [&]() {
        Model model;
        for (const DocumentTrack& track : doc.tracks()) {
            for (const SyncKey& key : track.keys) {
                model[track.name][key.row] = key;
            }
            // Indexing creates the entry, so a track that has a heading but no keys still appears
            // in the model.
            model[track.name];
        }
        return model;
    };
    const auto expectModel = [&](const Model& model) {
        const Model got = modelOf();
        ASSERT_EQ(got.size(), model.size());
        for (const auto& [name, keys] : model) {
            ASSERT_EQ(got.count(name), 1u) << name;
            ASSERT_EQ(got.at(name).size(), keys.size()) << name;
            for (const auto& [row, key] : keys) {
                const SyncKey& k = got.at(name).at(row);
                EXPECT_EQ(bitsOf(k.value), bitsOf(key.value));
                EXPECT_EQ(k.interpolation, key.interpolation);
            }
        }
    };
    // Both lists mirror the document's history: entry 0 is the loaded text and "at" is the entry
    // that should be current. Undo and redo move the index, a new step cuts off what lies beyond
    // it.
    std::vector<Model> states{modelOf()};
    std::vector<std::string> texts{doc.text()};
    size_t at = 0;
    const char* const names[] = {"a", "b", "c", "d"};
    for (int round = 0; round < 400; ++round) {
        const uint32_t kind = next(10);
        if (kind == 0 && at > 0) {
            ASSERT_TRUE(doc.undo());
            --at;
        } else if (kind == 1 && at + 1 < states.size()) {
            ASSERT_TRUE(doc.redo());
            ++at;
        } else {
            const std::string name = names[next(4)];
            Model model = states[at];
            std::map<int32_t, SyncKey>& keys = model[name];
            std::vector<KeyChange> changes;
            std::map<int32_t, SyncKey> placed;
            std::vector<int32_t> rows;
            for (const auto& [row, key] : keys) {
                rows.push_back(row);
            }
            const uint32_t count = 1 + next(4);
            std::map<int32_t, bool> taken;
            for (uint32_t i = 0; i < count; ++i) {
                KeyChange c;
                if (!rows.empty() && next(2) == 0) {
                    const int32_t from = rows[next(static_cast<uint32_t>(rows.size()))];
                    // Using one source twice makes a list invalid, and this test needs edits that
                    // succeed. The same goes for the check on target rows below.
                    if (taken[from]) {
                        continue;
                    }
                    taken[from] = true;
                    c.from = from;
                }
                // A change without a source always tries for a target; one with a source goes
                // without in one case of three, which makes it a deletion.
                if (!c.from || next(3) != 0) {
                    const int32_t row = static_cast<int32_t>(next(40));
                    if (placed.count(row)) {
                        continue;
                    }
                    // Eighths are exact in binary and short in decimal, so a value survives being
                    // written as text and read back bit for bit.
                    placed[row] = SyncKey{row, static_cast<float>(next(100)) / 8.0f, static_cast<int32_t>(next(4))};
                    c.to = placed[row];
                }
                changes.push_back(c);
            }
            // All sources leave before any target is placed, as in the document. Done change by
            // change, a key moved to a row that a later change vacates would be erased again.
            for (const KeyChange& c : changes) {
                if (c.from) {
                    keys.erase(*c.from);
                }
            }
            for (const auto& [row, key] : placed) {
                keys[row] = key;
            }
            if (doc.findTrack(name) < 0 && keys.empty()) {
                model.erase(name);
            }
            const bool gesture = next(4) == 0;
            if (gesture) {
                // Opens and closes an empty gesture before the real one, so the run also shows
                // that an empty gesture adds no step.
                doc.beginGesture();
                doc.endGesture();
                doc.beginGesture();
            }
            const uint64_t revision = doc.revision();
            ASSERT_TRUE(doc.edit(name, changes));
            if (gesture) {
                doc.endGesture();
            }
            // The random changes may amount to nothing, such as an empty list or a key set to its
            // own value. The document then adds no step, so the mirrored history must not grow
            // either.
            if (doc.revision() != revision) {
                // Drops the states that could have been redone, just as the new step does in the
                // document.
                states.resize(at + 1);
                texts.resize(at + 1);
                states.push_back(model);
                texts.push_back(doc.text());
                ++at;
            }
        }
        expectConsistent(doc);
        expectModel(states[at]);
        ASSERT_EQ(doc.text(), texts[at]) << "round " << round;
        // Failed assertions inside the helpers return from the helpers alone, so the run is
        // stopped here, at the first round that went wrong.
        if (HasFailure()) {
            return;
        }
    }
    // Reaches the loaded text only while kMaxSteps is at least the number of steps built up here,
    // which is below 400. A smaller limit would drop the oldest steps and end the loop early.
    while (doc.undo()) {}
    EXPECT_EQ(doc.text(), kOdd);
}

}  // namespace
