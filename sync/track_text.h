// The readable text form of tracks, used by the track tool.
//
// One key per line: `<row> <value> <interpolation>`, fields separated by
// blanks. The row is a decimal int32; the value is a float written in its
// shortest exact decimal form, also accepted as a hexadecimal float
// (0x1.8p+3), inf/-inf, or `bits:0x7FC00001` for the raw IEEE bits (used for
// NaNs so that their payload survives); the interpolation is step, linear,
// smooth, ramp or a number in [-128, 127]. `#` starts a comment that runs to
// the end of the line; blank lines are ignored. Rows must rise strictly.
//
// A track set (several tracks in one file) adds lines `track <name>`, each
// starting a new track whose keys follow; names are one blank-free word and
// unique within the set.
#pragma once

#include "sync/sync_track.h"

#include <string>
#include <vector>

struct NamedTrack {
    std::string name;
    std::vector<SyncKey> keys;
    size_t line = 0;                    // line of its `track` header in the parsed text; 0 when not parsed
    std::vector<size_t> keyLines = {};  // line of each key in the parsed text; empty when not parsed
};

// A float as the text form writes it; parsing it gives the same bits back.
std::string formatTrackValue(float value);

// Parses one value as the text form accepts it; false for anything else.
bool parseTrackValue(const std::string& text, float& value);

// One key as a line of the text form, without the line's end.
std::string formatTrackKey(const SyncKey& key);

// Where the fields of a key line start, in bytes from the line's start. Key
// lines laid out as a table share them.
struct KeyColumns {
    size_t row = 0;
    size_t value = 0;
    size_t interpolation = 0;
    bool operator==(const KeyColumns& o) const {
        return row == o.row && value == o.value && interpolation == o.interpolation;
    }
};

// The columns of a key line (its end and comment may follow); false for a
// line without exactly three fields or with a tab before its last one (a
// tab's width is the reader's). `padded`: blanks stand before the row, or
// more than one between two fields, so the columns are a layout rather than
// the chance of equal widths.
bool keyColumnsOf(const std::string& line, KeyColumns& columns, bool& padded);

// One key with each field starting at its column, padded with spaces; a
// field that reaches the next column is followed by one space instead.
std::string formatTrackKey(const SyncKey& key, const KeyColumns& columns);

// The text of one track's keys.
std::string formatTrackText(const std::vector<SyncKey>& keys);

// Parses the text of one track. On failure `error` reads
// "<fileName>:<line>: <what>" and `keys` is left empty.
bool parseTrackText(const std::string& text, const std::string& fileName, std::vector<SyncKey>& keys,
                    std::string& error);

// The text of a track set.
std::string formatTrackSet(const std::vector<NamedTrack>& tracks);

// Parses a track set; on failure `error` reads "<fileName>:<line>: <what>".
// Lines count from 1.
bool parseTrackSet(const std::string& text, const std::string& fileName, std::vector<NamedTrack>& tracks,
                   std::string& error);
