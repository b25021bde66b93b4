// What one edit of a track's keys will do, worked out before anything
// changes: the keys as they will stand, which old key's line each one takes
// and whether that line stays where it is, and which lines go. Pure: keys
// and line numbers in, the plan out; the document applies it to its text.
#pragma once

#include "sync/sync_track.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// One key of one track changing: `from` names an existing key by its row
// (none: a new key); `to` is what it becomes (none: it goes).
struct KeyChange {
    std::optional<int32_t> from;
    std::optional<SyncKey> to;
};

struct PlannedKey {
    SyncKey key;
    std::optional<size_t> from;  // the old key whose line it takes (index in the old keys); none: a new line
    bool keepsLine = false;      // that line stays where it is
    bool rewritten = false;      // it keeps its line but not its old key's bits: the line is written anew
};

enum class KeyEditOutcome {
    Refused,    // a `from` row the track lacks or named twice, two `to` on one row, a bad interpolation
    Unchanged,  // the keys stay as they are
    Changes,
};

struct KeyEditPlan {
    KeyEditOutcome outcome = KeyEditOutcome::Refused;
    std::vector<PlannedKey> keys;     // as they will stand, rows rising
    std::vector<size_t> erasedLines;  // lines that go (removed keys', moved lines' old places), rising
};

// The plan for `changes` to `old` (rows rising), whose key i stands on line
// `oldLines[i]` of its section (line 0 the heading; lines rising). Every
// `from` key leaves first, then every `to` key is placed; a `to` on the row
// of a key that stays (without a `from`) takes that key's line, a moved key
// landing on one replaces it. A moved key keeps its line when that still
// lies between its new neighbours'.
KeyEditPlan planKeyEdit(const std::vector<SyncKey>& old, const std::vector<size_t>& oldLines,
                        const std::vector<KeyChange>& changes);

// Bits, not values: -0 and NaN payloads are edits too.
bool sameKey(const SyncKey& a, const SyncKey& b);
