#include "studio/track_document.h"

#include "sync/track_text.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

namespace {

bool sameKey(const SyncKey& a, const SyncKey& b) {
    // Bits, not values: -0 and NaN payloads are edits too.
    return a.row == b.row && a.interpolation == b.interpolation &&
           std::memcmp(&a.value, &b.value, sizeof a.value) == 0;
}

// The length of a line's end: its '\n' and any CR before it.
size_t endLength(const std::string& line) {
    size_t n = 0;
    while (n < line.size() && (line[line.size() - 1 - n] == '\n' || line[line.size() - 1 - n] == '\r')) {
        ++n;
    }
    return n;
}

std::string endOf(const std::string& line) { return line.substr(line.size() - endLength(line)); }

// A key line's trailing comment with the blanks before it, without the
// line's end; empty when it has none.
std::string commentOf(const std::string& line) {
    const size_t contentEnd = line.size() - endLength(line);
    const size_t hash = line.find('#');
    if (hash >= contentEnd) {
        return std::string();
    }
    size_t start = hash;
    while (start > 0 && (line[start - 1] == ' ' || line[start - 1] == '\t')) {
        --start;
    }
    return line.substr(start, contentEnd - start);
}

// The columns more than half of a track's key lines share, when at least
// one of those pads its fields: the track is laid out as a table and new
// lines join it. None otherwise, and new lines are written plainly.
std::optional<KeyColumns> sharedColumns(const std::vector<std::string>& lines, const std::vector<size_t>& keyLines) {
    // The majority vote in one pass, then a count to confirm it.
    KeyColumns candidate;
    bool candidateValid = false;
    size_t votes = 0;
    for (const size_t line : keyLines) {
        KeyColumns columns;
        bool padded = false;
        const bool valid = keyColumnsOf(lines[line], columns, padded);
        if (votes == 0) {
            candidate = columns;
            candidateValid = valid;
            votes = 1;
        } else if (valid == candidateValid && (!valid || columns == candidate)) {
            ++votes;
        } else {
            --votes;
        }
    }
    if (votes == 0 || !candidateValid) {
        return std::nullopt;
    }
    size_t count = 0;
    bool anyPadded = false;
    for (const size_t line : keyLines) {
        KeyColumns columns;
        bool padded = false;
        if (keyColumnsOf(lines[line], columns, padded) && columns == candidate) {
            ++count;
            anyPadded = anyPadded || padded;
        }
    }
    if (2 * count <= keyLines.size() || !anyPadded) {
        return std::nullopt;
    }
    return candidate;
}

// Where a line's comment starts; the line's size when it has none.
size_t commentColumn(const std::string& line) { return std::min(line.find('#'), line.size()); }

// A key's line, without its end, followed by the comment (with the blanks
// before it) of the line it replaces. In a track laid out as a table the
// fields take its columns and the comment keeps its column when the fields
// leave room for it.
std::string keyLine(const SyncKey& key, const std::optional<KeyColumns>& layout, const std::string& comment,
                    size_t column) {
    if (!layout) {
        return formatTrackKey(key) + comment;
    }
    std::string line = formatTrackKey(key, *layout);
    const size_t hash = comment.find('#');
    if (comment.empty() || comment.find('\t') < hash) {
        return line + comment;
    }
    line.append(line.size() < column ? column - line.size() : 1, ' ');
    return line + comment.substr(hash);
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t next = text.find('\n', pos);
        next = next == std::string::npos ? text.size() : next + 1;
        lines.push_back(text.substr(pos, next - pos));
        pos = next;
    }
    return lines;
}

const std::vector<SyncKey>& noKeys() {
    static const std::vector<SyncKey> none;
    return none;
}

}  // namespace

bool TrackDocument::validTrackName(const std::string& name) {
    if (name.empty()) {
        return false;
    }
    for (const char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= ' ' || u == 0x7F || c == '#') {
            return false;
        }
    }
    return true;
}

bool TrackDocument::load(const std::string& text, const std::string& fileName, std::string& error) {
    std::vector<NamedTrack> parsed;
    if (!parseTrackSet(text, fileName, parsed, error)) {
        return false;
    }
    setText(text, parsed);
    open_ = Step();
    history_.clear();
    done_ = 0;
    historyBytes_ = 0;
    ++revision_;
    return true;
}

