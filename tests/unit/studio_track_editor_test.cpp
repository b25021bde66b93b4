// The track editor's commands over a document: what each does to the text and
// to the curves, the selection it leaves, and that each is one undo step.
#include "studio/track_editor.h"
#include "sync/track_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The odd spacing, the comments and the blank line are there because the tests compare the
// document byte for byte after undo, so an edit that reformats untouched lines would show.
// pingScene holds two step keys (1 at row 0, 2 at row 64) and Basic:rLevel a linear ramp from 0 to
// 1 over rows 0 to 32. Most expected numbers below derive from these four keys.
const char* const kText =
    "# scenes\n"
    "track pingScene\n"
    "0 1 step\n"
    "64 2 step   # the drop\n"
    "\n"
    "track Basic:rLevel\n"
    "0 0 linear\n"
    "32 1 linear\n";

// Lists the tracks the document itself holds, which can be fewer than the editor's lanes: a lane
// has no track here until a key is put on it.
std::vector<std::string> lanesOf(const TrackDocument& doc) {
    std::vector<std::string> names;
    for (const DocumentTrack& track : doc.tracks()) names.push_back(track.name);
    return names;
}

class Editor : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(doc_.load(kText, "demo.tracks", error)) << error;
        // The order fixes the lane indices used below: 0 is pingScene, 1 is Basic:rLevel, 2 is
        // Basic:rEmpty. The last has no track in the text, so it covers commands that must create
        // one.
        editor_.setLanes({"pingScene", "Basic:rLevel", "Basic:rEmpty"});
    }

    double valueAt(const std::string& track, double row) const { return valueAtRow(doc_.keysOf(track), row); }
    std::vector<int32_t> rowsOf(const std::string& track) const {
        std::vector<int32_t> rows;
        for (const SyncKey& key : doc_.keysOf(track)) rows.push_back(key.row);
        return rows;
    }
    // One undo step back gives the loaded bytes again.
    void expectOneUndoStepBack() {
        // Needs a history holding just the command under test: after its single undo nothing may
        // be left to undo. Tests can call it repeatedly because each call brings the document back
        // to the loaded text with an empty undo history.
        EXPECT_TRUE(editor_.undo());
        EXPECT_EQ(doc_.text(), kText);
        EXPECT_FALSE(doc_.canUndo()) << "the command was one step";
    }

    TrackDocument doc_;
    // Must stay declared after doc_, since members are initialised in declaration order and the
    // editor is built on that document.
    TrackEditor editor_{doc_};
};

TEST(EditorLanes, ScenesThenTheProgramsOnScreenThenTheRestByProgram) {
    const std::vector<std::string> text = {"Composite:rBlend", "pingScene", "Basic:rHue",  "Quad:rFade",
                                           "Ayy:rNod",         "pongScene", "Basic:rSpeed"};
    const std::vector<std::string> read = {"Ayy:rHue", "Quad:rFade", "Text:rLine", "Basic:rFlash"};
    // Arguments are the tracks in the text, the tracks read, the scene names and the programs on
    // screen. Within a program the text's tracks come before those only read, so Ayy gives rNod
    // and then rHue. Quad:rFade is in both lists but appears once.
    const std::vector<std::string> order =
        laneOrder(text, read, {"pingScene", "pongScene"}, {"Ayy", "Text", "Composite"});
    const std::vector<std::string> want = {"pingScene",    "pongScene",        "Ayy:rNod",   "Ayy:rHue",
                                           "Text:rLine",   "Composite:rBlend", "Basic:rHue", "Basic:rSpeed",
                                           "Basic:rFlash", "Quad:rFade"};
    EXPECT_EQ(order, want);
    // A scene shown on both sides lists its tracks once.
    EXPECT_EQ(laneOrder({"Ayy:rNod"}, {}, {}, {"Ayy", "Ayy"}), std::vector<std::string>{"Ayy:rNod"});
}

TEST(EditorLanes, TheFilterMatchesPartsOfNames) {
    const std::vector<std::string> lanes = {"pingScene", "Basic:rHue", "Ayy:rHue", "Quad:rFade"};
    EXPECT_EQ(filterLanes(lanes, ""), lanes);
    EXPECT_EQ(filterLanes(lanes, "Hue"), (std::vector<std::string>{"Basic:rHue", "Ayy:rHue"}));
    EXPECT_EQ(filterLanes(lanes, "hue"), std::vector<std::string>{}) << "names are matched as written";
}

