/*
 * Expands compact text tables into a timed list of notes. songSections() lays the rows of kSong
 * end to end and turns bar counts into row ranges; songEvents() then builds a SectionContext per
 * section and hands it to the add functions, which read one character or word per step and append
 * to a shared event list. That list is grouped by section and part, so it is sorted by row at the
 * end. Nothing is random or changed after set-up, so repeated calls give the same song. The
 * pattern tables are maps built during static initialisation, so songEvents() must not be called
 * from another static initialiser.
 */
#include "synth/song.h"

#include "synth/dsp_common.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

namespace synth {
namespace {

// ---------------------------------------------------------------------------
// Patterns. One character (or, for melodies, one word) per sixteenth step,
// 16 steps per bar; a pattern repeats when the section outlasts it.
//   drums:   X accent, x normal, o soft, . rest
//   bass:    x root, o root an octave up, = hold the previous note, . rest
//   pad:     "hold" sustains each chord; otherwise x starts a chord, = holds
//   arp:     0-3 pick a tone of the chord's arpeggio, . rest
//   melody:  a note name starts a note, . holds it, - rests
// ---------------------------------------------------------------------------

const std::map<std::string, std::string> kDrumPatterns = {
    {"four", "X...X...X...X..."},
    {"backbeat", "....X.......X..."},
    {"backbeatFill", "....X.......X.......X.......X.......X.......X.......X.......X.xX"},
    {"hats8", "..x...x...x...x."},
    {"hats16", "oo.ooo.ooo.ooo.x"},
    {"offbeat", "..X...X...X...X."},
    {"hit", "X..............................."},
};

// The "hit" patterns are two bars long, matching the two-bar section that uses them; a one-bar
// version would wrap round and strike again in the second bar.
const std::map<std::string, std::string> kBassPatterns = {
    {"offbeat", "..x...x...x...x."},
    {"rolling", ".xxx.xxx.xxo.xxx"},
    {"hit", "x===============................"},
};

// addPad compares the whole looked-up text with "hold", so that entry works only on its own and
// not joined to another with '+'.
const std::map<std::string, std::string> kPadPatterns = {
    {"hold", "hold"},
    {"stabs", "x=.x=.x=..x=.x=."},
    {"hit", "x=======........................"},
};

// The digits index Chord::arp directly; addArp treats characters outside 0 to 3 as rests.
const std::map<std::string, std::string> kArpPatterns = {
    {"arpSoft", "0.2.1.3.0.2.1.3."},
    {"arpRun", "0213021302130213"},
};

// Adjacent string literals are glued together without a separator, so the space at the end of each
// line keeps its last word apart from the next line's first. leadA and leadB have 16 words per
// line, the bell parts 32.
const std::map<std::string, std::string> kMelodies = {
    // Under Am Am F F C C G G.
    {"leadA",
     "a4 . c5 . e5 . a5 . . . g5 . e5 . . . "
     "d5 . e5 . . . c5 . . . b4 . a4 . . . "
     "a4 . c5 . f5 . a5 . . . g5 . f5 . . . "
     "e5 . f5 . . . c5 . . . a4 . - . . . "
     "g4 . c5 . e5 . g5 . . . f5 . e5 . . . "
     "d5 . e5 . . . g5 . . . e5 . c5 . . . "
     "b4 . d5 . g5 . b5 . . . a5 . g5 . . . "
     "d5 . . . b4 . . . d5 . e5 . . . - . "},
    {"leadB",
     "e5 . a5 . e5 . c6 . . . b5 . a5 . e5 . "
     "g5 . . . e5 . . . d5 . c5 . d5 . e5 . "
     "f5 . a5 . f5 . c6 . . . a5 . g5 . f5 . "
     "e5 . . . c5 . . . a4 . . . c5 . . . "
     "e5 . g5 . e5 . c6 . . . b5 . g5 . e5 . "
     "g5 . . . e5 . . . c5 . d5 . e5 . g5 . "
     "d5 . g5 . b5 . d6 . . . b5 . a5 . g5 . "
     "a5 . . . g5 . . . b5 . . . . . - . "},
    {"bellIntro",
     "e5 . . . . . . . a4 . . . . . . . - . . . . . . . . . . . . . . . "
     "f5 . . . . . . . a4 . . . . . . . - . . . . . . . . . . . . . . . "
     "g5 . . . . . . . c5 . . . . . . . - . . . . . . . . . . . . . . . "
     "d5 . . . . . . . b4 . . . . . . . - . . . . . . . . . . . . . . . "},
    {"bellSlow",
     "e5 . . . . . . . . . . . . . . . d5 . . . . . . . c5 . . . b4 . . . "
     "c5 . . . . . . . . . . . . . . . a4 . . . . . . . c5 . . . f5 . . . "
     "e5 . . . . . . . . . . . . . . . g5 . . . . . . . e5 . . . c5 . . . "
     "d5 . . . . . . . . . . . . . . . b4 . . . . . . . d5 . . . g5 . . . "},
    {"bellHit", "a5 . . . . . . . . . . . . . . . - . . . . . . . . . . . . . . . "},
};

// Notes are MIDI numbers on the same scale as parseNoteName: the 33 under Am is a1, (1 + 1) * 12 +
// 9.
struct Chord {
    int bassRoot;
    // Sounded together. The voicings stay close from chord to chord: Am to F moves only 64 to 65.
    int pad[4];
    // Picked one at a time by the digits 0 to 3, so the size must match the range addArp accepts.
    int arp[4];
};

// Sections keep pointers to these entries, and addPad compares those pointers to see whether two
// bars share a chord. "Am" must stay, because chordsForBars falls back to it.
const std::map<std::string, Chord> kChords = {
    {"Am", {33, {57, 60, 64, 69}, {69, 72, 76, 81}}},
    {"F", {29, {57, 60, 65, 69}, {65, 69, 72, 77}}},
    {"C", {36, {55, 60, 64, 67}, {67, 72, 76, 79}}},
    {"G", {31, {55, 59, 62, 67}, {67, 71, 74, 79}}},
};

// One chord name per bar, repeated over the section.
const std::map<std::string, std::string> kProgressions = {
    {"main", "Am Am F F C C G G"},
    {"home", "Am"},
};

// ---------------------------------------------------------------------------
// The song table. "-" leaves a part silent; "a+b" plays pattern a, then b.
// Brightness opens or closes the bass, pad and arp filters across a section.
// ---------------------------------------------------------------------------

struct SectionSpec {
    const char* name;
    // Must be above zero, since brightnessAt divides by the section's length in rows.
    int bars;
    // A key of kProgressions; an unknown one plays Am throughout.
    const char* chords;
    const char* kick;
    const char* clap;
    const char* hats;
    const char* openHats;
    const char* bass;
    const char* pad;
    const char* arp;
    const char* lead;
    const char* bell;
    // Brightness at the section's first row, moving in a straight line to brightTo at its end.
    float brightFrom;
    float brightTo;
    bool crash;     // a crash on the first beat
    int rollBars;   // snare roll over the last bars
    int riserBars;  // noise riser over the last bars
};

// Table order is playing order. Entries are filled by position, so a new field in SectionSpec has
// to be added at the same place in each row. Parts restart with their section: the 16-bar "main"
// plays the 8-bar leadA twice, while "finale" fits leadA and leadB once each.
const SectionSpec kSong[] = {
    // name      bars chords  kick    clap            hats      openHats   bass       pad     arp        lead bell
    // bright       crash  roll riser
    {"intro", 8, "main", "-", "-", "-", "-", "-", "hold", "arpSoft", "-", "bellIntro", 0.05f, 0.45f, false, 0, 2},
    {"build", 8, "main", "four", "-", "hats8", "-", "offbeat", "hold", "arpRun", "-", "-", 0.30f, 0.75f, true, 2, 4},
    {"main", 16, "main", "four", "backbeat", "hats16", "offbeat", "rolling", "hold", "arpRun", "leadA", "-", 0.85f,
     0.85f, true, 0, 0},
    {"drive", 8, "main", "four", "backbeatFill", "hats16", "offbeat", "rolling", "stabs", "arpRun", "-", "bellIntro",
     0.80f, 0.65f, true, 0, 0},
    {"breakdown", 8, "main", "-", "-", "-", "-", "-", "hold", "arpSoft", "-", "bellSlow", 0.15f, 0.55f, true, 0, 0},
    {"rebuild", 8, "main", "four", "-", "hats8", "-", "offbeat", "hold", "arpRun", "-", "-", 0.20f, 1.00f, false, 2, 8},
    {"finale", 16, "main", "four", "backbeat", "hats16", "offbeat", "rolling", "hold", "arpRun", "leadA+leadB", "-",
     1.00f, 1.00f, true, 0, 0},
    {"outro", 8, "main", "four", "backbeatFill", "hats8", "-", "offbeat", "hold", "arpSoft", "-", "bellIntro", 0.80f,
     0.15f, true, 0, 0},
    {"end", 2, "home", "hit", "-", "-", "-", "hit", "hit", "-", "-", "bellHit", 1.00f, 1.00f, true, 0, 0},
};

// ---------------------------------------------------------------------------

bool silent(const char* name) { return std::strcmp(name, "-") == 0; }

// "a+b" looked up in `table` and joined; a missing name is a programming
// error in the table above, reported loudly.
std::string joined(const std::map<std::string, std::string>& table, const char* names, bool words) {
    std::string result;
    std::stringstream stream(names);
    std::string name;
    while (std::getline(stream, name, '+')) {
        const auto found = table.find(name);
        if (found == table.end()) {
            std::fprintf(stderr, "synth: unknown pattern '%s'\n", name.c_str());
            // The other names still play, only closer together. If none is found the result is
            // empty, which callers must check before taking a step modulo its size.
            continue;
        }
        // Only melodies get a separator; in a drum or bass pattern a space would count as a step
        // and shift what follows.
        if (words && !result.empty()) result += ' ';
        result += found->second;
    }
    return result;
}

// A run of whitespace counts as one separator, so trailing or doubled spaces produce no empty
// words.
std::vector<std::string> splitWords(const std::string& text) {
    std::vector<std::string> words;
    std::stringstream stream(text);
    std::string word;
    while (stream >> word) words.push_back(word);
    return words;
}

struct SectionContext {
    // A reference, so the spec must outlive the context; songEvents passes entries of the static
    // kSong.
    const SectionSpec& spec;
    int startRow;
    int endRow;
    std::vector<const Chord*> barChords;  // one per bar of the section

