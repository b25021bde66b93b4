/*
 * Turns each editing command into lists of key changes per track and hands them to the document
 * inside one gesture, so a command is one undo step. Keys are selected by track name and row, not
 * by pointer, so commands look them up again before use, and a command that moves keys rewrites
 * the selection afterwards. Lanes run the same way: the full list passes through the filter, and
 * lane indices count only the lanes shown. Commands that can be refused clear the message first
 * and build their whole change list before the document is touched.
 */
#include "studio/track_editor.h"

#include "sync/track_text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace {

// Binary search, which relies on the rows rising strictly. The pointer leads into the document's
// own keys, so it has to be used before the next edit; null when no key sits exactly on `row`.
const SyncKey* findKey(const std::vector<SyncKey>& keys, int32_t row) {
    const auto at =
        std::lower_bound(keys.begin(), keys.end(), row, [](const SyncKey& k, int32_t r) { return k.row < r; });
    return at != keys.end() && at->row == row ? &*at : nullptr;
}

// A playhead row as a key row; false past the 32-bit range.
bool keyRowOf(double row, int32_t& out) {
    // Halves round away from zero: 12.5 becomes row 13, and -0.5 becomes -1, which is refused,
    // while -0.4 still counts as row 0.
    const double rounded = std::round(row);
    // The finite test has to stand here because NaN compares false with both bounds and would
    // reach the cast.
    if (!std::isfinite(rounded) || rounded < 0.0 || rounded > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int32_t>(rounded);
    return true;
}

bool shiftedRow(int32_t row, int64_t by, int32_t& out) {
    // The sum is taken in 64 bits so that it can't wrap: 2147483647 moved by 1 gives 2147483648,
    // which the range test then refuses.
    const int64_t moved = static_cast<int64_t>(row) + by;
    if (moved < 0 || moved > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int32_t>(moved);
    return true;
}

}  // namespace

std::string trackProgram(const std::string& track) {
    const size_t colon = track.find(':');
    return colon == std::string::npos ? track : track.substr(0, colon);
}

std::vector<std::string> laneOrder(const std::vector<std::string>& textTracks,
                                   const std::vector<std::string>& readTracks, const std::vector<std::string>& leading,
                                   const std::vector<std::string>& onScreenPrograms) {
    // `names` keeps the order of first appearance, text tracks before read ones; `seen` drops
    // repeats and later tells which leading tracks exist at all.
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const auto* list : {&textTracks, &readTracks}) {
        for (const std::string& name : *list) {
            if (seen.insert(name).second) names.push_back(name);
        }
    }
    std::vector<std::string> order;
    std::set<std::string> placed;
    auto place = [&](const std::string& name) {
        if (placed.insert(name).second) order.push_back(name);
    };
    for (const std::string& name : leading) {
        // A leading track that neither list names gets no lane.
        if (seen.count(name)) place(name);
    }
    for (const std::string& program : onScreenPrograms) {
        for (const std::string& name : names) {
            // The colon is required, so a plain track that happens to be called like a program is
            // not pulled into that program's group.
            if (name.find(':') != std::string::npos && trackProgram(name) == program) place(name);
        }
    }
    // The rest, a program's tracks together where its first one stands.
    std::vector<std::string> programs;
    // The map would iterate by name, so `programs` remembers the order in which groups first
    // appear. Remaining names b:x, a:y, b:z come out as b:x, b:z, a:y.
    std::map<std::string, std::vector<std::string>> byProgram;
    for (const std::string& name : names) {
        if (placed.count(name)) continue;
        const std::string program = trackProgram(name);
        if (!byProgram.count(program)) programs.push_back(program);
        byProgram[program].push_back(name);
    }
    for (const std::string& program : programs) {
        for (const std::string& name : byProgram[program]) place(name);
    }
    return order;
}

std::vector<std::string> filterLanes(const std::vector<std::string>& lanes, const std::string& filter) {
    if (filter.empty()) return lanes;
    std::vector<std::string> shown;
    for (const std::string& lane : lanes) {
        // A plain substring test, anywhere in the name and case sensitive.
        if (lane.find(filter) != std::string::npos) shown.push_back(lane);
    }
    return shown;
}

