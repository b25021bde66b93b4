/*
 * Converts keys and track sets between memory and text. Both parsers walk the text line by line,
 * split each line into fields, parse a key and check its row against the previous one; they
 * collect into a local list that reaches the caller only when the whole text is good. The writers
 * share the same value and interpolation formatters, so a key takes one spelling everywhere.
 * Column detection and the column-aware formatter work as a pair, letting a rewritten key keep the
 * layout of the line it replaces.
 */
#include "sync/track_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <system_error>

namespace {

// The position is the stored number, step 0 to ramp 3, for both reading and writing. Reordering
// changes what existing keys mean, and the bound of 4 in the two functions below must match the
// length.
const char* const kInterpolationNames[] = {"step", "linear", "smooth", "ramp"};

// The whole text must be consumed, so "12x", " 12" and "+12" fail, as does 2147483648, which
// overflows. `out` may already be changed when "12x" is refused.
bool parseWhole(const std::string& text, int32_t& out) {
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && end == last;
}

// Names are tried before numbers, so "smooth" and "2" give the same result. `out` is set only on
// success.
bool parseInterpolation(const std::string& text, int32_t& out) {
    for (int32_t i = 0; i < 4; ++i) {
        if (text == kInterpolationNames[i]) {
            out = i;
            return true;
        }
    }
    int32_t number = 0;
    // The range is that of the signed byte the track file stores.
    if (!parseWhole(text, number) || number < -128 || number > 127) {
        return false;
    }
    out = number;
    return true;
}

// Numbers without a name are written as decimals, so 7 becomes "7" and is read back through the
// numeric branch above.
std::string formatInterpolation(int32_t interpolation) {
    if (interpolation >= 0 && interpolation < 4) {
        return kInterpolationNames[interpolation];
    }
    return std::to_string(interpolation);
}

// The fields of a line with its comment removed; blanks, tabs and a CR from
// CRLF files separate fields.
std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    // Without a '#' the search gives npos, and the minimum falls back to the line's length. A '#'
    // inside a word cuts it too: "a#b" yields "a".
    const size_t end = std::min(line.find('#'), line.size());
    size_t i = 0;
    while (i < end) {
        while (i < end && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) {
            ++i;
        }
        const size_t start = i;
        while (i < end && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            ++i;
        }
        // Trailing separators leave an empty run here, which must not count as a field.
        if (i > start) {
            fields.push_back(line.substr(start, i - start));
        }
    }
    return fields;
}

std::string located(const std::string& fileName, size_t line, const std::string& what) {
    return fileName + ":" + std::to_string(line) + ": " + what;
}

// Parses one key line into `key`; on failure `what` tells why.
bool parseKeyLine(const std::vector<std::string>& fields, SyncKey& key, std::string& what) {
    // The count is settled first, as the code below indexes three fields.
    if (fields.size() < 3) {
        what = "missing fields: expected '<row> <value> <interpolation>'";
        return false;
    }
    if (fields.size() > 3) {
        what = "unexpected text after the interpolation: '" + fields[3] + "'";
        return false;
    }
    if (!parseWhole(fields[0], key.row)) {
        what = "bad row '" + fields[0] + "' (expected a whole number in the 32-bit range)";
        return false;
    }
    if (!parseTrackValue(fields[1], key.value)) {
        what = "bad value '" + fields[1] + "' (expected a 32-bit float)";
        return false;
    }
    if (!parseInterpolation(fields[2], key.interpolation)) {
        what = "unknown interpolation '" + fields[2] + "' (expected step, linear, smooth, ramp or -128..127)";
        return false;
    }
    return true;
}

// Comparing with the last key is enough because the earlier ones already rise. The first key may
// have any row, even a negative one; a second key at row 8 is refused.
bool checkOrder(const std::vector<SyncKey>& keys, const SyncKey& key, std::string& what) {
    if (!keys.empty() && key.row <= keys.back().row) {
        what = "row " + std::to_string(key.row) + " does not come after row " + std::to_string(keys.back().row) +
               " (rows must rise strictly)";
        return false;
    }
    return true;
}