TEST(EditorValues, TypedValuesMustBeFiniteNumbers) {
    struct Case {
        const char* text;
        bool ok;
        float value;
        const char* why;
    } cases[] = {{"0.5", true, 0.5f, ""},
                 {" -2 ", true, -2.0f, ""},
                 {"1e3", true, 1000.0f, ""},
                 {"abc", false, 0, "not a number"},
                 {"", false, 0, "not a number"},
                 {"1.5x", false, 0, "not a number"},
                 {"nan", false, 0, "NaN is not a value"},
                 {"bits:0x7FC00001", false, 0, "NaN is not a value"},
                 {"inf", false, 0, "infinity is not a value"},
                 {"-inf", false, 0, "infinity is not a value"},
                 {"1e39", false, 0, "not a number"}};
    for (const Case& c : cases) {
        // A sentinel that no case expects, so a refused input that still wrote to the output would
        // be noticed. 1e39 is above the largest float (about 3.4e38) and is refused as "not a
        // number", not as infinity.
        float value = 123.0f;
        std::string why;
        EXPECT_EQ(readTypedValue(c.text, value, why), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        } else {
            EXPECT_EQ(why, c.why) << c.text;
            EXPECT_EQ(value, 123.0f) << "a refused value leaves the old one: " << c.text;
        }
    }
}

TEST(EditorValues, InterpolationCycles) {
    EXPECT_EQ(nextInterpolation(0), 1);
    EXPECT_EQ(nextInterpolation(1), 2);
    EXPECT_EQ(nextInterpolation(2), 3);
    EXPECT_EQ(nextInterpolation(3), 0);
    // Numbers outside the cycle of 0 to 3 go to 0, so a key with an unknown interpolation can
    // still be cycled back to a known one.
    EXPECT_EQ(nextInterpolation(-7), 0);
    EXPECT_EQ(nextInterpolation(42), 0);
}

TEST_F(Editor, LaneSelectionMovesWithinTheShownLanes) {
    EXPECT_EQ(editor_.selectedLane(), -1);
    // With nothing selected (-1), a step of one lands on the first lane. Later moves clamp at both
    // ends instead of wrapping.
    editor_.moveLaneSelection(1);
    EXPECT_EQ(editor_.selectedTrack(), "pingScene");
    editor_.moveLaneSelection(1);
    editor_.moveLaneSelection(1);
    editor_.moveLaneSelection(1);
    EXPECT_EQ(editor_.selectedTrack(), "Basic:rEmpty") << "stops at the last";
    editor_.moveLaneSelection(-5);
    EXPECT_EQ(editor_.selectedTrack(), "pingScene");
    // Indices count the filtered lanes: Basic:rLevel is lane 1 unfiltered and lane 0 here.
    editor_.setFilter("rLevel");
    EXPECT_EQ(editor_.lanes(), std::vector<std::string>{"Basic:rLevel"});
    EXPECT_EQ(editor_.selectedLane(), -1) << "the selected track is filtered out";
    editor_.selectLane(0);
    EXPECT_EQ(editor_.selectedTrack(), "Basic:rLevel");
}

TEST_F(Editor, AKeyAtThePlayheadKeepsTheCurveAndTakesThePreviousInterpolation) {
    editor_.selectLane(1);  // Basic:rLevel, linear 0 -> 1 over rows 0..32
    // The row is rounded first and the curve is then sampled at that whole row: 15.6 becomes 16
    // and 16/32 gives 0.5, where sampling at 15.6 would give 0.4875. Taking over the linear
    // interpolation as well keeps both halves of the ramp on the old line.
    ASSERT_TRUE(editor_.insertAtPlayhead(15.6));
    EXPECT_EQ(rowsOf("Basic:rLevel"), (std::vector<int32_t>{0, 16, 32})) << "rounded to a whole row";
    const SyncKey& key = doc_.keysOf("Basic:rLevel")[1];
    EXPECT_FLOAT_EQ(key.value, 0.5f) << "the value the track had there";
    EXPECT_EQ(key.interpolation, static_cast<int32_t>(KeyInterpolation::Linear));
    for (double row : {4.0, 16.0, 24.5}) EXPECT_NEAR(valueAt("Basic:rLevel", row), row / 32.0, 1e-6) << "nothing jumps";
    ASSERT_NE(editor_.primary(), nullptr);
    EXPECT_EQ(*editor_.primary(), (KeyPlace{"Basic:rLevel", 16}));
    // The last line, "32 1 linear" with its newline, is 12 bytes long, so the new key's line is
    // expected just before it, in row order.
    EXPECT_EQ(doc_.text(), std::string(kText).insert(std::string(kText).size() - 12, "16 0.5 linear\n"));
    expectOneUndoStepBack();
}