bool readTypedValue(const std::string& text, float& value, std::string& why) {
    size_t first = text.find_first_not_of(" \t");
    size_t last = text.find_last_not_of(" \t");
    // Only spaces and tabs are trimmed. For two spaces, 1.5 and a space, `first` is 2 and `last`
    // is 4, so three characters are kept; a blank text gives npos and becomes empty.
    const std::string trimmed = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    float parsed = 0.0f;
    if (trimmed.empty() || !parseTrackValue(trimmed, parsed)) {
        why = "not a number";
        return false;
    }
    // Text can parse and still be no usable key value, so NaN and infinity get their own reasons.
    // `value` is written only after this test, and a failed call leaves the caller's number alone.
    if (!std::isfinite(parsed)) {
        why = std::isnan(parsed) ? "NaN is not a value" : "infinity is not a value";
        return false;
    }
    value = parsed;
    return true;
}

int32_t nextInterpolation(int32_t interpolation) {
    // 0, 1, 2 step up by one; 3 and anything out of range, such as -5 or 7, go to 0. The result
    // always differs from the input.
    return interpolation >= 0 && interpolation < 3 ? interpolation + 1 : 0;
}

// --- lanes -------------------------------------------------------------------

void TrackEditor::setLanes(std::vector<std::string> ordered) {
    // The filter stays in force over the new list. The selected lane is held by name, so a new
    // order doesn't move the selection to another track.
    all_ = std::move(ordered);
    shown_ = filterLanes(all_, filter_);
}

void TrackEditor::setFilter(const std::string& filter) {
    filter_ = filter;
    shown_ = filterLanes(all_, filter_);
}

// Searches the shown lanes only. A selected track that the filter hides therefore gives -1, and is
// found again once the filter lets it through.
int TrackEditor::laneIndexOf(const std::string& track) const {
    for (size_t i = 0; i < shown_.size(); ++i) {
        if (shown_[i] == track) return static_cast<int>(i);
    }
    return -1;
}

int TrackEditor::selectedLane() const { return laneIndexOf(selectedTrack_); }

void TrackEditor::selectLane(int index) {
    if (index >= 0 && index < static_cast<int>(shown_.size())) selectedTrack_ = shown_[index];
}

void TrackEditor::moveLaneSelection(int delta) {
    if (shown_.empty()) return;
    const int at = selectedLane();
    const int last = static_cast<int>(shown_.size()) - 1;
    // With no selected lane in view, moving up starts at the last lane and anything else at the
    // first. Otherwise the move stops at the ends without wrapping: lane 3 of 5 moved by 10 gives
    // lane 4.
    selectLane(at < 0 ? (delta < 0 ? last : 0) : std::clamp(at + delta, 0, last));
}

// --- selection -----------------------------------------------------------------

bool TrackEditor::isSelected(const std::string& track, int32_t row) const {
    return selection_.count(KeyPlace{track, row}) != 0;
}

const KeyPlace* TrackEditor::primary() const {
    // The remembered key may have left the selection since, by a toggle or a deletion, so it is
    // checked on each call. The fallback is the last place in set order: the greatest track name,
    // then its highest row. The pointer lasts only until the selection changes.
    if (hasPrimary_ && selection_.count(primary_)) return &primary_;
    return selection_.empty() ? nullptr : &*selection_.rbegin();
}

void TrackEditor::clearSelection() {
    selection_.clear();
    hasPrimary_ = false;
}

void TrackEditor::selectKey(const std::string& track, int32_t row, bool add) {
    const KeyPlace place{track, row};
    if (!add) selection_.clear();
    // Toggling a key off leaves `primary_` as it is; primary() notices when that key is no longer
    // selected.
    if (add && selection_.count(place)) {
        selection_.erase(place);
        return;
    }
    selection_.insert(place);
    primary_ = place;
    hasPrimary_ = true;
    selectedTrack_ = track;
}

void TrackEditor::makePrimary(const std::string& track, int32_t row) {
    // Keeps the primary key a member of the selection; any other place is ignored.
    if (!isSelected(track, row)) return;
    primary_ = KeyPlace{track, row};
    hasPrimary_ = true;
}

