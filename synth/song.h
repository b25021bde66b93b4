// The arrangement: the section table and the notes it expands into.
#pragma once

#include <string>
#include <vector>

namespace synth {

enum class Voice { Kick, Clap, Snare, ClosedHat, OpenHat, Crash, Riser, Bass, Pad, Stab, Pluck, Lead, Bell };

struct NoteEvent {
    Voice voice = Voice::Kick;
    double row = 0.0;         // start, in rows from the top of the song
    double lengthRows = 0.0;  // gate length
    float note = 0.0f;        // MIDI note; unused by drums
    float velocity = 1.0f;
    float brightnessStart = 1.0f;
    float brightnessEnd = 1.0f;
    float pan = 0.0f;
};

struct Section {
    std::string name;
    int startRow = 0;
    int endRow = 0;  // exclusive: the next section's start
};

// In playing order; each starts where the previous one ends, the first at 0.
const std::vector<Section>& songSections();

// Rows from the start to the end of the file.
int songLengthRows();

// Every note of the song, sorted by start row.
std::vector<NoteEvent> songEvents();

// Parses a note name such as "a4", "c#5" or "bb3" into a MIDI number (c4 = 60);
// -1 when the text is not a note.
int parseNoteName(const std::string& text);

}  // namespace synth