TEST_F(Editor, AKeyOnAnEmptyTrackIsAStepAndAddsTheTrack) {
    editor_.selectLane(2);
    ASSERT_TRUE(editor_.insertAtPlayhead(40.0));
    EXPECT_EQ(doc_.text(), std::string(kText) + "track Basic:rEmpty\n40 0 step\n");
    // On an existing key's row: no second key, that key is selected.
    editor_.selectLane(0);
    // 64.2 rounds to the existing key's row 64. The command reports false because the text is
    // unchanged, yet it still moves the selection to that key.
    EXPECT_FALSE(editor_.insertAtPlayhead(64.2));
    EXPECT_EQ(editor_.message(), "a key is already on this row");
    EXPECT_EQ(*editor_.primary(), (KeyPlace{"pingScene", 64}));
}

TEST_F(Editor, WithoutALaneNothingIsInserted) {
    EXPECT_FALSE(editor_.insertAtPlayhead(10.0));
    EXPECT_EQ(editor_.message(), "select a lane first");
    EXPECT_EQ(doc_.text(), kText);
}

TEST_F(Editor, ValueInterpolationAndDeleteActOnTheSelection) {
    editor_.selectKey("pingScene", 64, false);
    // The third argument adds to the selection instead of replacing it. This key is selected last
    // and so becomes the primary one.
    editor_.selectKey("Basic:rLevel", 0, true);
    ASSERT_TRUE(editor_.setSelectedValue(3.0f));
    EXPECT_EQ(valueAt("pingScene", 100.0), 3.0);
    EXPECT_EQ(valueAt("Basic:rLevel", 0.0), 3.0);
    EXPECT_NE(doc_.text().find("64 3 step   # the drop\n"), std::string::npos) << "the comment stays: " << doc_.text();
    expectOneUndoStepBack();

    // The primary key (selected last) leads the cycle: linear -> smooth for both.
    ASSERT_TRUE(editor_.cycleInterpolation());
    EXPECT_EQ(doc_.keysOf("Basic:rLevel")[0].interpolation, static_cast<int32_t>(KeyInterpolation::Smooth));
    // This key was a step key, so reaching smooth shows that the primary key's next interpolation
    // is given to the whole selection; keys don't each advance from their own.
    EXPECT_EQ(doc_.keysOf("pingScene")[1].interpolation, static_cast<int32_t>(KeyInterpolation::Smooth));
    expectOneUndoStepBack();

    // Nothing is selected again after the undos: both keys still exist in the restored text, so
    // the selection made at the top still applies.
    ASSERT_TRUE(editor_.deleteSelection());
    EXPECT_EQ(rowsOf("pingScene"), std::vector<int32_t>{0});
    EXPECT_EQ(rowsOf("Basic:rLevel"), std::vector<int32_t>{32});
    EXPECT_TRUE(editor_.selection().empty());
    expectOneUndoStepBack();
}

TEST_F(Editor, MovingOntoAnotherKeyReplacesItAndTheSelectionFollows) {
    editor_.selectKey("pingScene", 0, false);
    // The key with value 1 moves from row 0 to row 64, where a key with value 2 already stands.
    // Reading 1 at row 64 tells which of the two survived.
    ASSERT_TRUE(editor_.moveSelection(64, 0.0f));
    EXPECT_EQ(rowsOf("pingScene"), std::vector<int32_t>{64});
    EXPECT_EQ(valueAt("pingScene", 64.0), 1.0) << "the moved key won";
    EXPECT_TRUE(editor_.isSelected("pingScene", 64));
    expectOneUndoStepBack();

    editor_.selectKey("pingScene", 0, false);
    EXPECT_FALSE(editor_.moveSelection(-1, 0.0f)) << "no key before row 0";
    EXPECT_EQ(doc_.text(), kText);
    // The refused move left the key selected, so this one starts from row 0 and value 1 and ends
    // at row 8 with 1.25.
    ASSERT_TRUE(editor_.moveSelection(8, 0.25f));
    EXPECT_EQ(doc_.keysOf("pingScene")[0].row, 8);
    EXPECT_FLOAT_EQ(doc_.keysOf("pingScene")[0].value, 1.25f);
}

TEST_F(Editor, BoxAndAfterThePlayheadSelectAcrossLanes) {
    editor_.selectBox(0, 1, 10.0, 70.0, false);
    EXPECT_EQ(editor_.selection(), (std::set<KeyPlace>{{"pingScene", 64}, {"Basic:rLevel", 32}}));
    // Both row arguments are 0, so the box covers a single row and its edges must count as inside.
    // It adds the two row 0 keys to the two already selected, giving four.
    editor_.selectBox(1, 0, 0.0, 0.0, true);  // corners in any order, added
    EXPECT_EQ(editor_.selection().size(), 4u);
    // Replaces the selection and takes keys at or after the row on the lanes: Basic:rLevel's key
    // exactly on row 32 is included.
    editor_.selectAfter(32.0);
    EXPECT_EQ(editor_.selection(), (std::set<KeyPlace>{{"pingScene", 64}, {"Basic:rLevel", 32}}));
}

