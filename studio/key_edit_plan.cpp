#include "studio/key_edit_plan.h"

#include <algorithm>
#include <cstring>
#include <limits>

bool sameKey(const SyncKey& a, const SyncKey& b) {
    return a.row == b.row && a.interpolation == b.interpolation && std::memcmp(&a.value, &b.value, sizeof a.value) == 0;
}

KeyEditPlan planKeyEdit(const std::vector<SyncKey>& old, const std::vector<size_t>& oldLines,
                        const std::vector<KeyChange>& changes) {
    KeyEditPlan plan;
    // Which change takes each old key away, and the changes that place a key
    // by the row they place it on.
    constexpr size_t kNone = std::numeric_limits<size_t>::max();
    std::vector<size_t> takenBy(old.size(), kNone);
    std::vector<size_t> placing;
    for (size_t c = 0; c < changes.size(); ++c) {
        const KeyChange& change = changes[c];
        if (change.from) {
            const auto it = std::lower_bound(old.begin(), old.end(), *change.from,
                                             [](const SyncKey& key, int32_t row) { return key.row < row; });
            if (it == old.end() || it->row != *change.from) {
                return plan;
            }
            const size_t index = static_cast<size_t>(it - old.begin());
            if (takenBy[index] != kNone) {
                return plan;
            }
            takenBy[index] = c;
        }
        if (change.to) {
            // The text form reads interpolations in -128..127 only.
            if (change.to->interpolation < -128 || change.to->interpolation > 127) {
                return plan;
            }
            placing.push_back(c);
        }
    }
    const auto rowOf = [&](size_t c) { return changes[c].to->row; };
    std::sort(placing.begin(), placing.end(), [&](size_t a, size_t b) { return rowOf(a) < rowOf(b); });
    for (size_t i = 1; i < placing.size(); ++i) {
        if (rowOf(placing[i - 1]) == rowOf(placing[i])) {
            return plan;
        }
    }

    // The keys as they will stand, each with the old key whose line it takes
    // over. A staying key (one that kept its row) keeps its line where it is.
    struct Placed {
        SyncKey key;
        size_t old;  // kNone: a new line
        bool stays;
    };
    std::vector<Placed> placed;
    std::vector<size_t> removed;  // old key indices whose lines go
    std::vector<bool> consumed(changes.size(), false);
    for (size_t i = 0; i < old.size(); ++i) {
        if (takenBy[i] != kNone) {
            const KeyChange& change = changes[takenBy[i]];
            if (change.to) {
                placed.push_back(Placed{*change.to, i, false});
                consumed[takenBy[i]] = true;
            } else {
                removed.push_back(i);
            }
            continue;
        }
        const auto hit = std::lower_bound(placing.begin(), placing.end(), old[i].row,
                                          [&](size_t c, int32_t row) { return rowOf(c) < row; });
        if (hit == placing.end() || rowOf(*hit) != old[i].row) {
            placed.push_back(Placed{old[i], i, true});
        } else if (!changes[*hit].from) {
            // A key put on an existing row changes that key where it stands.
            placed.push_back(Placed{*changes[*hit].to, i, true});
            consumed[*hit] = true;
        } else {
            removed.push_back(i);  // a moved key lands on it
        }
    }
    for (const size_t c : placing) {
        if (!consumed[c]) {
            placed.push_back(Placed{*changes[c].to, kNone, false});
        }
    }
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.key.row < b.key.row; });

    if (removed.empty() && placed.size() == old.size()) {
        bool same = true;
        for (size_t i = 0; i < placed.size() && same; ++i) {
            same = placed[i].old == i && sameKey(placed[i].key, old[i]);
        }
        if (same) {
            plan.outcome = KeyEditOutcome::Unchanged;
            return plan;
        }
    }

    // A moved key keeps its line when that line still lies between its new
    // neighbours'; the others are taken out and put back in row order.
    constexpr size_t kEnd = std::numeric_limits<size_t>::max();
    std::vector<size_t> nextStaying(placed.size() + 1, kEnd);
    for (size_t k = placed.size(); k-- > 0;) {
        nextStaying[k] = placed[k].stays ? oldLines[placed[k].old] : nextStaying[k + 1];
    }
    for (const size_t i : removed) {
        plan.erasedLines.push_back(oldLines[i]);
    }
    size_t lastLine = 0;  // the heading
    for (size_t k = 0; k < placed.size(); ++k) {
        const Placed& p = placed[k];
        PlannedKey planned;
        planned.key = p.key;
        if (p.old != kNone) {
            planned.from = p.old;
            const size_t line = oldLines[p.old];
            planned.keepsLine = p.stays || (line > lastLine && line < nextStaying[k + 1]);
            if (planned.keepsLine) {
                lastLine = line;
                planned.rewritten = !sameKey(p.key, old[p.old]);
            } else {
                plan.erasedLines.push_back(line);
            }
        }
        plan.keys.push_back(planned);
    }
    std::sort(plan.erasedLines.begin(), plan.erasedLines.end());
    plan.outcome = KeyEditOutcome::Changes;
    return plan;
}