void TrackEditor::selectBox(int firstLane, int lastLane, double firstRow, double lastRow, bool add) {
    if (!add) clearSelection();
    // A box can be dragged in any direction, so both ends are put in order before the lanes are
    // cut to those shown. With no lanes shown, `lastLane` becomes -1 and the loop doesn't run.
    if (firstLane > lastLane) std::swap(firstLane, lastLane);
    if (firstRow > lastRow) std::swap(firstRow, lastRow);
    firstLane = std::max(firstLane, 0);
    lastLane = std::min(lastLane, static_cast<int>(shown_.size()) - 1);
    for (int lane = firstLane; lane <= lastLane; ++lane) {
        for (const SyncKey& key : doc_.keysOf(shown_[lane])) {
            // Both ends belong to the box.
            if (key.row < firstRow || key.row > lastRow) continue;
            selection_.insert(KeyPlace{shown_[lane], key.row});
        }
    }
}

void TrackEditor::selectAfter(double row) {
    clearSelection();
    for (const std::string& lane : shown_) {
        for (const SyncKey& key : doc_.keysOf(lane)) {
            // `row` may be fractional: 10.5 starts with the key on row 11.
            if (key.row >= row) selection_.insert(KeyPlace{lane, key.row});
        }
    }
}

void TrackEditor::forgetMissingKeys() {
    // erase() hands back the next element, which is why the iterator advances only in the other
    // branch. `primary_` needs no care here because primary() checks it against the selection.
    for (auto it = selection_.begin(); it != selection_.end();) {
        if (findKey(doc_.keysOf(it->track), it->row)) {
            ++it;
        } else {
            it = selection_.erase(it);
        }
    }
}

// --- commands ------------------------------------------------------------------

bool TrackEditor::applyEdits(const std::vector<std::pair<std::string, std::vector<KeyChange>>>& edits) {
    // With nothing to change, no gesture is opened and the message stays as the command set it.
    bool any = false;
    for (const auto& edit : edits) any = any || !edit.second.empty();
    if (!any) return false;
    doc_.beginGesture();
    bool ok = true;
    for (const auto& [track, changes] : edits) {
        // The loop runs on after a refusal, so endGesture() is always reached. A gesture left open
        // would block undo and redo, which the document refuses inside one.
        if (!changes.empty() && !doc_.edit(track, changes)) ok = false;
    }
    doc_.endGesture();
    if (!ok) message_ = "the edit was refused";
    return ok;
}

bool TrackEditor::insertAtPlayhead(double row) {
    message_.clear();
    if (selectedLane() < 0) {
        message_ = "select a lane first";
        return false;
    }
    int32_t at = 0;
    if (!keyRowOf(row, at)) {
        message_ = "the playhead is off the rows";
        return false;
    }
    const std::vector<SyncKey>& keys = doc_.keysOf(selectedTrack_);
    // The key that is already there becomes the selection, so the value field can edit it next;
    // the document is untouched.
    if (findKey(keys, at)) {
        selectKey(selectedTrack_, at, false);
        message_ = "a key is already on this row";
        return false;
    }
    // The value is read before the key exists, so the new key starts with what the track already
    // gave on that row.
    SyncKey key{at, static_cast<float>(valueAtRow(keys, at)), static_cast<int32_t>(KeyInterpolation::Step)};
    const auto before =
        std::lower_bound(keys.begin(), keys.end(), at, [](const SyncKey& k, int32_t r) { return k.row < r; });
    // No key sits on `at` at this point, so `before` is the first later key and the one in front
    // of it is the earlier neighbour. At begin() there is none, and the key stays Step.
    if (before != keys.begin()) key.interpolation = std::prev(before)->interpolation;
    if (!applyEdits({{selectedTrack_, {KeyChange{std::nullopt, key}}}})) return false;
    selectKey(selectedTrack_, at, false);
    return true;
}