void TrackDocument::setText(const std::string& text, std::vector<NamedTrack>& parsed) {
    std::vector<std::string> lines = splitLines(text);
    size_t crlf = 0;
    size_t lf = 0;
    for (const std::string& line : lines) {
        if (!line.empty() && line.back() == '\n') {
            ++(line.size() > 1 && line[line.size() - 2] == '\r' ? crlf : lf);
        }
    }
    lineEnd_ = crlf > lf ? "\r\n" : "\n";

    sections_.assign(parsed.size() + 1, Section());
    tracks_.clear();
    tracks_.reserve(parsed.size());
    // Headings are 1-based line numbers; a section runs up to the next one.
    size_t begin = 0;
    for (size_t i = 0; i <= parsed.size(); ++i) {
        const size_t end = i < parsed.size() ? parsed[i].line - 1 : lines.size();
        Section& section = sections_[i];
        section.lines.assign(std::make_move_iterator(lines.begin() + static_cast<std::ptrdiff_t>(begin)),
                             std::make_move_iterator(lines.begin() + static_cast<std::ptrdiff_t>(end)));
        if (i > 0) {
            const NamedTrack& track = parsed[i - 1];
            section.keyLines.reserve(track.keyLines.size());
            for (const size_t line : track.keyLines) {
                section.keyLines.push_back(line - track.line);
            }
        }
        begin = end;
    }
    for (NamedTrack& track : parsed) {
        tracks_.push_back(DocumentTrack{std::move(track.name), std::move(track.keys)});
    }
}

std::string TrackDocument::text() const {
    size_t size = 0;
    for (const Section& section : sections_) {
        for (const std::string& line : section.lines) {
            size += line.size();
        }
    }
    std::string out;
    out.reserve(size);
    for (const Section& section : sections_) {
        for (const std::string& line : section.lines) {
            out += line;
        }
    }
    return out;
}

