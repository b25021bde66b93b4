/*
 * Tests the two stored forms of track keys and the way between them. The text form has one key a
 * line, as row, value and interpolation, and a set groups such lines under "track" headings; the
 * binary form is a count followed by nine-byte records. Keys must survive both unchanged to the
 * last bit, so comparisons go through bitsOf. Parsers and loaders are strict: a bad input returns
 * false, sets a message that says where or what, and leaves the output empty.
 */
#include "sync/track_text.h"
#include "support/temp_dir.h"
#include "sync/track_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

namespace {

// Comparing bits tells -0 from 0 and lets a NaN equal itself, which == does not. memcpy is the
// defined way to read them; a pointer cast would break the aliasing rules.
uint32_t bitsOf(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

float fromBits(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// Builds keys that are hard to store: signed zeros, denormals, limits, infinities and NaNs with
// different payloads, over extreme rows and interpolation numbers. The rows must ascend, because
// parser and loader refuse them otherwise.
std::vector<SyncKey> awkwardKeys() {
    const float values[] = {
        0.0f,
        -0.0f,
        1.0f,
        -1.0f,
        0.1f,
        1.208f,
        3.14159274f,
        std::numeric_limits<float>::denorm_min(),
        -std::numeric_limits<float>::denorm_min(),
        fromBits(0x007FFFFF),  // largest denormal
        std::numeric_limits<float>::min(),
        std::numeric_limits<float>::max(),
        -std::numeric_limits<float>::max(),
        std::numeric_limits<float>::epsilon(),
        16777217.0f,
        1e-30f,
        123456.789f,
        std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(),
        fromBits(0x7FC00000),
        fromBits(0xFFC00001),
        fromBits(0x7F800001),  // NaNs with payloads
    };
    std::vector<SyncKey> keys;
    int32_t row = INT32_MIN;
    int32_t interpolation = -128;
    for (float v : values) {
        keys.push_back({row, v, interpolation});
        // Halving a negative row and adding 3 moves it up: -2147483648, -1073741821, -536870907
        // and so on. After the 22 values it is still near -1000; many more values would bring it
        // to 5, where 5 / 2 + 3 stays 5 and the order would break.
        row = row / 2 + 3;
        // Walks the signed byte range that the binary file can hold: -128, -91, -54, -17, 20, 57,
        // 94, then 127 instead of 131, then -128 again. None of these has a word in the text form;
        // the final key, with 3, covers one.
        interpolation = interpolation == 127 ? -128 : interpolation + 37 > 127 ? 127 : interpolation + 37;
    }
    keys.push_back({INT32_MAX, 2.0f, 3});
    return keys;
}

void expectSameKeys(const std::vector<SyncKey>& got, const std::vector<SyncKey>& want) {
    // A fatal check here leaves this helper, not the calling test. It keeps the indexes below
    // within both lists.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].row, want[i].row) << "key " << i;
        EXPECT_EQ(bitsOf(got[i].value), bitsOf(want[i].value)) << "key " << i;
        EXPECT_EQ(got[i].interpolation, want[i].interpolation) << "key " << i;
    }
}

TEST(TrackText, RoundTripsEveryKeyBitForBit) {
    const std::vector<SyncKey> keys = awkwardKeys();
    const std::string text = formatTrackText(keys);
    std::vector<SyncKey> parsed;
    std::string error;
    ASSERT_TRUE(parseTrackText(text, "t.txt", parsed, error)) << error << "\n" << text;
    expectSameKeys(parsed, keys);
    // Formatting the parsed keys must give the same text again, so a saved file does not change
    // when it is loaded and saved once more.
    EXPECT_EQ(formatTrackText(parsed), text);
}

// Values get the fewest digits that read back to the same float: 0.1 rather than 0.100000001, and
// 1e-45 for the smallest denormal, which is nearer 1.4e-45. A NaN with a payload is written by its
// bits, and an interpolation without a word by its number.
TEST(TrackText, WritesReadableLines) {
    const std::vector<SyncKey> keys = {{0, 0.0f, 0}, {5, 1.0f, 1}, {10, 0.1f, 2}, {12, -0.0f, 3}, {20, 1.5e-7f, 9}};
    EXPECT_EQ(formatTrackText(keys), "0 0 step\n5 1 linear\n10 0.1 smooth\n12 -0 ramp\n20 1.5e-07 9\n");
    EXPECT_EQ(formatTrackValue(std::numeric_limits<float>::denorm_min()), "1e-45");
    EXPECT_EQ(formatTrackValue(fromBits(0x7FC00001)), "bits:0x7FC00001");
}

// Hexadecimal floats are accepted: 0x1.8p+1 is 1.5 * 2 = 3, and bits:0x3F800000 is the pattern of
// 1.0. Tabs, leading spaces, CRLF ends and comments after the fields make no difference.
TEST(TrackText, AcceptsCommentsBlanksAndOtherSpellings) {
    const std::string text =
        "# header\n"
        "\n"
        "  -5\t0x1.8p+1 linear   # three\r\n"
        "0 -0x1p-149 2\n"
        "3 bits:0x3F800000 ramp\n"
        "4 inf step\n"
        "6 1e3 -7\n";
    std::vector<SyncKey> keys;
    std::string error;
    ASSERT_TRUE(parseTrackText(text, "t.txt", keys, error)) << error;
    expectSameKeys(keys, {{-5, 3.0f, 1},
                          {0, -std::numeric_limits<float>::denorm_min(), 2},
                          {3, 1.0f, 3},
                          {4, std::numeric_limits<float>::infinity(), 0},
                          {6, 1000.0f, -7}});
}

TEST(TrackText, RejectsMalformedLinesWithFileAndLine) {
    struct BadCase {
        std::string text;
        std::string error;
    };
    const BadCase cases[] = {
        {"0 1 step\n1 x step\n", "t.txt:2: bad value 'x'"},
        {"0 1.5.2 step\n", "t.txt:1: bad value '1.5.2'"},
        {"0 1e50 step\n", "t.txt:1: bad value '1e50'"},
        {"0 --1 step\n", "t.txt:1: bad value '--1'"},
        {"0 bits:0x123456789 step\n", "t.txt:1: bad value 'bits:0x123456789'"},
        {"1.5 1 step\n", "t.txt:1: bad row '1.5'"},
        {"2147483648 1 step\n", "t.txt:1: bad row '2147483648'"},
        {"0 1 cubic\n", "t.txt:1: unknown interpolation 'cubic'"},
        {"0 1 128\n", "t.txt:1: unknown interpolation '128'"},
        {"0 1 Step\n", "t.txt:1: unknown interpolation 'Step'"},
        {"# c\n\n5 1 step\n5 2 step\n", "t.txt:4: row 5 does not come after row 5"},
        {"5 1 step\n3 2 step\n", "t.txt:2: row 3 does not come after row 5"},
        {"5 1\n", "t.txt:1: missing fields"},
        {"5\n", "t.txt:1: missing fields"},
        {"5 1 step junk\n", "t.txt:1: unexpected text after the interpolation: 'junk'"},
    };
    for (const BadCase& c : cases) {
        // Starts with a key in it, so the emptiness check below proves that a failed parse clears
        // the list.
        std::vector<SyncKey> keys = {{1, 1.0f, 1}};
        std::string error;
        EXPECT_FALSE(parseTrackText(c.text, "t.txt", keys, error)) << c.text;
        // rfind from position 0 finds a match at the start or not at all, so the message may carry
        // more text after the expected part.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error << "\nfor: " << c.text;
        EXPECT_TRUE(keys.empty());
    }
}

// Row order applies within one track: the second starts again at row 0 after the first ended at
// 256. A track without keys is valid.
TEST(TrackSet, ParsesSectionsAndRoundTrips) {
    const std::string text =
        "# scenes\n"
        "track pingScene\n"
        "0 0 step\n"
        "256 3 step\n"
        "\n"
        "track RayMarch:rGlow\n"
        "0 0 linear\n"
        "64 1.25 smooth\n"
        "track empty\n";
    std::vector<NamedTrack> tracks;
    std::string error;
    ASSERT_TRUE(parseTrackSet(text, "demo.tracks", tracks, error)) << error;
    ASSERT_EQ(tracks.size(), 3u);
    EXPECT_EQ(tracks[0].name, "pingScene");
    EXPECT_EQ(tracks[0].line, 2u);
    expectSameKeys(tracks[1].keys, {{0, 0.0f, 1}, {64, 1.25f, 2}});
    EXPECT_EQ(tracks[1].name, "RayMarch:rGlow");
    EXPECT_TRUE(tracks[2].keys.empty());

    std::vector<NamedTrack> again;
    // Names and keys are compared below, but not line numbers, which may shift when the text is
    // written anew.
    ASSERT_TRUE(parseTrackSet(formatTrackSet(tracks), "again", again, error)) << error;
    ASSERT_EQ(again.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(again[i].name, tracks[i].name);
        expectSameKeys(again[i].keys, tracks[i].keys);
    }
}

TEST(TrackSet, ReportsTheLineOfEveryKey) {
    // Comments, blank lines and CRLF ends count as lines of their own.
    const std::string text =
        "# head\r\n"
        "track a\r\n"
        "0 0 step   # first\r\n"
        "\r\n"
        "\t8 1 linear\r\n"
        "track b\r\n"
        "# none yet\r\n"
        "track c\r\n"
        "# lead\r\n"
        "-4 2 ramp";
    std::vector<NamedTrack> tracks;
    std::string error;
    ASSERT_TRUE(parseTrackSet(text, "d.tracks", tracks, error)) << error;
    ASSERT_EQ(tracks.size(), 3u);
    // keyLines runs parallel to keys: the entry at an index is the line of the key at that index.
    // The last track also shows that a final line without a line end is read.
    EXPECT_EQ(tracks[0].keyLines, (std::vector<size_t>{3, 5}));
    EXPECT_TRUE(tracks[1].keyLines.empty());
    EXPECT_EQ(tracks[2].keyLines, (std::vector<size_t>{10}));
}

TEST(TrackText, FormatsOneKeyAsTheTextWritesIt) {
    const std::vector<SyncKey> keys = awkwardKeys();
    std::string joined;
    for (const SyncKey& key : keys) {
        const std::string line = formatTrackKey(key);
        // The line comes without its newline, so the caller adds it; doing so for each key must
        // give exactly the text of the whole list.
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        joined += line + "\n";
    }
    EXPECT_EQ(joined, formatTrackText(keys));
    EXPECT_EQ(formatTrackKey({-3, 0.5f, 2}), "-3 0.5 smooth");
}

// keyColumnsOf reports where the three fields start and whether the spacing is more than single
// spaces. Leading spaces count as padding, trailing ones do not. A tab before the last field makes
// the line unusable, since its width in columns is not fixed; after the fields it does no harm.
TEST(TrackText, KeyLinesTellTheirColumnsAndAreWrittenToThem) {
    const struct {
        const char* line;
        bool valid;
        KeyColumns columns;
        bool padded;
    } cases[] = {
        {"0 1 step", true, {0, 2, 4}, false},
        {"512   1    linear   # comment\r\n", true, {0, 6, 11}, true},
        {"  8 2 linear\n", true, {2, 4, 6}, true},
        {"8 2  linear", true, {0, 2, 5}, true},
        {"8 2 linear    ", true, {0, 2, 4}, false},
        {"0\t1 step", false, {}, false},
        {"0 1\t step", false, {}, false},
        {"0 1 step\t# a tab after the fields is no matter", true, {0, 2, 4}, false},
        {"0 1", false, {}, false},
        {"0 1 step extra", false, {}, false},
        {"# 0 1 step", false, {}, false},
        {"", false, {}, false},
    };
    for (const auto& c : cases) {
        KeyColumns columns;
        bool padded = false;
        EXPECT_EQ(keyColumnsOf(c.line, columns, padded), c.valid) << c.line;
        // The columns of a refused line are not examined.
        if (!c.valid) continue;
        EXPECT_EQ(columns, c.columns) << c.line;
        EXPECT_EQ(padded, c.padded) << c.line;
    }
    // Fields are padded with spaces up to their column, with at least one space between them.
    // "0.125" fills columns 6 to 10, so "step" moves from 11 to 12; the seven digits of 1234567
    // likewise push the value from 6 to 8.
    const KeyColumns table{0, 6, 11};
    EXPECT_EQ(formatTrackKey({520, 0.8f, 1}, table), "520   0.8  linear");
    EXPECT_EQ(formatTrackKey({-3, 0.125f, 0}, table), "-3    0.125 step");
    EXPECT_EQ(formatTrackKey({1234567, 0.5f, 2}, table), "1234567 0.5 smooth");
    EXPECT_EQ(formatTrackKey({4, 1.0f, 3}, KeyColumns{2, 4, 6}), "  4 1 ramp");
    EXPECT_EQ(formatTrackKey({4, 1.0f, 3}, KeyColumns{}), "4 1 ramp") << "columns of nothing: one space each";
}

TEST(TrackSet, RejectsMalformedSets) {
    struct BadCase {
        std::string text;
        std::string error;
    };
    // A name may appear once in a set, and the message for a repeat also gives the line of the
    // first. Errors inside a track count lines from the start of the set, not from the track's
    // heading.
    const BadCase cases[] = {
        {"0 1 step\n", "d.tracks:1: key outside a track"},
        {"track\n", "d.tracks:1: missing track name"},
        {"track a b\n", "d.tracks:1: unexpected text after the track name: 'b'"},
        {"track a\n0 1 step\ntrack a\n", "d.tracks:3: duplicate track 'a' (first at line 1)"},
        {"track a\n0 1 step\ntrack b\n4 1 step\n2 1 step\n", "d.tracks:5: row 2 does not come after row 4"},
        {"track a\n0 1 wobble\n", "d.tracks:2: unknown interpolation 'wobble'"},
    };
    for (const BadCase& c : cases) {
        std::vector<NamedTrack> tracks;
        std::string error;
        EXPECT_FALSE(parseTrackSet(c.text, "d.tracks", tracks, error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error;
        EXPECT_TRUE(tracks.empty());
    }
}

TEST(TrackFile, WritesAndLoadsExactly) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.path() + "/k.track";
    const std::vector<SyncKey> keys = awkwardKeys();
    std::string error;
    ASSERT_TRUE(writeTrackFile(path, keys, error)) << error;
    // Four bytes of count, then nine for each key: row 4, value 4, interpolation 1. The 23 awkward
    // keys give 211 bytes.
    EXPECT_EQ(std::filesystem::file_size(path), 4 + 9 * keys.size());
    EXPECT_EQ(listFiles(dir.path()), std::vector<std::string>{"k.track"}) << "no temporary file left";
    std::vector<SyncKey> loaded;
    ASSERT_TRUE(loadTrackFile(path, loaded, error)) << error;
    expectSameKeys(loaded, keys);

    // Integers and floats are stored low byte first: 1.0f is 0x3F800000 and 3.0f is 0x40400000.
    // The interpolation is a signed byte, so -1 becomes 0xFF.
    EXPECT_EQ(
        encodeTrackFile({{0, 1.0f, 1}, {10, 3.0f, -1}}),
        (std::vector<unsigned char>{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F, 1, 10, 0, 0, 0, 0, 0, 0x40, 0x40, 0xFF}));
}

TEST(TrackFile, StrictLoadRejectsDamagedFiles) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // Two keys make 4 + 2 * 9 = 22 bytes. The cases below damage this by one byte less or one
    // more.
    const std::vector<unsigned char> good = encodeTrackFile({{0, 1.0f, 1}, {10, 3.0f, 0}});
    std::vector<unsigned char> trailing = good;
    trailing.push_back(0);
    struct BadCase {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* error;
    };
    // In "huge" the count is INT32_MAX with four bytes behind it; its size in bytes would not fit
    // 32 bits. The "order" case can be built with encodeTrackFile because encoding does not check
    // the rows; loading does.
    const BadCase cases[] = {
        {"count", {2, 0}, "the file ends inside the key count"},
        {"key", std::vector<unsigned char>(good.begin(), good.end() - 1),
         "the file ends before the keys its count announces (2 announced, 1 whole keys present)"},
        {"negative", {0xFF, 0xFF, 0xFF, 0xFF}, "the key count is negative (-1)"},
        {"huge", {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}, "the file ends before the keys its count announces"},
        {"trailing", trailing, "unexpected bytes after the last key"},
        {"order", encodeTrackFile({{10, 1.0f, 1}, {10, 3.0f, 0}}), "key 1 at row 10 does not come after row 10"},
    };
    for (const BadCase& c : cases) {
        writeFile(dir.path() + "/" + c.name, c.bytes);
        std::vector<SyncKey> keys;
        std::string error;
        EXPECT_FALSE(loadTrackFile(dir.path() + "/" + c.name, keys, error)) << c.name;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.name << ": " << error;
        EXPECT_TRUE(keys.empty());
    }
    std::vector<SyncKey> keys;
    std::string error;
    writeFile(dir.path() + "/empty", "");
    // A file of length zero is accepted, unlike the "count" case above, where two bytes of a count
    // are present.
    EXPECT_TRUE(loadTrackFile(dir.path() + "/empty", keys, error)) << error;
    EXPECT_FALSE(loadTrackFile(dir.path() + "/absent", keys, error));
    EXPECT_EQ(error.rfind("cannot open", 0), 0u) << error;
    // 200 does not fit a signed byte and would read back as -56. The write is refused and leaves
    // no file behind.
    EXPECT_FALSE(writeTrackFile(dir.path() + "/wide", {{0, 1.0f, 200}}, error));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/wide"));
}

}  // namespace
