// What quillmoth_studio --new writes: the production file and the tracks read
// back by their own readers as what was asked, the words it takes and the
// names it refuses, and where it finds the shipped files.
#include "demo/production.h"
#include "studio/new_production.h"
#include "studio/shipped_production.h"
#include "support/temp_dir.h"
#include "sync/sync_track.h"
#include "sync/track_text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Most tests below start from a request built here, turn it into text, a file plan or a report,
// and check that result. The production file and the tracks go back through parseProduction and
// parseTrackSet, so a change in the wording of a writer needs a reader that still takes it.
// Command line words, file names and the search for shipped files are checked directly, case by
// case from tables. The tests share no state: each one builds its own request, and the last one
// its own temporary folder.
NewProduction song(double bpm, double seconds, bool estimated = false) {
    NewProduction production;
    production.name = "Neon Garden";
    production.musicFileName = "garden song.ogg";
    production.tempo.beatsPerMinute = bpm;
    production.tempoEstimated = estimated;
    // The 0.42 comes back as the text "(confidence 0.42)" in the production file test, so the two
    // must change together. A tempo that was given carries 0.
    production.confidence = estimated ? 0.42 : 0.0;
    production.musicSeconds = seconds;
    return production;
}

// Gives a pointer into the caller's vector, valid only while that vector lives and is not changed.
// The first match wins and a missing name gives nullptr, so the tracks test asserts on all five
// names before it dereferences a result.
const NamedTrack* trackNamed(const std::vector<NamedTrack>& tracks, const std::string& name) {
    for (const NamedTrack& track : tracks)
        if (track.name == name) return &track;
    return nullptr;
}

// Both limits are covered from each side: 999 is taken and 1000 refused, 0.5 is taken and 0
// refused. A number in another notation is refused too: "1e2" would be 100, but it is not a plain
// decimal.
TEST(NewProduction, TheTempoAndNameWordsAreReadByTheProductionFilesRules) {
    struct Case {
        const char* word;
        bool ok;
        double bpm;
    } tempos[] = {
        {"128", true, 128.0}, {"127.5", true, 127.5}, {"999", true, 999.0}, {"0.5", true, 0.5},
        {"0", false, 0.0},    {"1000", false, 0.0},   {"-120", false, 0.0}, {"1e2", false, 0.0},
        {"nan", false, 0.0},  {"fast", false, 0.0},   {"", false, 0.0},     {"120bpm", false, 0.0},
    };
    for (const Case& c : tempos) {
        // No tempo in the table is -1, so a reader that reports success without storing the value
        // fails the comparison below.
        double bpm = -1.0;
        std::string error;
        EXPECT_EQ(readNewTempo(c.word, bpm, error), c.ok) << c.word;
        // A refused word is judged by its message alone; what the reader leaves in bpm is not part
        // of this check.
        if (c.ok) {
            EXPECT_EQ(bpm, c.bpm) << c.word;
        } else {
            EXPECT_EQ(error, std::string("--tempo '") + c.word +
                                 "' is not a tempo: a decimal number of beats per minute above 0 and at most 999");
        }
    }

    struct NameCase {
        const char* word;
        const char* name;  // nullptr: refused with this error
        const char* error;
    } names[] = {
        {"  Neon Garden ", "Neon Garden", ""},
        {"Ääni & Valo", "Ääni & Valo", ""},
        {"", nullptr, "--name is empty"},
        {"   ", nullptr, "--name is empty"},
        {"Take #2", nullptr, "--name 'Take #2' has a '#', which starts a comment in res/production.conf"},
        {"a\tb", nullptr, "--name has a control character"},
        {"a\nb", nullptr, "--name has a control character"},
    };
    for (const NameCase& c : names) {
        // The name starts with a marker text, which a refusal must leave in place, while an
        // accepted word must leave the error empty. Spaces at the ends are trimmed, so "   "
        // counts as empty.
        std::string name = "unchanged", error;
        EXPECT_EQ(readNewName(c.word, name, error), c.name != nullptr) << c.word;
        EXPECT_EQ(name, c.name ? c.name : "unchanged");
        EXPECT_EQ(error, c.error);
    }
}

// Only the last extension goes, so "track.01.mp3" keeps ".01", and a dot at the very start does
// not begin an extension. The '#' is dropped because the production file would read it as a
// comment. When nothing but spaces is left, as with "#.wav", the name falls back to "production".
TEST(NewProduction, TheNameComesFromTheMusicFilesName) {
    const std::pair<const char*, const char*> cases[] = {
        {"Neon Garden.ogg", "Neon Garden"},
        {"track.01.mp3", "track.01"},
        {"song", "song"},
        {".hidden", ".hidden"},
        {"take #2.wav", "take 2"},
        {"#.wav", "production"},
        {" .wav", "production"},
    };
    for (const auto& [file, name] : cases) EXPECT_EQ(nameFromMusicFile(file), name) << file;
}