// Hands over each line without its '\n', counting from 1, and stops when the callback returns
// false. "a\nb\n" gives two lines, not three, and empty text gives none and succeeds.
template <typename OnLine>
bool forEachLine(const std::string& text, OnLine onLine) {
    size_t lineNumber = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t next = text.find('\n', pos);
        if (next == std::string::npos) {
            next = text.size();
        }
        ++lineNumber;
        if (!onLine(lineNumber, text.substr(pos, next - pos))) {
            return false;
        }
        // For a last line without '\n' this lands past the end and finishes the loop.
        pos = next + 1;
    }
    return true;
}

}  // namespace

std::string formatTrackValue(float value) {
    char buffer[64];
    // Plain number formatting would lose a NaN's payload, so its raw bits are written instead.
    if (std::isnan(value)) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        std::snprintf(buffer, sizeof buffer, "bits:0x%08X", static_cast<unsigned>(bits));
        return buffer;
    }
    // Without a precision this gives the shortest digits that read back to the same float: 0.1f
    // becomes "0.1". The buffer is far larger than such text needs.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

bool parseTrackValue(const std::string& text, float& value) {
    static const char kBits[] = "bits:0x";
    if (text.compare(0, sizeof kBits - 1, kBits) == 0) {
        const char* first = text.data() + sizeof kBits - 1;
        const char* last = text.data() + text.size();
        // One to eight digits are accepted; fewer mean leading zeros, so "bits:0x1" is the bit
        // pattern 0x00000001.
        if (first == last || last - first > 8) {
            return false;
        }
        uint32_t bits = 0;
        const auto [end, ec] = std::from_chars(first, last, bits, 16);
        if (ec != std::errc() || end != last) {
            return false;
        }
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }
    const char* first = text.data();
    const char* last = first + text.size();
    bool negative = false;
    // The sign comes off first because from_chars takes no "0x", which has to be skipped by hand
    // after it. "-0x1.8p+3" becomes "1.8p+3", is read as 12 and ends as -12.
    if (first != last && *first == '-') {
        negative = true;
        ++first;
    }
    std::chars_format format = std::chars_format::general;
    // At least one character must follow the prefix. A lone "0x" stays in the general format,
    // where parsing stops at the 'x' and the end check refuses it.
    if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
        format = std::chars_format::hex;
        first += 2;
    }
    // A sign of its own is handled above; from_chars would take a second one.
    if (first == last || *first == '-' || *first == '+') {
        return false;
    }
    float parsed = 0.0f;
    const auto [end, ec] = std::from_chars(first, last, parsed, format);
    // Refuses leftovers such as "1.5f" and numbers outside the float range such as "1e50"; `value`
    // is untouched then.
    if (ec != std::errc() || end != last) {
        return false;
    }
    // Negating the float, not an integer, keeps the sign of "-0".
    value = negative ? -parsed : parsed;
    return true;
}

std::string formatTrackKey(const SyncKey& key) {
    std::string out = std::to_string(key.row);
    out += ' ';
    out += formatTrackValue(key.value);
    out += ' ';
    out += formatInterpolation(key.interpolation);
    return out;
}

// Records where each field starts. "  8 1.5  step" gives columns 2, 4 and 9 and is padded.
// `columns` is set only on success, but `padded` may change on a refused line.
bool keyColumnsOf(const std::string& line, KeyColumns& columns, bool& padded) {
    const size_t end = std::min(line.find_first_of("#\r\n"), line.size());
    size_t starts[3] = {};
    size_t fields = 0;
    size_t i = 0;
    padded = false;
    while (i < end) {
        const size_t blanks = i;
        bool tab = false;
        while (i < end && (line[i] == ' ' || line[i] == '\t')) {
            tab = tab || line[i] == '\t';
            ++i;
        }
        // Blanks that run to the end are no gap between fields, so trailing spaces or tabs neither
        // fail the line nor mark it padded.
        if (i == end) {
            break;
        }
        if (fields == 3 || tab) {
            return false;
        }
        // No blank is expected before the row and one before each later field; more counts as
        // layout.
        padded = padded || i - blanks > (fields == 0 ? 0 : 1);
        starts[fields++] = i;
        while (i < end && line[i] != ' ' && line[i] != '\t') {
            ++i;
        }
    }
    if (fields != 3) {
        return false;
    }
    columns = KeyColumns{starts[0], starts[1], starts[2]};
    return true;
}