int TrackDocument::findTrack(const std::string& name) const {
    for (size_t i = 0; i < tracks_.size(); ++i) {
        if (tracks_[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const std::vector<SyncKey>& TrackDocument::keysOf(const std::string& name) const {
    const int index = findTrack(name);
    return index < 0 ? noKeys() : tracks_[static_cast<size_t>(index)].keys;
}

bool TrackDocument::edit(const std::string& trackName, const std::vector<KeyChange>& changes) {
    if (!validTrackName(trackName)) {
        return false;
    }
    const int found = findTrack(trackName);
    const std::vector<SyncKey>& old = found < 0 ? noKeys() : tracks_[static_cast<size_t>(found)].keys;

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
                return false;
            }
            const size_t index = static_cast<size_t>(it - old.begin());
            if (takenBy[index] != kNone) {
                return false;
            }
            takenBy[index] = c;
        }
        if (change.to) {
            // The text form reads interpolations in -128..127 only.
            if (change.to->interpolation < -128 || change.to->interpolation > 127) {
                return false;
            }
            placing.push_back(c);
        }
    }
    const auto rowOf = [&](size_t c) { return changes[c].to->row; };
    std::sort(placing.begin(), placing.end(), [&](size_t a, size_t b) { return rowOf(a) < rowOf(b); });
    for (size_t i = 1; i < placing.size(); ++i) {
        if (rowOf(placing[i - 1]) == rowOf(placing[i])) {
            return false;
        }
    }

    // The keys as they will stand, each with the old key whose line it takes
    // over. A staying key's line stays where it is.
    struct Placed {
        SyncKey key;
        size_t old;   // kNone: a new line
        bool stays;   // it kept its row, so its line cannot move
        bool anchored;  // its line stays where it is
        std::string comment;
        size_t commentColumn;
        std::string end;
    };
    std::vector<Placed> placed;
    std::vector<size_t> removed;  // old key indices whose lines go
    std::vector<bool> consumed(changes.size(), false);
    for (size_t i = 0; i < old.size(); ++i) {
        if (takenBy[i] != kNone) {
            const KeyChange& change = changes[takenBy[i]];
            if (change.to) {
                placed.push_back(Placed{*change.to, i, false, false, {}, 0, {}});
                consumed[takenBy[i]] = true;
            } else {
                removed.push_back(i);
            }
            continue;
        }
        const auto hit = std::lower_bound(placing.begin(), placing.end(), old[i].row,
                                          [&](size_t c, int32_t row) { return rowOf(c) < row; });
        if (hit == placing.end() || rowOf(*hit) != old[i].row) {
            placed.push_back(Placed{old[i], i, true, false, {}, 0, {}});
        } else if (!changes[*hit].from) {
            // A key put on an existing row changes that key where it stands.
            placed.push_back(Placed{*changes[*hit].to, i, true, false, {}, 0, {}});
            consumed[*hit] = true;
        } else {
            removed.push_back(i);  // a moved key lands on it
        }
    }
    for (const size_t c : placing) {
        if (!consumed[c]) {
            placed.push_back(Placed{*changes[c].to, kNone, false, false, {}, 0, {}});
        }
    }
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.key.row < b.key.row; });

    if (removed.empty() && placed.size() == old.size()) {
        bool same = true;
        for (size_t i = 0; i < placed.size() && same; ++i) {
            same = placed[i].old == i && sameKey(placed[i].key, old[i]);
        }
        if (same) {
            return true;
        }
    }

    size_t s = static_cast<size_t>(found) + 1;
    if (found < 0) {
        // The last line of the text gets an end before a heading follows it.
        for (size_t last = sections_.size(); last-- > 0;) {
            if (!sections_[last].lines.empty()) {
                const std::string& line = sections_[last].lines.back();
                if (line.back() != '\n') {
                    perform(Op{Op::Kind::ReplaceLine, last, sections_[last].lines.size() - 1, line + lineEnd_});
                }
                break;
            }
        }
        perform(Op{Op::Kind::AddTrack, 0, 0, trackName});
        s = sections_.size() - 1;
        perform(Op{Op::Kind::InsertLine, s, 0, "track " + trackName + lineEnd_});
    }
    Section& section = sections_[s];
    const std::vector<size_t> oldLines = section.keyLines;
    const std::optional<KeyColumns> layout = sharedColumns(section.lines, oldLines);

    // A moved key keeps its line when that line still lies between its new
    // neighbours'; the others are taken out and put back in row order.
    constexpr size_t kEnd = std::numeric_limits<size_t>::max();
    std::vector<size_t> nextStaying(placed.size() + 1, kEnd);
    for (size_t k = placed.size(); k-- > 0;) {
        nextStaying[k] = placed[k].stays ? oldLines[placed[k].old] : nextStaying[k + 1];
    }
    std::vector<size_t> erased;
    for (const size_t i : removed) {
        erased.push_back(oldLines[i]);
    }
    size_t lastLine = 0;  // the heading
    for (size_t k = 0; k < placed.size(); ++k) {
        Placed& p = placed[k];
        if (p.old == kNone) {
            continue;
        }
        const size_t line = oldLines[p.old];
        p.anchored = p.stays || (line > lastLine && line < nextStaying[k + 1]);
        const std::string& text = section.lines[line];
        if (p.anchored) {
            lastLine = line;
            if (!sameKey(p.key, old[p.old])) {
                perform(Op{Op::Kind::ReplaceLine, s, line,
                           keyLine(p.key, layout, commentOf(text), commentColumn(text)) + endOf(text)});
            }
        } else {
            p.comment = commentOf(text);
            p.commentColumn = commentColumn(text);
            p.end = endOf(text);
            erased.push_back(line);
        }
    }
    std::sort(erased.begin(), erased.end());
    for (size_t e = erased.size(); e-- > 0;) {
        perform(Op{Op::Kind::EraseLine, s, erased[e], std::string()});
    }

    std::vector<size_t> keyLines;
    keyLines.reserve(placed.size());
    size_t inserted = 0;
    size_t previous = 0;  // the line the next new line goes after
    for (Placed& p : placed) {
        if (p.anchored) {
            const size_t line = oldLines[p.old];
            const size_t before = static_cast<size_t>(std::lower_bound(erased.begin(), erased.end(), line) - erased.begin());
            previous = line - before + inserted;
        } else {
            std::string& prior = section.lines[previous];
            if (prior.back() != '\n') {
                perform(Op{Op::Kind::ReplaceLine, s, previous, prior + lineEnd_});
            }
            ++previous;
            perform(Op{Op::Kind::InsertLine, s, previous,
                       keyLine(p.key, layout, p.comment, p.commentColumn) + (p.end.empty() ? lineEnd_ : p.end)});
            ++inserted;
        }
        keyLines.push_back(previous);
    }
    section.keyLines = std::move(keyLines);
    std::vector<SyncKey>& keys = tracks_[s - 1].keys;
    keys.clear();
    for (const Placed& p : placed) {
        keys.push_back(p.key);
    }

    ++revision_;
    if (!inGesture()) {
        closeStep();
    }
    return true;
}