    // Interpolates linearly: halfway through a section going from 0.05 to 0.45 it gives 0.25. Rows
    // outside the section are clamped to the nearer end's value.
    float brightnessAt(double row) const {
        const double x = std::clamp((row - startRow) / static_cast<double>(endRow - startRow), 0.0, 1.0);
        return static_cast<float>(spec.brightFrom + (spec.brightTo - spec.brightFrom) * x);
    }
    int steps() const { return spec.bars * kStepsPerBar; }
    // Counts from the top of the song, while `step` counts from the top of the section.
    double stepRow(int step) const { return startRow + step * kRowsPerStep; }
    // `step` must lie in [0, steps()), as the bar index is not checked. With 16 steps per bar,
    // step 35 falls in bar 2, counting from 0.
    const Chord& chordAtStep(int step) const { return *barChords[static_cast<size_t>(step / kStepsPerBar)]; }
};

// Brightness is sampled at both ends of the note, so a long pad chord carries its share of the
// section's sweep instead of one fixed value.
NoteEvent makeEvent(const SectionContext& section, Voice voice, double row, double length, float note, float velocity,
                    float pan) {
    NoteEvent event;
    event.voice = voice;
    event.row = row;
    event.lengthRows = length;
    event.note = note;
    event.velocity = velocity;
    event.brightnessStart = section.brightnessAt(row);
    event.brightnessEnd = section.brightnessAt(row + length);
    event.pan = pan;
    return event;
}

float drumVelocity(char c) {
    switch (c) {
    case 'X': return 1.0f;
    case 'x': return 0.8f;
    case 'o': return 0.5f;
    // Zero marks a rest: addDrums makes no event for it.
    default: return 0.0f;
    }
}

void addDrums(const SectionContext& section, const char* names, Voice voice, float pan, std::vector<NoteEvent>& out) {
    if (silent(names)) return;
    const std::string pattern = joined(kDrumPatterns, names, false);
    if (pattern.empty()) return;
    for (int step = 0; step < section.steps(); ++step) {
        // Wraps round when the section is longer than the pattern, so a 16-step pattern repeats in
        // each bar.
        const float velocity = drumVelocity(pattern[static_cast<size_t>(step) % pattern.size()]);
        if (velocity > 0.0f) out.push_back(makeEvent(section, voice, section.stepRow(step), 1.0, 0.0f, velocity, pan));
    }
}

// Steps a note started at `step` is held for: itself plus every following '='.
int heldSteps(const std::string& pattern, int step, int limit) {
    // The index wraps, so a hold may run on into the pattern's next repeat, but `limit` stops it
    // at the section's end. The bass "hit" started at step 0 is held for 16 steps, until the first
    // '.'.
    int length = 1;
    while (step + length < limit && pattern[static_cast<size_t>(step + length) % pattern.size()] == '=') ++length;
    return length;
}

void addBass(const SectionContext& section, std::vector<NoteEvent>& out) {
    if (silent(section.spec.bass)) return;
    const std::string pattern = joined(kBassPatterns, section.spec.bass, false);
    if (pattern.empty()) return;
    for (int step = 0; step < section.steps(); ++step) {
        const char c = pattern[static_cast<size_t>(step) % pattern.size()];
        // A '=' is skipped here because heldSteps has already counted it into the note before it.
        if (c != 'x' && c != 'o') continue;
        // The chord is read where the note starts, so a note held over a bar line keeps its root.
        const int root = section.chordAtStep(step).bassRoot + (c == 'o' ? 12 : 0);
        // Ending 0.4 rows early leaves a gap before a note on the next step.
        const double length = heldSteps(pattern, step, section.steps()) * kRowsPerStep - 0.4;
        // Full velocity goes to the second step of each beat, the first bass note after the rest
        // in "rolling"; "offbeat" has no notes there and stays at 0.85.
        out.push_back(makeEvent(section, Voice::Bass, section.stepRow(step), length, static_cast<float>(root),
                                step % 4 == 1 ? 1.0f : 0.85f, 0.0f));
    }
}

// Sustained chords go to Voice::Pad and rhythmic ones to Voice::Stab, depending on the pattern
// text.
void addPad(const SectionContext& section, std::vector<NoteEvent>& out) {
    if (silent(section.spec.pad)) return;
    const std::string pattern = joined(kPadPatterns, section.spec.pad, false);
    if (pattern.empty()) return;
    auto addChord = [&](Voice voice, int step, double length, float velocity) {
        for (int note : section.chordAtStep(step).pad)
            out.push_back(
                makeEvent(section, voice, section.stepRow(step), length, static_cast<float>(note), velocity, 0.0f));
    };
    if (pattern == "hold") {
        // One chord per run of equal bars.
        int start = 0;
        // Runs one past the last bar so that the final run is also written out. The test for the
        // last bar comes first and keeps barChords from being read past its end.
        for (int bar = 1; bar <= section.spec.bars; ++bar) {
            if (bar == section.spec.bars ||
                section.barChords[static_cast<size_t>(bar)] != section.barChords[static_cast<size_t>(start)]) {
                // With "Am Am F F C C G G" this gives four chords of two bars, each released one
                // row before the next starts.
                addChord(Voice::Pad, start * kStepsPerBar, (bar - start) * kRowsPerBar - 1.0, 1.0f);
                start = bar;
            }
        }
        return;
    }
    for (int step = 0; step < section.steps(); ++step) {
        if (pattern[static_cast<size_t>(step) % pattern.size()] != 'x') continue;
        addChord(Voice::Stab, step, heldSteps(pattern, step, section.steps()) * kRowsPerStep - 0.5, 0.8f);
    }
}

void addArp(const SectionContext& section, std::vector<NoteEvent>& out) {
    if (silent(section.spec.arp)) return;
    const std::string pattern = joined(kArpPatterns, section.spec.arp, false);
    if (pattern.empty()) return;
    for (int step = 0; step < section.steps(); ++step) {
        const char c = pattern[static_cast<size_t>(step) % pattern.size()];
        if (c < '0' || c > '3') continue;
        const int note = section.chordAtStep(step).arp[c - '0'];
        const float velocity = step % 4 == 0 ? 1.0f : 0.7f;
        // The side changes every two steps: steps 0 and 1 at -0.45, 2 and 3 at 0.45. arpSoft plays
        // only on even steps, so its successive notes alternate.
        const float pan = (step / 2) % 2 == 0 ? -0.45f : 0.45f;
        out.push_back(
            makeEvent(section, Voice::Pluck, section.stepRow(step), 1.5, static_cast<float>(note), velocity, pan));
    }
}

void addMelody(const SectionContext& section, const char* names, Voice voice, float velocity,
               std::vector<NoteEvent>& out) {
    if (silent(names)) return;
    const std::vector<std::string> words = splitWords(joined(kMelodies, names, true));
    if (words.empty()) return;
    const int steps = section.steps();
    auto wordAt = [&](int step) -> const std::string& { return words[static_cast<size_t>(step) % words.size()]; };
    // Counts notes, not steps, so bells alternate sides however far apart they are. It restarts in
    // each section.
    int count = 0;
    for (int step = 0; step < steps; ++step) {
        // Holds and rests are not note names, so they give -1 and are passed over.
        const int note = parseNoteName(wordAt(step));
        if (note < 0) continue;
        // Only "." extends a note; a "-" or a new note ends it. The opening "e5" of bellIntro is
        // followed by seven dots and lasts 8 steps.
        int length = 1;
        while (step + length < steps && wordAt(step + length) == ".") ++length;
        const float pan = voice == Voice::Bell ? (count % 2 == 0 ? -0.3f : 0.3f) : 0.0f;
        out.push_back(makeEvent(section, voice, section.stepRow(step), length * kRowsPerStep - 0.3,
                                static_cast<float>(note), velocity, pan));
        ++count;
    }
}

// Eighths, then sixteenths, then thirty-seconds in the last bar, rising.
void addRoll(const SectionContext& section, std::vector<NoteEvent>& out) {
    if (section.spec.rollBars <= 0) return;
    const int rollRows = section.spec.rollBars * kRowsPerBar;
    const int start = section.endRow - rollRows;
    // The header has no increment: the row advances at the bottom of the loop by a spacing that
    // depends on the rows left.
    for (int row = start; row < section.endRow;) {
        const double x = static_cast<double>(row - start) / rollRows;
        // Starts at 0.25 and is 0.625 halfway; the last hit stays just under 1 because `row` never
        // reaches endRow.
        const float velocity = static_cast<float>(0.25 + 0.75 * x);
        out.push_back(makeEvent(section, Voice::Snare, row, 1.0, 0.0f, velocity, 0.0f));
        const int remaining = section.endRow - row;
        row += remaining <= kRowsPerBar ? 1 : (remaining <= rollRows / 2 + kRowsPerBar ? 2 : 4);
    }
}

void addFx(const SectionContext& section, std::vector<NoteEvent>& out) {
    if (section.spec.crash) out.push_back(makeEvent(section, Voice::Crash, section.startRow, 1.0, 0.0f, 1.0f, 0.0f));
    if (section.spec.riserBars > 0) {
        const int length = section.spec.riserBars * kRowsPerBar;
        // Placed back from the section's end so that the riser finishes as the next section
        // begins. It is added after the other parts although it may start before many of their
        // notes, one reason songEvents has to sort.
        out.push_back(makeEvent(section, Voice::Riser, section.endRow - length, length, 0.0f, 1.0f, 0.0f));
    }
}

std::vector<const Chord*> chordsForBars(const SectionSpec& spec) {
    std::vector<const Chord*> chords;
    const auto progression = kProgressions.find(spec.chords);
    // The list of names must not be empty, because the bar number is taken modulo its size below.
    const std::vector<std::string> names = splitWords(progression != kProgressions.end() ? progression->second : "Am");
    for (int bar = 0; bar < spec.bars; ++bar) {
        const auto chord = kChords.find(names[static_cast<size_t>(bar) % names.size()]);
        // Stores the address of the map's own entry, so equal names give equal pointers. An
        // unknown chord becomes Am without a message.
        chords.push_back(chord != kChords.end() ? &chord->second : &kChords.at("Am"));
    }
    return chords;
}

}  // namespace

int parseNoteName(const std::string& text) {
    static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    if (text.size() < 2) return -1;
    // Setting bit 0x20 turns an ASCII capital into its small letter, so "A4" reads like "a4".
    const char letter = static_cast<char>(text[0] | 0x20);
    if (letter < 'a' || letter > 'g') return -1;
    int semitone = kSemitone[letter - 'a'];
    size_t i = 1;
    if (text[i] == '#') {
        ++semitone;
        ++i;
    } else if (text[i] == 'b' && i + 1 < text.size()) {
        // A 'b' is a flat only in second place with something after it: in "bb3" the first is the
        // note and the second the flat.
        --semitone;
        ++i;
    }
    // Exactly one digit must remain, so "c#", "c10" and "c-1" are refused. The length is tested
    // first, which keeps text[i] inside the string.
    if (i + 1 != text.size() || text[i] < '0' || text[i] > '9') return -1;
    // Octave 4 gives "c4" = 60 and "a4" = 69. An accidental may cross the octave, as "cb4" = 59.
    // The lowest result is 11, for "cb0", so -1 cannot be mistaken for a note.
    return (text[i] - '0' + 1) * 12 + semitone;
}

const std::vector<Section>& songSections() {
    // Built on the first call and kept, so the returned reference stays valid for later callers.
    static const std::vector<Section> sections = [] {
        std::vector<Section> list;
        int row = 0;
        for (const SectionSpec& spec : kSong) {
            list.push_back({spec.name, row, row + spec.bars * kRowsPerBar});
            // The running total makes each section begin on the row where the previous one ends.
            row += spec.bars * kRowsPerBar;
        }
        return list;
    }();
    return sections;
}

int songLengthRows() { return songSections().back().endRow; }

std::vector<NoteEvent> songEvents() {
    std::vector<NoteEvent> events;
    const std::vector<Section>& sections = songSections();
    for (size_t i = 0; i < sections.size(); ++i) {
        // Relies on songSections() having one entry per row of kSong, in the same order.
        const SectionSpec& spec = kSong[i];
        const SectionContext section{spec, sections[i].startRow, sections[i].endRow, chordsForBars(spec)};
        // The order of these calls decides the order of events that share a row, since the sort
        // below breaks ties by position.
        addDrums(section, spec.kick, Voice::Kick, 0.0f, events);
        addDrums(section, spec.clap, Voice::Clap, 0.0f, events);
        addDrums(section, spec.hats, Voice::ClosedHat, 0.25f, events);
        addDrums(section, spec.openHats, Voice::OpenHat, -0.2f, events);
        addBass(section, events);
        addPad(section, events);
        addArp(section, events);
        addMelody(section, spec.lead, Voice::Lead, 1.0f, events);
        addMelody(section, spec.bell, Voice::Bell, 0.8f, events);
        addRoll(section, events);
        addFx(section, events);
    }
    // By start row; notes on the same row keep the order the table made them in.
    std::vector<size_t> order(events.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // std::sort does not keep equal elements in order by itself; comparing the original indices on
    // a tie makes the result fully determined.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return events[a].row < events[b].row || (events[a].row == events[b].row && a < b);
    });
    std::vector<NoteEvent> sorted;
    sorted.reserve(events.size());
    for (size_t i : order) sorted.push_back(events[i]);
    return sorted;
}

}  // namespace synth