std::string formatTrackKey(const SyncKey& key, const KeyColumns& columns) {
    std::string out(columns.row, ' ');
    const auto field = [&out](const std::string& text, size_t column) {
        // With columns 2, 4 and 9, row 120 ends at 5, past the value column, so one space follows;
        // value 2 then ends at 7 and two spaces bring the interpolation back to 9.
        out.append(out.size() < column ? column - out.size() : 1, ' ');
        out += text;
    };
    out += std::to_string(key.row);
    field(formatTrackValue(key.value), columns.value);
    field(formatInterpolation(key.interpolation), columns.interpolation);
    return out;
}

std::string formatTrackText(const std::vector<SyncKey>& keys) {
    std::string out;
    for (const SyncKey& key : keys) {
        out += formatTrackKey(key);
        out += '\n';
    }
    return out;
}

bool parseTrackText(const std::string& text, const std::string& fileName, std::vector<SyncKey>& keys,
                    std::string& error) {
    std::vector<SyncKey> parsed;
    const bool ok = forEachLine(text, [&](size_t lineNumber, const std::string& line) {
        const std::vector<std::string> fields = fieldsOf(line);
        if (fields.empty()) {
            return true;
        }
        SyncKey key{};
        std::string what;
        // The order check runs only on a key that parsed; whichever step fails has filled `what`.
        if (!parseKeyLine(fields, key, what) || !checkOrder(parsed, key, what)) {
            error = located(fileName, lineNumber, what);
            return false;
        }
        parsed.push_back(key);
        return true;
    });
    keys = ok ? std::move(parsed) : std::vector<SyncKey>();
    return ok;
}

std::string formatTrackSet(const std::vector<NamedTrack>& tracks) {
    std::string out;
    for (size_t i = 0; i < tracks.size(); ++i) {
        // The blank line only separates tracks for the reader; the parser skips it.
        if (i > 0) {
            out += '\n';
        }
        out += "track " + tracks[i].name + "\n";
        out += formatTrackText(tracks[i].keys);
    }
    return out;
}

bool parseTrackSet(const std::string& text, const std::string& fileName, std::vector<NamedTrack>& tracks,
                   std::string& error) {
    std::vector<NamedTrack> parsed;
    // Remembers each header's line, both to detect a repeated name and to point to its first use.
    std::map<std::string, size_t> firstLine;
    const bool ok = forEachLine(text, [&](size_t lineNumber, const std::string& line) {
        const std::vector<std::string> fields = fieldsOf(line);
        if (fields.empty()) {
            return true;
        }
        std::string what;
        // The first word decides the kind of line. It can't be mistaken for a key, whose row must
        // be a number.
        if (fields[0] == "track") {
            if (fields.size() != 2) {
                what = fields.size() < 2 ? "missing track name after 'track'"
                                         : "unexpected text after the track name: '" + fields[2] + "'";
            } else if (firstLine.count(fields[1]) != 0) {
                what =
                    "duplicate track '" + fields[1] + "' (first at line " + std::to_string(firstLine[fields[1]]) + ")";
            } else {
                firstLine[fields[1]] = lineNumber;
                parsed.push_back(NamedTrack{fields[1], {}, lineNumber});
                return true;
            }
        } else if (parsed.empty()) {
            what = "key outside a track (start with a 'track <name>' line)";
        } else {
            SyncKey key{};
            // Order is checked against the open track alone, so rows start afresh after each
            // header. Key and line number are added together to keep the two lists parallel.
            if (parseKeyLine(fields, key, what) && checkOrder(parsed.back().keys, key, what)) {
                parsed.back().keys.push_back(key);
                parsed.back().keyLines.push_back(lineNumber);
                return true;
            }
        }
        // Reached only by the failing branches, each of which has set `what`; accepted lines have
        // returned already.
        error = located(fileName, lineNumber, what);
        return false;
    });
    tracks = ok ? std::move(parsed) : std::vector<NamedTrack>();
    return ok;
}