void TrackDocument::apply(Op& op) {
    switch (op.kind) {
    case Op::Kind::InsertLine: {
        std::vector<std::string>& lines = sections_[op.section].lines;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(op.line), std::move(op.text));
        op.text.clear();
        op.kind = Op::Kind::EraseLine;
        break;
    }
    case Op::Kind::EraseLine: {
        std::vector<std::string>& lines = sections_[op.section].lines;
        op.text = std::move(lines[op.line]);
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(op.line));
        op.kind = Op::Kind::InsertLine;
        break;
    }
    case Op::Kind::ReplaceLine:
        std::swap(sections_[op.section].lines[op.line], op.text);
        break;
    case Op::Kind::AddTrack:
        sections_.emplace_back();
        tracks_.push_back(DocumentTrack{op.text, {}});
        op.kind = Op::Kind::RemoveTrack;
        break;
    case Op::Kind::RemoveTrack:
        sections_.pop_back();
        tracks_.pop_back();
        op.kind = Op::Kind::AddTrack;
        break;
    case Op::Kind::ReplaceText: {
        std::string current = text();
        std::vector<NamedTrack> parsed;
        std::string error;
        // It was read once already; it reads the same again.
        if (parseTrackSet(op.text, "", parsed, error)) {
            setText(op.text, parsed);
            op.text = std::move(current);
        }
        break;
    }
    }
}

void TrackDocument::perform(Op op) {
    apply(op);
    keep(std::move(op));
}

void TrackDocument::keep(Op op) {
    open_.bytes += sizeof(Op) + op.text.capacity();
    if (op.kind == Op::Kind::EraseLine || op.kind == Op::Kind::ReplaceLine) {
        // The line it puts back or swaps in sits in the text until then.
        open_.bytes += sections_[op.section].lines[op.line].capacity();
    }
    open_.ops.push_back(std::move(op));
}

void TrackDocument::closeStep() {
    if (open_.ops.empty()) {
        return;
    }
    // A new step ends the redo branch.
    for (size_t i = done_; i < history_.size(); ++i) {
        historyBytes_ -= history_[i].bytes;
    }
    history_.erase(history_.begin() + static_cast<std::ptrdiff_t>(done_), history_.end());
    historyBytes_ += open_.bytes;
    history_.push_back(std::move(open_));
    open_ = Step();
    done_ = history_.size();
    while (history_.size() > 1 && (history_.size() > kMaxSteps || historyBytes_ > kMaxHistoryBytes)) {
        historyBytes_ -= history_.front().bytes;
        history_.pop_front();
        --done_;
    }
}

void TrackDocument::beginGesture() { ++gestureDepth_; }

void TrackDocument::endGesture() {
    if (gestureDepth_ == 0) {
        return;
    }
    if (--gestureDepth_ == 0) {
        closeStep();
    }
}

bool TrackDocument::replaceText(const std::string& text, const std::string& fileName, std::string& error) {
    std::vector<NamedTrack> parsed;
    if (!parseTrackSet(text, fileName, parsed, error)) {
        return false;
    }
    std::string current = this->text();
    if (current == text) {
        return true;
    }
    closeStep();
    setText(text, parsed);
    keep(Op{Op::Kind::ReplaceText, 0, 0, std::move(current)});
    open_.bytes += text.size();
    closeStep();
    ++revision_;
    return true;
}

void TrackDocument::rederiveKeys(size_t s) {
    Section& section = sections_[s];
    std::string text;
    for (const std::string& line : section.lines) {
        text += line;
    }
    std::vector<NamedTrack> parsed;
    std::string error;
    // The section holds one heading and the keys it had; it always reads.
    if (!parseTrackSet(text, "", parsed, error) || parsed.size() != 1) {
        return;
    }
    tracks_[s - 1].keys = std::move(parsed[0].keys);
    section.keyLines.clear();
    for (const size_t line : parsed[0].keyLines) {
        section.keyLines.push_back(line - 1);
    }
}

void TrackDocument::step(Step& step, bool backwards) {
    std::vector<size_t> touched;
    const size_t n = step.ops.size();
    for (size_t i = 0; i < n; ++i) {
        Op& op = step.ops[backwards ? n - 1 - i : i];
        apply(op);
        if (op.kind == Op::Kind::InsertLine || op.kind == Op::Kind::EraseLine || op.kind == Op::Kind::ReplaceLine) {
            touched.push_back(op.section);
        }
    }
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (const size_t s : touched) {
        if (s > 0 && s < sections_.size()) {
            rederiveKeys(s);
        }
    }
    ++revision_;
}

bool TrackDocument::undo() {
    if (!canUndo()) {
        return false;
    }
    --done_;
    step(history_[done_], true);
    return true;
}

bool TrackDocument::redo() {
    if (!canRedo()) {
        return false;
    }
    step(history_[done_], false);
    ++done_;
    return true;
}

bool TrackDocument::canUndo() const { return !inGesture() && done_ > 0; }

bool TrackDocument::canRedo() const { return !inGesture() && done_ < history_.size(); }
