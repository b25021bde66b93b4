/*
 * Edits sync tracks inside their text file, so that comments, spacing and line ends survive. The
 * text is held as lines in sections, one per track after a first one for what precedes any
 * heading; sections_[i + 1] and tracks_[i] belong together throughout. An edit is planned on the
 * keys, then carried out as line operations that each turn into their own inverse and collect in
 * open_. closeStep() moves them into history_, right away or when the outermost gesture ends, and
 * undo and redo replay them and read the touched sections' keys from the text again.
 */
#include "studio/track_document.h"

#include "sync/track_text.h"

#include <algorithm>
#include <optional>

namespace {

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
    // find() gives npos, the largest size_t, when there is no '#', so this one test covers that
    // too.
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
        // Lines vote for their columns, and the unreadable ones vote together as one group. A
        // differing line cancels a vote, so a layout held by more than half must be the one left.
        // The reverse doesn't hold: for A, B, C the candidate ends as C with one vote, which is
        // why the count below is needed.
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
    // Exactly half isn't enough: 2 of 4 lines give 4 <= 4 and no layout.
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
    // A tab's width depends on where it stands, so blanks holding one can't be recounted into a
    // column; the comment then keeps its own blanks.
    if (comment.empty() || comment.find('\t') < hash) {
        return line + comment;
    }
    // For a comment at column 20, fields of 12 characters get 8 blanks and fields of 22 get one,
    // so the comment never touches the fields.
    line.append(line.size() < column ? column - line.size() : 1, ' ');
    return line + comment.substr(hash);
}

// Each line keeps its '\n', so joining the lines gives the text back byte for byte. Text not
// ending in '\n' leaves a last line without an end, which the editing code has to complete before
// adding a line after it.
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

// A static, so that callers can hold a reference to the keys of a track that doesn't exist.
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
        // Through unsigned char, as UTF-8 bytes above 0x7F are negative where char is signed and
        // would be taken for control characters.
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
    // Recorded operations address lines by section and index in the old text, so neither open nor
    // finished steps may outlive it.
    open_ = Step();
    history_.clear();
    done_ = 0;
    historyBytes_ = 0;
    ++revision_;
    return true;
}