bool TrackEditor::setSelectedValue(float value) {
    message_.clear();
    std::map<std::string, std::vector<KeyChange>> changes;
    for (const KeyPlace& place : selection_) {
        const SyncKey* key = findKey(doc_.keysOf(place.track), place.row);
        // Keys that already have the value are left out. When that is all of them, applyEdits gets
        // an empty list and the command reports no change.
        if (!key || key->value == value) continue;
        changes[place.track].push_back(KeyChange{key->row, SyncKey{key->row, value, key->interpolation}});
    }
    return applyEdits({changes.begin(), changes.end()});
}

bool TrackEditor::cycleInterpolation() {
    message_.clear();
    const KeyPlace* first = primary();
    if (!first) return false;
    const SyncKey* lead = findKey(doc_.keysOf(first->track), first->row);
    if (!lead) return false;
    // Taken once, from the primary key, so a mixed selection ends up uniform: with a primary at 1,
    // all selected keys go to 2, whatever they had.
    const int32_t next = nextInterpolation(lead->interpolation);
    std::map<std::string, std::vector<KeyChange>> changes;
    for (const KeyPlace& place : selection_) {
        const SyncKey* key = findKey(doc_.keysOf(place.track), place.row);
        if (!key || key->interpolation == next) continue;
        changes[place.track].push_back(KeyChange{key->row, SyncKey{key->row, key->value, next}});
    }
    return applyEdits({changes.begin(), changes.end()});
}

bool TrackEditor::deleteSelection() {
    message_.clear();
    std::map<std::string, std::vector<KeyChange>> changes;
    for (const KeyPlace& place : selection_) {
        if (findKey(doc_.keysOf(place.track), place.row))
            changes[place.track].push_back(KeyChange{place.row, std::nullopt});
    }
    const bool changed = applyEdits({changes.begin(), changes.end()});
    // Drops the places whose keys are gone. After a refusal it does no harm, since places with a
    // key on their row are kept.
    forgetMissingKeys();
    return changed;
}

bool TrackEditor::moveSelection(int32_t rows, float valueDelta) {
    message_.clear();
    if (rows == 0 && valueDelta == 0.0f) return false;
    std::map<std::string, std::vector<KeyChange>> changes;
    std::set<KeyPlace> moved;
    for (const KeyPlace& place : selection_) {
        const SyncKey* key = findKey(doc_.keysOf(place.track), place.row);
        if (!key) continue;
        int32_t to = 0;
        // One key that can't move refuses the whole move before anything is applied, so the
        // selected keys keep their distances.
        if (!shiftedRow(key->row, rows, to)) {
            message_ = "keys can't move before row 0";
            return false;
        }
        // `from` and `to` travel in one change and the document takes out every `from` first. Keys
        // on rows 4 and 8 moved by 4 thus become 8 and 12 without the first replacing the second.
        changes[place.track].push_back(KeyChange{key->row, SyncKey{to, key->value + valueDelta, key->interpolation}});
        moved.insert(KeyPlace{place.track, to});
    }
    if (!applyEdits({changes.begin(), changes.end()})) return false;
    // Still read from the old selection. `lead` points into `selection_` or at `primary_`, so its
    // row and track are copied out before the assignment below replaces the set.
    const KeyPlace* lead = primary();
    int32_t leadRow = 0;
    const bool hadLead = lead && shiftedRow(lead->row, rows, leadRow);
    const std::string leadTrack = lead ? lead->track : std::string();
    selection_ = moved;
    if (hadLead) {
        primary_ = KeyPlace{leadTrack, leadRow};
        hasPrimary_ = true;
    }
    return true;
}