// An estimated tempo is rounded to two decimals and loses its trailing zeros: 127.456 becomes
// "127.46" and 144.999 becomes "145". A tempo that was given keeps its digits, since 0.001 would
// round to zero, which is no tempo.
TEST(NewProduction, TheTempoIsWrittenAsThePlainDecimalTheReaderTakes) {
    const struct {
        double bpm;
        bool estimated;
        const char* text;
    } cases[] = {
        {128.0, true, "128"},    {127.456, true, "127.46"}, {144.999, true, "145"}, {127.5, false, "127.5"},
        {0.001, false, "0.001"}, {999.0, false, "999"},     {97.3, false, "97.3"},  {120.0, false, "120"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tempoText(c.bpm, c.estimated), c.text) << c.bpm;
        double back = 0.0;
        // Only acceptance is checked here, not the value read, because rounding an estimate may
        // change it: 127.456 comes back as 127.46.
        EXPECT_TRUE(readTempo(c.text, back)) << c.text;
    }
}

TEST(NewProduction, TheProductionFileReadsBackAsWhatWasAsked) {
    const struct {
        NewProduction production;
        const char* comment;  // a line the file holds
    } cases[] = {
        {song(128.0, 30.0, false), "tempo         128\n"},
        {song(127.46, 30.0, true), "# The tempo was estimated from res/garden song.ogg (confidence 0.42): when the\n"},
        {[] {
             NewProduction stand = song(120.0, 30.0, true);
             stand.beatFound = false;
             return stand;
         }(),
         "# No steady beat was found in res/garden song.ogg: this tempo is a stand-in;\n"},
    };
    for (const auto& c : cases) {
        const std::string text = newProductionText(c.production);
        EXPECT_NE(text.find(c.comment), std::string::npos) << text;
        const ProductionReading reading = parseProduction(text);
        ASSERT_TRUE(reading.ok) << reading.error << "\n" << text;
        const Production& read = reading.production;
        EXPECT_EQ(read.name, "Neon Garden");
        EXPECT_EQ(read.musicFile, "res/garden song.ogg");
        // Exact equality works because every tempo in the table has at most two decimals, so
        // writing it loses nothing, even for the estimated 127.46.
        EXPECT_EQ(read.tempo.beatsPerMinute, c.production.tempo.beatsPerMinute);
        // The helper sets only the beats per minute, so rows per beat and beats per bar must come
        // back as the defaults of Tempo.
        EXPECT_EQ(read.tempo.rowsPerBeat, Tempo().rowsPerBeat);
        EXPECT_EQ(read.tempo.beatsPerBar, Tempo().beatsPerBar);
        // The loop below indexes both lists with one counter, so a difference in length has to
        // stop the test here.
        ASSERT_EQ(read.scenes.size(), starterScenes().size());
        for (size_t i = 0; i < read.scenes.size(); ++i) {
            EXPECT_EQ(read.scenes[i].name, starterScenes()[i].name);
            EXPECT_EQ(read.scenes[i].fragmentFile, starterScenes()[i].file);
        }
        // The mainImage starter answers the music through its first channel.
        EXPECT_EQ(read.scenes[0].channels, (ChannelList{"spectrum", "none", "none", "none"}));
        EXPECT_EQ(read.scenes[1].channels, SceneEntry().channels);
    }
}

