// The plan of an edit to a track's keys, before the document applies it:
// which keys stand where, which old line each takes and which lines go.
#include "studio/key_edit_plan.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

// The defaults match the old keys on rows 8 and 16, so key(8) is exactly the key already there and
// a case spells out only what it changes.
SyncKey key(int32_t row, float value = 1.0f, int32_t interpolation = 0) { return SyncKey{row, value, interpolation}; }

// An empty `from` adds a key and an empty `to` removes one. With both set the key is edited in
// place if the rows are equal, or moved if they differ.
KeyChange change(std::optional<int32_t> from, std::optional<SyncKey> to) { return KeyChange{from, to}; }

// What a case expects of one key after the edit. `from` is an index into kOld, not a line number,
// and stays set when the key leaves its line: row 0 moved to 12 has from 0 but keepsLine false.
// `rewritten` is expected only of kept lines whose text changes.
struct Planned {
    int32_t row;
    int from;  // -1: a new line
    bool keepsLine;
    bool rewritten;
};

// Rows 0 (value 0), 8 and 16 on lines 1, 3 and 4 (a comment line between the
// first two).
const std::vector<SyncKey> kOld = {key(0, 0.0f), key(8), key(16)};
const std::vector<size_t> kOldLines = {1, 3, 4};

TEST(KeyEditPlan, SaysWhichLinesStayMoveOrGo) {
    const struct Case {
        const char* what;
        std::vector<KeyChange> changes;
        KeyEditOutcome outcome;
        std::vector<Planned> keys;
        std::vector<size_t> erased;
    } cases[] = {
        {"a row the track lacks", {change(4, key(5))}, KeyEditOutcome::Refused, {}, {}},
        {"a row named twice", {change(8, key(9)), change(8, std::nullopt)}, KeyEditOutcome::Refused, {}, {}},
        {"two keys on one row", {change(std::nullopt, key(5)), change(0, key(5))}, KeyEditOutcome::Refused, {}, {}},
        {"an interpolation the text can't read", {change(8, key(8, 1.0f, 128))}, KeyEditOutcome::Refused, {}, {}},
        {"the same key again", {change(8, key(8))}, KeyEditOutcome::Unchanged, {}, {}},
        {"nothing", {}, KeyEditOutcome::Unchanged, {}, {}},
        {"a new value in place",
         {change(8, key(8, 2.0f))},
         KeyEditOutcome::Changes,
         {{0, 0, true, false}, {8, 1, true, true}, {16, 2, true, false}},
         {}},
        {"-0 is an edit of 0",
         {change(0, key(0, -0.0f))},
         KeyEditOutcome::Changes,
         {{0, 0, true, true}, {8, 1, true, false}, {16, 2, true, false}},
         {}},
        {"a key on an existing row takes its line",
         {change(std::nullopt, key(16, 3.0f))},
         KeyEditOutcome::Changes,
         {{0, 0, true, false}, {8, 1, true, false}, {16, 2, true, true}},
         {}},
        {"a removed key's line goes",
         {change(8, std::nullopt)},
         KeyEditOutcome::Changes,
         {{0, 0, true, false}, {16, 2, true, false}},
         {3}},
        {"a new key gets a new line",
         {change(std::nullopt, key(12))},
         KeyEditOutcome::Changes,
         {{0, 0, true, false}, {8, 1, true, false}, {12, -1, false, false}, {16, 2, true, false}},
         {}},
        {"a key moved between its neighbours keeps its line",
         {change(8, key(10))},
         KeyEditOutcome::Changes,
         {{0, 0, true, false}, {10, 1, true, true}, {16, 2, true, false}},
         {}},
        {"a key moved past another takes its line along",
         {change(0, key(12))},
         KeyEditOutcome::Changes,
         {{8, 1, true, false}, {12, 0, false, false}, {16, 2, true, false}},
         {1}},
        {"a key moved onto another replaces it",
         {change(0, key(8))},
         KeyEditOutcome::Changes,
         {{8, 0, true, true}, {16, 2, true, false}},
         {3}},
        {"keys moved together past the end",
         {change(0, key(20)), change(8, key(28))},
         KeyEditOutcome::Changes,
         {{16, 2, true, false}, {20, 0, false, false}, {28, 1, false, false}},
         {1, 3}},
    };
    for (const Case& c : cases) {
        const KeyEditPlan plan = planKeyEdit(kOld, kOldLines, c.changes);
        EXPECT_EQ(static_cast<int>(plan.outcome), static_cast<int>(c.outcome)) << c.what;
        // For a refused or unchanged edit only the outcome is compared; the empty lists in those
        // cases are not checked.
        if (plan.outcome != KeyEditOutcome::Changes) continue;
        // Must stop the test on a mismatch, because the loop below indexes both lists with one
        // counter.
        ASSERT_EQ(plan.keys.size(), c.keys.size()) << c.what;
        for (size_t k = 0; k < c.keys.size(); ++k) {
            const PlannedKey& got = plan.keys[k];
            const Planned& want = c.keys[k];
            const std::string where = std::string(c.what) + ", key " + std::to_string(k);
            EXPECT_EQ(got.key.row, want.row) << where;
            EXPECT_EQ(got.from ? static_cast<int>(*got.from) : -1, want.from) << where;
            EXPECT_EQ(got.keepsLine, want.keepsLine) << where;
            EXPECT_EQ(got.rewritten, want.rewritten) << where;
        }
        // Compared as whole vectors, so the order counts too: the erased lines are expected
        // ascending.
        EXPECT_EQ(plan.erasedLines, c.erased) << c.what;
    }
}

TEST(KeyEditPlan, PlanningChangesNothingAndANewTrackGetsOnlyNewLines) {
    // A copy taken before planning, to compare kOld with afterwards. The edit both moves and
    // removes a key, so a plan that worked on its input would show.
    const std::vector<SyncKey> before = kOld;
    const KeyEditPlan plan = planKeyEdit(kOld, kOldLines, {change(0, key(30)), change(16, std::nullopt)});
    EXPECT_EQ(plan.outcome, KeyEditOutcome::Changes);
    ASSERT_EQ(kOld.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(sameKey(kOld[i], before[i]));

    // The changes name row 4 before row 2, yet the planned keys must come out sorted by row.
    const KeyEditPlan fresh = planKeyEdit({}, {}, {change(std::nullopt, key(4)), change(std::nullopt, key(2))});
    ASSERT_EQ(fresh.outcome, KeyEditOutcome::Changes);
    ASSERT_EQ(fresh.keys.size(), 2u);
    EXPECT_EQ(fresh.keys[0].key.row, 2);
    EXPECT_EQ(fresh.keys[1].key.row, 4);
    for (const PlannedKey& k : fresh.keys) {
        EXPECT_FALSE(k.from);
        EXPECT_FALSE(k.keepsLine);
    }
    EXPECT_TRUE(fresh.erasedLines.empty());
    // Removing a row from a track with no keys is refused like any row the track lacks, not passed
    // over as unchanged.
    EXPECT_EQ(planKeyEdit({}, {}, {change(3, std::nullopt)}).outcome, KeyEditOutcome::Refused);
}

}  // namespace