bool TrackEditor::shiftTime(double row, int32_t rows, bool allLanes) {
    message_.clear();
    int32_t start = 0;
    if (rows == 0 || !keyRowOf(row, start)) return false;
    std::vector<std::string> lanes;
    if (allLanes) {
        lanes = shown_;
    } else if (selectedLane() >= 0) {
        lanes.push_back(selectedTrack_);
    }
    std::vector<std::pair<std::string, std::vector<KeyChange>>> edits;
    // The end of the removed span, exclusive. With `start` 16 and `rows` -4 it is 20: keys on 16
    // to 19 go and the key on 20 lands on 16. When time is added it equals `start`, so no key is
    // deleted.
    const int64_t removedEnd = rows < 0 ? static_cast<int64_t>(start) - rows : start;
    for (const std::string& lane : lanes) {
        std::vector<KeyChange> changes;
        for (const SyncKey& key : doc_.keysOf(lane)) {
            if (key.row < start) continue;
            if (key.row < removedEnd) {
                changes.push_back(KeyChange{key.row, std::nullopt});
                continue;
            }
            int32_t to = 0;
            // Leaves before applyEdits is called, so a key past the last row in one lane keeps all
            // lanes unshifted.
            if (!shiftedRow(key.row, rows, to)) {
                message_ = "keys would leave the rows";
                return false;
            }
            changes.push_back(KeyChange{key.row, SyncKey{to, key.value, key.interpolation}});
        }
        edits.emplace_back(lane, std::move(changes));
    }
    if (!applyEdits(edits)) return false;
    // The selection moves with its keys.
    std::set<KeyPlace> followed;
    for (const KeyPlace& place : selection_) {
        const bool shifted = place.row >= start && std::find(lanes.begin(), lanes.end(), place.track) != lanes.end();
        if (!shifted) {
            followed.insert(place);
        } else if (place.row >= removedEnd) {
            // Selected places inside the removed span match neither branch and drop out together
            // with their keys.
            followed.insert(KeyPlace{place.track, static_cast<int32_t>(place.row + rows)});
        }
    }
    selection_ = followed;
    hasPrimary_ = false;
    return true;
}

void TrackEditor::copySelection() {
    if (selection_.empty()) return;
    // The corner is needed before the offsets can be taken, hence two passes over the selection.
    int topLane = std::numeric_limits<int>::max();
    int32_t firstRow = std::numeric_limits<int32_t>::max();
    for (const KeyPlace& place : selection_) {
        const int lane = laneIndexOf(place.track);
        if (lane >= 0) topLane = std::min(topLane, lane);
        firstRow = std::min(firstRow, place.row);
    }
    clipboard_.clear();
    for (const KeyPlace& place : selection_) {
        const SyncKey* key = findKey(doc_.keysOf(place.track), place.row);
        const int lane = laneIndexOf(place.track);
        // Keys on lanes the filter hides are not copied, as they have no lane index to offset.
        if (!key || lane < 0) continue;
        // Values are copied, so the clipboard outlives later edits. Keys on lane 2 row 8 and lane
        // 4 row 12 are stored as offsets 0, 0 and 2, 4.
        clipboard_.push_back(ClipKey{lane - topLane, key->row - firstRow, key->value, key->interpolation});
    }
}

bool TrackEditor::paste(double row) {
    message_.clear();
    const int lane = selectedLane();
    int32_t at = 0;
    if (clipboard_.empty() || lane < 0 || !keyRowOf(row, at)) {
        message_ = clipboard_.empty() ? "nothing copied" : "select a lane first";
        return false;
    }
    std::map<std::string, std::vector<KeyChange>> changes;
    std::set<KeyPlace> pasted;
    for (const ClipKey& clip : clipboard_) {
        const int target = lane + clip.laneOffset;
        int32_t to = 0;
        // Keys that would land below the last shown lane or past the last row are left out; the
        // others are still pasted.
        if (target >= static_cast<int>(shown_.size()) || !shiftedRow(at, clip.rowOffset, to)) continue;
        const std::string& track = shown_[target];
        // With no `from`, a pasted key on an occupied row replaces the key there.
        changes[track].push_back(KeyChange{std::nullopt, SyncKey{to, clip.value, clip.interpolation}});
        pasted.insert(KeyPlace{track, to});
    }
    if (!applyEdits({changes.begin(), changes.end()})) return false;
    selection_ = pasted;
    hasPrimary_ = false;
    return true;
}

bool TrackEditor::undo() {
    const bool done = doc_.undo();
    // Places are matched by track and row alone, so one stays selected if the restored text has a
    // key on that row, whichever key it is.
    forgetMissingKeys();
    return done;
}

bool TrackEditor::redo() {
    const bool done = doc_.redo();
    forgetMissingKeys();
    return done;
}