// The bar counts follow from four beats to a bar: at 174 beats per minute a bar lasts 240 / 174 =
// 1.379 s, so 20.01 s is 14.51 bars, rounded up to 15. The 30 s case divides evenly and must not
// gain a bar.
TEST(NewProduction, TheTracksSwitchScenesFlashEveryBarAndCountBeatsToTheSongsEnd) {
    const struct {
        double bpm;
        double seconds;
        int bars;  // the song's length in bars, rounded up
    } cases[] = {
        {120.0, 30.0, 15},   // exactly 15 bars of 2 s
        {145.0, 135.7, 82},  // the shipped song's length
        {128.0, 0.5, 1},     // shorter than a bar
        {174.0, 20.01, 15},  // a little past 14.5 bars
    };
    for (const auto& c : cases) {
        const NewProduction production = song(c.bpm, c.seconds);
        std::vector<NamedTrack> tracks;
        std::string error;
        ASSERT_TRUE(parseTrackSet(newTrackText(production), "demo.tracks", tracks, error)) << error;
        for (const char* name : {"pingScene", "pongScene", "Composite:rFlash", "Pulse:rBeat", "Bars:rBeat"})
            ASSERT_NE(trackNamed(tracks, name), nullptr) << name;
        // With the five names already found, a count of five also rules out an extra or doubled
        // track.
        EXPECT_EQ(tracks.size(), 5u);
        const int rowsPerBar = production.tempo.rowsPerBar();
        const int rowsPerBeat = production.tempo.rowsPerBeat;
        const int lastRow = c.bars * rowsPerBar;
        const NamedTrack& flash = *trackNamed(tracks, "Composite:rFlash");
        // Each bar has two keys, one for the flash and one for its end, so 15 bars make 30 keys.
        // Between them the value must still be above zero half a beat in and be exactly zero after
        // one beat.
        EXPECT_EQ(flash.keys.size(), static_cast<size_t>(2 * c.bars)) << c.bpm;
        for (int bar = 0; bar < c.bars; ++bar) {
            EXPECT_FLOAT_EQ(valueAtRow(flash.keys, bar * rowsPerBar), 0.35f) << "bar " << bar;
            EXPECT_GT(valueAtRow(flash.keys, bar * rowsPerBar + rowsPerBeat / 2), 0.0);
            EXPECT_EQ(valueAtRow(flash.keys, bar * rowsPerBar + rowsPerBeat), 0.0) << "bar " << bar;
        }
        const NamedTrack& ping = *trackNamed(tracks, "pingScene");
        // The scene changes every eight bars: bars 0 to 7 give 0, bars 8 to 15 give 1, bars 16 to
        // 23 give 0 again. Sampling three rows into the bar shows that the value holds after the
        // bar line, not just on it.
        for (int bar = 0; bar < c.bars; ++bar)
            EXPECT_EQ(valueAtRow(ping.keys, bar * rowsPerBar + 3), (bar / 8) % 2) << "bar " << bar;
        EXPECT_EQ(valueAtRow(trackNamed(tracks, "pongScene")->keys, 0.0), 1.0);
        for (const char* name : {"Pulse:rBeat", "Bars:rBeat"}) {
            const std::vector<SyncKey>& beat = trackNamed(tracks, name)->keys;
            // The beat tracks must be one straight ramp equal to row / rowsPerBeat, so it is
            // sampled near the start, in the middle and on the last row itself. The small
            // tolerance allows for rounding in the interpolated value.
            for (double row : {0.0, 4.0, 12.0, lastRow / 2.0, lastRow - 1.0, static_cast<double>(lastRow)})
                EXPECT_NEAR(valueAtRow(beat, row), row / rowsPerBeat, 1e-3) << name << " at row " << row;
        }
        // The song's last beat is within the tracks.
        const double songRows = production.tempo.rowAtSeconds(c.seconds);
        // Together these two bounds say that the tracks reach the end of the song and run past it
        // by less than one bar. Equality is allowed in the first because 30 s at 120 beats per
        // minute ends exactly on a bar line.
        EXPECT_GE(lastRow, songRows);
        EXPECT_LT(lastRow - rowsPerBar, songRows);
    }
}

// A leading space is accepted and a trailing one refused: the name is written behind "res/", so a
// leading space sits inside the path while a trailing one falls at the end of the value.
TEST(NewProduction, AMusicFileNameTheProductionFileCantHoldIsRefused) {
    const struct {
        const char* file;
        bool ok;
    } cases[] = {
        {"My Song (final mix).wav", true},
        {"ääni.flac", true},
        {"a#b.wav", false},
        {"a:b.wav", false},
        {" lead.wav", true},
        {"trail.wav ", false},
        {"a\\b.wav", false},
        {"x\ny.wav", false},
        {"..", false},
    };
    for (const auto& c : cases) {
        NewProduction production = song(128.0, 10.0);
        production.musicFileName = c.file;
        std::string error;
        EXPECT_EQ(checkNewProduction(production, error), c.ok) << c.file << ": " << error;
        if (!c.ok) {
            // The refusals may differ in their reason, but each has to tell the author the way
            // out, so only that shared phrase is matched.
            EXPECT_NE(error.find("rename the file"), std::string::npos) << error;
        }
    }
}