TEST_F(Editor, PasteLandsAtThePlayheadOnTheSelectedLaneKeepingOffsets) {
    editor_.selectKey("pingScene", 0, false);
    editor_.selectKey("Basic:rLevel", 32, true);
    editor_.copySelection();
    // The top copied lane (pingScene) goes to the selected lane, Basic:rLevel one below it.
    editor_.selectLane(1);
    // The earliest copied row lands on the playhead and the others keep their distance: rows 0 and
    // 32 become 100 and 132. Lanes are offset likewise, from 0 and 1 to 1 and 2.
    ASSERT_TRUE(editor_.paste(100.0));
    EXPECT_EQ(rowsOf("Basic:rLevel"), (std::vector<int32_t>{0, 32, 100}));
    EXPECT_EQ(valueAt("Basic:rLevel", 100.0), 1.0) << "pingScene's key at row 0 -> row 100";
    EXPECT_EQ(rowsOf("Basic:rEmpty"), std::vector<int32_t>{132}) << "Basic:rLevel's key 32 rows later";
    EXPECT_EQ(editor_.selection(), (std::set<KeyPlace>{{"Basic:rLevel", 100}, {"Basic:rEmpty", 132}}));
    expectOneUndoStepBack();
    // A key on a pasted row is replaced.
    ASSERT_TRUE(editor_.paste(32.0));
    EXPECT_EQ(rowsOf("Basic:rLevel"), (std::vector<int32_t>{0, 32}));
    EXPECT_EQ(doc_.keysOf("Basic:rLevel")[1].interpolation, static_cast<int32_t>(KeyInterpolation::Step));
    ASSERT_TRUE(editor_.undo());
    // Lanes past the last are left out.
    editor_.selectLane(2);
    // Only the top copied lane fits on lane 2; the other would need a lane 3. The paste still
    // succeeds with what fits, and the document gains Basic:rEmpty as its third track.
    ASSERT_TRUE(editor_.paste(32.0));
    EXPECT_EQ(rowsOf("Basic:rEmpty"), std::vector<int32_t>{32});
    EXPECT_EQ(lanesOf(doc_).size(), 3u);
}

TEST_F(Editor, TimeIsInsertedOrRemovedAtThePlayhead) {
    editor_.selectLane(0);
    // Keys before the playhead stay and later ones move by the given rows: 0 stays and 64 becomes
    // 96. The last argument chooses between the selected lane and all lanes.
    ASSERT_TRUE(editor_.shiftTime(10.0, 32, false));
    EXPECT_EQ(rowsOf("pingScene"), (std::vector<int32_t>{0, 96}));
    EXPECT_EQ(rowsOf("Basic:rLevel"), (std::vector<int32_t>{0, 32})) << "only the selected lane";
    expectOneUndoStepBack();

    ASSERT_TRUE(editor_.shiftTime(16.0, 32, true));
    EXPECT_EQ(rowsOf("pingScene"), (std::vector<int32_t>{0, 96}));
    EXPECT_EQ(rowsOf("Basic:rLevel"), (std::vector<int32_t>{0, 64}));
    expectOneUndoStepBack();

    // Removing rows 16..47 deletes the key inside and pulls the later ones back.
    ASSERT_TRUE(editor_.shiftTime(16.0, -32, true));
    EXPECT_EQ(rowsOf("pingScene"), (std::vector<int32_t>{0, 32}));
    EXPECT_EQ(rowsOf("Basic:rLevel"), (std::vector<int32_t>{0}));
    expectOneUndoStepBack();
}

TEST_F(Editor, UndoAndRedoWalkTheSteps) {
    editor_.selectLane(0);
    ASSERT_TRUE(editor_.insertAtPlayhead(8.0));
    const std::string one = doc_.text();
    ASSERT_TRUE(editor_.insertAtPlayhead(16.0));
    const std::string two = doc_.text();
    ASSERT_TRUE(editor_.undo());
    EXPECT_EQ(doc_.text(), one);
    EXPECT_FALSE(editor_.isSelected("pingScene", 16)) << "the selection forgets keys undone";
    ASSERT_TRUE(editor_.redo());
    EXPECT_EQ(doc_.text(), two);
    // The single undone step has been redone, so nothing is left and redo reports false.
    EXPECT_FALSE(editor_.redo());
    // The keys went to a track that already existed, so no track was added; the empty third lane
    // stays out of the document.
    EXPECT_EQ(lanesOf(doc_), (std::vector<std::string>{"pingScene", "Basic:rLevel"}));
}

}  // namespace