// `parsed` must come from this same text, as its line numbers cut the sections. Its names and keys
// are moved out, so the caller can't use them afterwards.
void TrackDocument::setText(const std::string& text, std::vector<NamedTrack>& parsed) {
    std::vector<std::string> lines = splitLines(text);
    size_t crlf = 0;
    size_t lf = 0;
    for (const std::string& line : lines) {
        if (!line.empty() && line.back() == '\n') {
            ++(line.size() > 1 && line[line.size() - 2] == '\r' ? crlf : lf);
        }
    }
    // New lines get the end that the majority of lines has; a tie, or a text with no line ends,
    // gives '\n'.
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

// The reference points into the document, so use it before the next edit, undo, redo or load.
const std::vector<SyncKey>& TrackDocument::keysOf(const std::string& name) const {
    const int index = findTrack(name);
    return index < 0 ? noKeys() : tracks_[static_cast<size_t>(index)].keys;
}

bool TrackDocument::edit(const std::string& trackName, const std::vector<KeyChange>& changes) {
    if (!validTrackName(trackName)) {
        return false;
    }
    const int found = findTrack(trackName);
    // A reference into tracks_, which addTrackSection() may reallocate: it must not be read once
    // the plan is made.
    const std::vector<SyncKey>& old = found < 0 ? noKeys() : tracks_[static_cast<size_t>(found)].keys;
    const std::vector<size_t> noLines;
    const KeyEditPlan plan =
        planKeyEdit(old, found < 0 ? noLines : sections_[static_cast<size_t>(found) + 1].keyLines, changes);
    if (plan.outcome == KeyEditOutcome::Refused) {
        return false;
    }
    // A change that alters nothing succeeds without a step or a new revision, and without creating
    // the track.
    if (plan.outcome == KeyEditOutcome::Unchanged) {
        return true;
    }
    const size_t s = found < 0 ? addTrackSection(trackName) : static_cast<size_t>(found) + 1;
    applyKeyEdit(s, plan);
    ++revision_;
    // Inside a gesture the operations stay in open_, so a whole drag is undone at once.
    if (!inGesture()) {
        closeStep();
    }
    return true;
}

size_t TrackDocument::addTrackSection(const std::string& trackName) {
    // The last line of the text gets an end before a heading follows it.
    for (size_t last = sections_.size(); last-- > 0;) {
        // Looks backwards for the last section with lines, as section 0 is empty when the text
        // starts with a heading.
        if (!sections_[last].lines.empty()) {
            const std::string& line = sections_[last].lines.back();
            if (line.back() != '\n') {
                perform(Op{Op::Kind::ReplaceLine, last, sections_[last].lines.size() - 1, line + lineEnd_});
            }
            break;
        }
    }
    // The section must exist before its heading can be inserted. Undo runs the other way round:
    // the heading goes first, then RemoveTrack drops the last section.
    perform(Op{Op::Kind::AddTrack, 0, 0, trackName});
    const size_t s = sections_.size() - 1;
    perform(Op{Op::Kind::InsertLine, s, 0, "track " + trackName + lineEnd_});
    return s;
}

void TrackDocument::applyKeyEdit(size_t s, const KeyEditPlan& plan) {
    Section& section = sections_[s];
    // A copy, because the plan's `from` indexes the keys as they were before the edit.
    const std::vector<size_t> oldLines = section.keyLines;
    // Worked out before any line changes, so the edit's own lines don't sway the vote.
    const std::optional<KeyColumns> layout = sharedColumns(section.lines, oldLines);

    // Lines that stay are rewritten where they are; a line taken to a new
    // place carries its comment and its end there.
    struct Carried {
        std::string comment;
        size_t commentColumn = 0;
        std::string end;
    };
    std::vector<Carried> carried(plan.keys.size());
    for (size_t k = 0; k < plan.keys.size(); ++k) {
        const PlannedKey& p = plan.keys[k];
        if (!p.from) {
            continue;
        }
        const size_t line = oldLines[*p.from];
        const std::string& text = section.lines[line];
        if (!p.keepsLine) {
            // Saved ahead of the erasing, after which the old line numbers no longer point at the
            // same text. Replacing lines in this pass keeps the count, so those numbers hold until
            // then.
            carried[k] = Carried{commentOf(text), commentColumn(text), endOf(text)};
        } else if (p.rewritten) {
            perform(Op{Op::Kind::ReplaceLine, s, line,
                       keyLine(p.key, layout, commentOf(text), commentColumn(text)) + endOf(text)});
        }
    }
    const std::vector<size_t>& erased = plan.erasedLines;
    for (size_t e = erased.size(); e-- > 0;) {
        perform(Op{Op::Kind::EraseLine, s, erased[e], std::string()});
    }

    std::vector<size_t> keyLines;
    keyLines.reserve(plan.keys.size());
    size_t inserted = 0;
    // Starting at 0, the heading, puts a new first key directly under it.
    size_t previous = 0;  // the line the next new line goes after
    for (size_t k = 0; k < plan.keys.size(); ++k) {
        const PlannedKey& p = plan.keys[k];
        if (p.keepsLine) {
            const size_t line = oldLines[*p.from];
            const size_t before =
                static_cast<size_t>(std::lower_bound(erased.begin(), erased.end(), line) - erased.begin());
            previous = line - before + inserted;
        } else {
            // The text's last line may lack an end, and a line inserted after it would run on from
            // it.
            std::string& prior = section.lines[previous];
            if (prior.back() != '\n') {
                perform(Op{Op::Kind::ReplaceLine, s, previous, prior + lineEnd_});
            }
            ++previous;
            const Carried& c = carried[k];
            // A new key has no end to carry, nor has a key moved from an unfinished last line, so
            // both take the document's.
            perform(Op{Op::Kind::InsertLine, s, previous,
                       keyLine(p.key, layout, c.comment, c.commentColumn) + (c.end.empty() ? lineEnd_ : c.end)});
            ++inserted;
        }
        keyLines.push_back(previous);
    }
    section.keyLines = std::move(keyLines);
    std::vector<SyncKey>& keys = tracks_[s - 1].keys;
    keys.clear();
    for (const PlannedKey& p : plan.keys) {
        keys.push_back(p.key);
    }
}

// Carries out the operation and turns it into its inverse in place: InsertLine at 4 hands its text
// to the document and becomes EraseLine at 4, which takes the text back when run. ReplaceLine
// swaps, so it is its own inverse. Indexes are right only if operations are run back in exact
// reverse order.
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
    case Op::Kind::ReplaceLine: std::swap(sections_[op.section].lines[op.line], op.text); break;
    // The name is copied and stays in op.text, so the track can be added again on redo.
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
        // Taken before setText() discards it, since it becomes the text that the next run
        // restores.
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

// Applied before being kept, so what is recorded is already the inverse, and keep() relies on
// that.
void TrackDocument::perform(Op op) {
    apply(op);
    keep(std::move(op));
}

void TrackDocument::keep(Op op) {
    open_.bytes += sizeof(Op) + op.text.capacity();
    // After an insertion the text is in the document and op.text is empty, but undo will bring it
    // back into the step. Counting it now keeps a step's bytes fixed, as historyBytes_ subtracts
    // the same figure when the step is dropped.
    if (op.kind == Op::Kind::EraseLine || op.kind == Op::Kind::ReplaceLine) {
        // The line it puts back or swaps in sits in the text until then.
        open_.bytes += sections_[op.section].lines[op.line].capacity();
    }
    open_.ops.push_back(std::move(op));
}

void TrackDocument::closeStep() {
    // A gesture that changed nothing leaves no step and keeps the redo branch.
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
    // The newest step stays even if it alone exceeds the byte limit, so the last change can be
    // undone. done_ falls with each step dropped at the front, as it is an index into history_.
    while (history_.size() > 1 && (history_.size() > kMaxSteps || historyBytes_ > kMaxHistoryBytes)) {
        historyBytes_ -= history_.front().bytes;
        history_.pop_front();
        --done_;
    }
}

void TrackDocument::beginGesture() { ++gestureDepth_; }

// Gestures nest, and just the outermost one closes the step; an end without a beginning is
// ignored.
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
    // Edits pending from an open gesture become a step of their own first, so the replacement is
    // undone separately from them.
    closeStep();
    setText(text, parsed);
    // Kept without perform(), because the text is already parsed and set; the operation holds the
    // old text, as if apply() had just run.
    keep(Op{Op::Kind::ReplaceText, 0, 0, std::move(current)});
    // After an undo the operation holds the new text instead, so its size counts as well.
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
        // Running a line operation yields another of these three kinds, so the test works after
        // the kind has flipped. ReplaceText isn't listed, as setText() sets the keys itself.
        if (op.kind == Op::Kind::InsertLine || op.kind == Op::Kind::EraseLine || op.kind == Op::Kind::ReplaceLine) {
            touched.push_back(op.section);
        }
    }
    // A section touched by many operations is parsed just once, after the last of them.
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (const size_t s : touched) {
        // Section 0 has no track, and undoing a new track removes a section that its line
        // operations named.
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
    // done_ counts the steps in effect, so the last of them is at done_ - 1 and the next to redo
    // at done_. With three steps done, undo runs history_[2] and redo runs it again.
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

// Closed during a gesture: the operations in open_ have already shifted lines, and an earlier step
// run beneath them would hit the wrong ones.
bool TrackDocument::canUndo() const { return !inGesture() && done_ > 0; }

bool TrackDocument::canRedo() const { return !inGesture() && done_ < history_.size(); }