TEST(NewProduction, ThePlanHoldsEveryFileOnceWithTheScenesTheProductionFileNames) {
    const NewProduction production = song(128.0, 30.0, true);
    const std::vector<PlannedFile> plan = newProductionPlan(production);
    std::set<std::string> paths;
    // The set alone would hide a path planned twice, so the result of each insert is checked as
    // well.
    for (const PlannedFile& file : plan) EXPECT_TRUE(paths.insert(file.path).second) << file.path;
    const std::set<std::string> expected = {
        "res/production.conf",
        "res/garden song.ogg",
        "res/shader/basic_vert.glsl",
        "res/shader/composite_frag.glsl",
        "res/shader/render_quad_frag.glsl",
        "res/shader/lib",
        "res/shader/pulse.glsl",
        "res/shader/bars.glsl",
        "res/rocket/demo.tracks",
    };
    // Comparing whole sets catches missing and extra files. It also backs the loop below, whose
    // checks run only for paths that are in the plan and would pass unnoticed if one were absent.
    EXPECT_EQ(paths, expected);
    for (const PlannedFile& file : plan) {
        if (file.path == "res/shader/pulse.glsl") {
            EXPECT_EQ(file.text.find("#version"), std::string::npos);  // the mainImage form
            EXPECT_NE(file.text.find("void mainImage(out vec4 fragColor, in vec2 fragCoord)"), std::string::npos);
            EXPECT_NE(file.text.find("uniform float rBeat;"), std::string::npos);
        }
        if (file.path == "res/shader/bars.glsl") {
            // A search backwards from position 0 can match only at the very start, so this tests
            // that the text begins with the version line.
            EXPECT_EQ(file.text.rfind("#version 410 core\n", 0), 0u);
            EXPECT_NE(file.text.find("uniform float rBeat;"), std::string::npos);
        }
        if (file.path == "res/shader/lib") {
            // The library folder is a single entry, taken over as a folder from the shipped files,
            // so its contents are not listed one by one.
            EXPECT_EQ(file.from, PlannedFile::From::ShippedFolder);
        }
        if (file.path == "res/garden song.ogg") {
            EXPECT_EQ(file.from, PlannedFile::From::Music);
        }
    }
}

TEST(NewProduction, TheReportNamesTheFilesAndTheCommandsNext) {
    // The folder name has a space on purpose: the report shows it plain in its heading but must
    // quote it in the cd command, which the author can paste into a shell.
    const std::string report = newProductionReport(song(127.46, 30.0, true), "my garden", 5, "/opt/q/quillmoth_studio");
    EXPECT_NE(report.find("Made Neon Garden in my garden:\n"), std::string::npos) << report;
    EXPECT_NE(report.find("  res/production.conf   tempo 127.46 (estimated from the music)\n"), std::string::npos);
    EXPECT_NE(report.find("  res/shader/lib/\n"), std::string::npos);
    EXPECT_NE(report.find("5 compiled tracks"), std::string::npos);
    EXPECT_NE(report.find("Next:\n  cd 'my garden' && /opt/q/quillmoth_studio\n"), std::string::npos) << report;
    EXPECT_EQ(shellWord("garden"), "garden");
    // A single quote cannot stand inside single quotes in a shell, so the word is closed, an
    // escaped quote added and the word opened again: 'it'\''s'. An empty word becomes '' because
    // it would otherwise vanish from the command.
    EXPECT_EQ(shellWord("it's"), "'it'\\''s'");
    EXPECT_EQ(shellWord(""), "''");
}

TEST(NewProduction, TheShippedFilesAreFoundInTheFirstRootHoldingThemAll) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string full = dir.path() + "/full", partial = dir.path() + "/partial";
    for (const std::string& file : shippedFilesForNew()) {
        // An entry that ends in a slash names a folder, so a file is put inside it to make the
        // folder exist.
        const std::string path = file.back() == '/' ? file + "common.glsl" : file;
        writeFile(full + "/" + path, "// shipped\n");
        // This root lacks just one file, which must be enough to pass it over even when it is
        // listed first.
        if (file != "res/shader/composite_frag.glsl") writeFile(partial + "/" + path, "// shipped\n");
    }
    EXPECT_EQ(findShippedProduction({partial, full}), full);
    EXPECT_EQ(findShippedProduction({partial, dir.path() + "/none"}), "");
    EXPECT_EQ(findShippedProduction({full, partial}), full);

    EXPECT_EQ(shippedProductionRoots(""), std::vector<std::string>{"."});
    // The roots are tried in order: the current folder, the given folder, then its parent. A slash
    // at the end must make no difference, or the parent of "/opt/q/build/" would come out as the
    // build folder itself.
    EXPECT_EQ(shippedProductionRoots("/opt/q/build/"), (std::vector<std::string>{".", "/opt/q/build", "/opt/q"}));
    EXPECT_EQ(shippedProductionRoots("/opt/q/build"), (std::vector<std::string>{".", "/opt/q/build", "/opt/q"}));
}

}  // namespace
