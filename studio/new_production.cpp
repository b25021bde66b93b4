/*
 * Composes the texts of a new production and lists them with the files to be copied beside them.
 * The settings and the tracks are built from the same NewProduction and the same list of starter
 * scenes, so tempo, scene numbers and track names agree between them. The check parses both texts
 * back before anyone relies on them, and the plan gathers texts and copies into one ordered list.
 * The closing report walks that plan again, so what it prints follows what was planned. Nothing
 * here touches the disk.
 */
#include "studio/new_production.h"

#include "demo/production.h"
#include "sync/track_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The song's scenes take turns this many bars each.
constexpr int kBarsPerScene = 8;
// The flash on a bar's first beat: how bright, falling to nothing over a beat.
constexpr float kBarFlash = 0.35f;

// Key lines laid out as a table, as an author would keep them.
const KeyColumns kKeyColumns{0, 8, 16};

// Written out as it stands, comments included, so those speak to the production's author. Two
// names tie it to the other texts: `rBeat` must match the track newTrackText writes for this
// scene, and iChannel0 holds the spectrum because newProductionText gives the first scene a
// `channels` line.
const char* const kPulseSource = R"(// Pulse: rings that throb on every beat. Written in the mainImage form, as a
// shader site has it: iResolution and iTime come from the frame, and
// iChannel0 is the song's spectrum (its `channels` line in production.conf):
// row 0 (v = 0.25) holds the levels from low (x = 0) to high frequencies.
// rBeat, the track Pulse:rBeat, counts the song's beats (1 a beat), so
// fract(rBeat) is 0 on each beat and rises to 1 just before the next.
uniform float rBeat;

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 p = (2.0 * fragCoord - iResolution.xy) / iResolution.y;
    float beat = fract(rBeat);
    float hit = exp(-6.0 * beat);  // bright on the beat, fading over it
    float r = length(p);
    // Each ring answers its own band: the bass in the middle, the highs outside.
    float level = texture(iChannel0, vec2(0.02 + 0.3 * clamp(r / 1.5, 0.0, 1.0), 0.25)).x;
    float rings = 0.5 + 0.5 * cos(14.0 * r - 6.2831853 * rBeat + 0.3 * iTime);
    vec3 colour = 0.5 + 0.5 * cos(0.9 * floor(rBeat / 4.0) + 1.5 * r + vec3(0.0, 2.0, 4.0));
    fragColor = vec4(colour * (0.2 + 0.8 * rings) * (0.3 + 0.6 * hit + 0.6 * level), 1.0);
}
)";

// Its helpers come from the lib/ folder listed in shippedFilesForNew. The turn has no jump between
// beats: at the end of beat 3 the eased part has reached 1, giving 3 + 1, and the next beat starts
// at 4 + 0.
const char* const kBarsSource = R"(#version 410 core
// Bars: stripes that turn a step on every beat and glow on it. The classic
// form: uTime and uRes from the frame, helpers from res/shader/lib/, and
// rBeat, the track Bars:rBeat, counting the song's beats (1 a beat).
#include "lib/common.glsl"
#include "lib/palette.glsl"

uniform float uTime;
uniform vec2 uRes;
uniform float rBeat;

out vec4 fragColor;

void main() {
    vec2 uv = screenUv(gl_FragCoord.xy, uRes);
    float beat = fract(rBeat);
    float count = floor(rBeat);
    float hit = exp(-5.0 * beat);
    // A quarter turn over each bar, eased into each beat.
    uv *= rot2(0.125 * PI * (count + smoothstep(0.0, 0.3, beat)));
    float stripe = abs(fract(2.5 * uv.x + 0.2 * uTime) - 0.5) * 2.0;
    float stripes = smoothstep(0.35, 0.55, stripe);
    vec3 colour = paletteNeon(0.07 * count + 0.15 * uv.y);
    fragColor = vec4(colour * (0.15 + 0.85 * stripes) * (0.4 + 0.8 * hit), 1.0);
}
)";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Text of nothing but blanks comes back empty, which the callers test for.
std::string trimmed(const std::string& text) {
    size_t start = 0, end = text.size();
    while (start < end && isBlank(text[start])) ++start;
    while (end > start && isBlank(text[end - 1])) --end;
    return text.substr(start, end - start);
}

// Takes an unsigned char so that the bytes of UTF-8 letters, 0x80 and up, do not turn negative and
// count as control characters.
bool isControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

// At least one blank always follows the word, even when it fills the column, so the next word
// cannot run into it: "Pulse" at width 8 gets three blanks, an eight-letter name gets one.
std::string padded(const std::string& word, size_t width) {
    return word.size() >= width ? word + " " : word + std::string(width - word.size(), ' ');
}

// The song's length in whole bars, at least one.
int barsOf(const NewProduction& production) {
    // The time at the row one bar in is the length of a bar. With bars of 2 seconds, 61 seconds of
    // music make 30.5, rounded up to 31, so the tracks reach past the song's end.
    const double secondsPerBar = production.tempo.secondsAtRow(production.tempo.rowsPerBar());
    const double bars = std::ceil(production.musicSeconds / secondsPerBar);
    // Clamped while still a double, because converting one beyond int's range is undefined. A
    // length of zero gives one bar.
    return static_cast<int>(std::clamp(bars, 1.0, 1e6));
}

// `comment` may be null for a bare key line; the line break is included either way.
std::string keyLine(int32_t row, float value, KeyInterpolation interpolation, const char* comment = nullptr) {
    std::string line = formatTrackKey({row, value, static_cast<int32_t>(interpolation)}, kKeyColumns);
    if (comment) line += std::string("   # ") + comment;
    return line + "\n";
}

}  // namespace

std::string nameFromMusicFile(const std::string& musicFileName) {
    std::string stem = musicFileName;
    const size_t dot = stem.find_last_of('.');
    // A dot in first place is no extension, so ".ogg" stays whole. Only the last dot cuts:
    // "song.v2.ogg" becomes "song.v2".
    if (dot != std::string::npos && dot > 0) stem.resize(dot);
    std::string kept;
    for (unsigned char c : stem) {
        if (c != '#' && !isControl(c)) kept += static_cast<char>(c);
    }
    // Trimmed after the characters are dropped, since dropping one can bare a blank: "song #.mp3"
    // leaves "song " before this.
    kept = trimmed(kept);
    return kept.empty() ? "production" : kept;
}

bool readNewTempo(const std::string& text, double& beatsPerMinute, std::string& error) {
    if (readTempo(text, beatsPerMinute)) return true;
    error = "--tempo '" + text + "' is not a tempo: a decimal number of beats per minute above 0 and at most 999";
    return false;
}

bool readNewName(const std::string& text, std::string& name, std::string& error) {
    // Trimming first means a tab at either end is forgiven, while one inside the name is refused
    // below as a control character. `name` is written only on success.
    const std::string kept = trimmed(text);
    if (kept.empty()) {
        error = "--name is empty";
        return false;
    }
    for (unsigned char c : kept) {
        if (isControl(c)) {
            error = "--name has a control character";
            return false;
        }
    }
    if (kept.find('#') != std::string::npos) {
        error = "--name '" + kept + "' has a '#', which starts a comment in res/production.conf";
        return false;
    }
    name = kept;
    return true;
}

// The given tempo uses the shortest digits that read back as the same double; the estimate is
// rounded to two places. to_chars ignores the locale, so the point is never a comma.
std::string tempoText(double beatsPerMinute, bool estimated) {
    char buffer[64];
    const auto written =
        estimated ? std::to_chars(buffer, buffer + sizeof buffer, beatsPerMinute, std::chars_format::fixed, 2)
                  : std::to_chars(buffer, buffer + sizeof buffer, beatsPerMinute, std::chars_format::fixed);
    std::string text(buffer, written.ptr);
    // Zeros are stripped only behind a point, or "120" would shrink to "12". An estimate of
    // 127.996 is written "128.00" and ends as "128"; 120.5 goes from "120.50" to "120.5".
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

// The order carries meaning: a scene's index is the value the scene tracks hold. Other code here
// also takes entry 0 for the spectrum's `channels` line and entry 1 for pongScene, so the list
// needs at least two entries and reordering it changes both.
const std::vector<StarterScene>& starterScenes() {
    static const std::vector<StarterScene> scenes = {
        {"Pulse", "pulse.glsl", kPulseSource},
        {"Bars", "bars.glsl", kBarsSource},
    };
    return scenes;
}

// A setting's key, its value starting at the settings' column.
std::string settingLine(const ProductionSetting& entry) { return padded(entry.key, kSettingValueColumn); }

std::string newProductionText(const NewProduction& production) {
    const std::string music = "res/" + production.musicFileName;
    std::string text = "# " + production.name +
                       ": a production made by quillmoth_studio --new. One setting a line;\n"
                       "# '#' starts a comment. \"Making your own production\" in quillmoth's README\n"
                       "# tells every setting.\n\n";
    text += settingLine(setting::kName) + production.name + "\n";
    text += settingLine(setting::kMusic) + music + "\n";
    // A tempo given by the author gets no remark, whatever `beatFound` says; the two remarks are
    // for estimates.
    if (production.tempoEstimated && !production.beatFound) {
        text += "# No steady beat was found in " + music + ": this tempo is a stand-in;\n# write the song's own.\n";
    } else if (production.tempoEstimated) {
        char confidence[16];
        std::snprintf(confidence, sizeof confidence, "%.2f", production.confidence);
        text += "# The tempo was estimated from " + music + " (confidence " + confidence +
                "): when the\n# rows drift from the beat, write the song's own.\n";
    }
    text += settingLine(setting::kTempo) + tempoText(production.tempo.beatsPerMinute, production.tempoEstimated) + "\n";
    text += settingLine(setting::kRowsPerBeat) + std::to_string(production.tempo.rowsPerBeat) + "\n";
    text += settingLine(setting::kBeatsPerBar) + std::to_string(production.tempo.beatsPerBar) + "\n\n";
    text +=
        "# The scenes: the name that prefixes their tracks (Pulse:rBeat) and their\n"
        "# fragment stage under res/shader/. The scene tracks (pingScene, pongScene)\n"
        "# select a scene by its place in this list, from 0.\n";
    const std::vector<StarterScene>& scenes = starterScenes();
    // The lines come out in columns, as "Pulse   pulse.glsl  # 0" after the key, with the index as
    // a comment for the author to look up.
    for (size_t i = 0; i < scenes.size(); ++i)
        text += settingLine(setting::kScene) + padded(scenes[i].name, 8) + padded(scenes[i].file, 12) + "# " +
                std::to_string(i) + "\n";
    text +=
        "\n# What a mainImage scene's iChannel0..3 read: a picture named by an `image`\n"
        "# line, noise, spectrum (the song at the frame's time) or none.\n";
    // Just the first scene gets channels, as it is the one whose source samples iChannel0.
    text += settingLine(setting::kChannels) + padded(scenes[0].name, 8) + "spectrum\n";
    return text;
}

std::string newTrackText(const NewProduction& production) {
    const Tempo& tempo = production.tempo;
    const int bars = barsOf(production);
    // The row just after the last bar: 31 bars of 32 rows give 992, while the last bar starts at
    // 960.
    const int32_t lastRow = bars * tempo.rowsPerBar();
    std::string text = "# " + production.name + "'s tracks. The studio compiles them into " + trackBasePath() +
                       "_*.track when\n"
                       "# this file is saved; its editor writes it back. One key a line: row, value,\n"
                       "# interpolation (step, linear, smooth or ramp).\n#\n";
    text += "# Rows: " + tempoText(tempo.beatsPerMinute, production.tempoEstimated) + " BPM, " +
            std::to_string(tempo.rowsPerBeat) + " rows a beat, " + std::to_string(tempo.rowsPerBar()) +
            " rows a bar; the song is " + std::to_string(bars) + " bars (" + std::to_string(lastRow) + " rows).\n\n";

    const std::vector<StarterScene>& scenes = starterScenes();
    text += "# The scene shown: each in turn for " + std::to_string(kBarsPerScene) +
            " bars. pongScene is the other side,\n# which Composite:rBlend (0 here: ping alone) fades to.\n";
    text += "track pingScene\n";
    // One step key every eight bars, going round the scenes: 20 bars get keys at bars 0, 8 and 16
    // with values 0, 1 and 0. The last turn may be shorter than the rest.
    for (int bar = 0, turn = 0; bar < bars; bar += kBarsPerScene, ++turn) {
        const int scene = turn % static_cast<int>(scenes.size());
        text +=
            keyLine(bar * tempo.rowsPerBar(), static_cast<float>(scene), KeyInterpolation::Step, scenes[scene].name);
    }
    text += "\ntrack pongScene\n";
    // The value 1 and the name in the comment both stand for the second starter scene, so they
    // must change together.
    text += keyLine(0, 1.0f, KeyInterpolation::Step, scenes[1].name);

    text += "\n# A white flash on every bar's first beat, falling to nothing over the beat.\n";
    text += "track Composite:rFlash\n";
    // The fall is a beat long but ends at least one row before the next bar. In a bar of one beat
    // with 8 rows it is 7; a fall of 8 would put the zero on the next flash's row.
    const int32_t fall = std::min(tempo.rowsPerBeat, tempo.rowsPerBar() - 1);
    for (int bar = 0; bar < bars; ++bar) {
        const int32_t row = bar * tempo.rowsPerBar();
        // In a bar of a single row the fall is 0 and both keys would share that row, so none are
        // written.
        if (fall > 0) {
            text += keyLine(row, kBarFlash, KeyInterpolation::Linear);
            // Step holds the zero until the next bar's key; Linear here would climb slowly back
            // towards the flash.
            text += keyLine(row + fall, 0.0f, KeyInterpolation::Step);
        }
    }

    for (const StarterScene& scene : scenes) {
        text += "\n# The beats counted, for " + std::string(scene.name) + " to move with: 1 a beat, rising evenly.\n";
        text += "track " + std::string(scene.name) + ":rBeat\n";
        // Two keys are enough for an even count. With 31 bars of 4 beats and 8 rows a beat, the
        // value rises from 0 to 124 over 992 rows, which is 1 every 8 rows.
        text += keyLine(0, 0.0f, KeyInterpolation::Linear);
        text += keyLine(lastRow, static_cast<float>(bars * tempo.beatsPerBar), KeyInterpolation::Step);
    }
    return text;
}

// Builds the same texts the plan will carry and throws the parsed results away; what matters is
// whether they read back.
bool checkNewProduction(const NewProduction& production, std::string& error) {
    const ProductionReading reading = parseProduction(newProductionText(production));
    const std::string music = "res/" + production.musicFileName;
    // A successful parse is not enough: the music path read must equal the one meant, since a
    // reader that drops blanks would accept the line and name another file.
    if (!reading.ok || reading.production.musicFile != music) {
        error = "the music file's name '" + production.musicFileName + "' can't stand in res/production.conf (" +
                (reading.ok ? std::string("blanks at its ends") : reading.error) + "): rename the file";
        return false;
    }
    if (reading.production.name != production.name) {
        error = "the name '" + production.name + "' can't stand in res/production.conf";
        return false;
    }
    std::vector<NamedTrack> tracks;
    // The reader fills `error` itself here, with trackTextFile() given as the name of the text.
    if (!parseTrackSet(newTrackText(production), trackTextFile(), tracks, error)) return false;
    return true;
}

// Text entries carry their contents; copied ones carry just a path and where they come from, with
// the text left empty.
std::vector<PlannedFile> newProductionPlan(const NewProduction& production) {
    std::vector<PlannedFile> plan;
    plan.push_back({kProductionFile, PlannedFile::From::Text, newProductionText(production)});
    plan.push_back({"res/" + production.musicFileName, PlannedFile::From::Music, {}});
    for (const std::string& shipped : shippedFilesForNew()) {
        // The slash that marks a folder becomes the entry's kind and is cut from its path:
        // "res/shader/lib/" turns into "res/shader/lib" as ShippedFolder. The report adds the
        // slash again for show.
        const bool folder = !shipped.empty() && shipped.back() == '/';
        plan.push_back({folder ? shipped.substr(0, shipped.size() - 1) : shipped,
                        folder ? PlannedFile::From::ShippedFolder : PlannedFile::From::Shipped,
                        {}});
    }
    // The path uses the same `file` that newProductionText writes in the scene's line, so the
    // setting and the file cannot drift apart.
    for (const StarterScene& scene : starterScenes())
        plan.push_back({std::string("res/shader/") + scene.file, PlannedFile::From::Text, scene.source});
    plan.push_back({trackTextFile(), PlannedFile::From::Text, newTrackText(production)});
    return plan;
}

// Bars includes two files from lib/, so the folder has to stay in this list as long as that scene
// is a starter.
const std::vector<std::string>& shippedFilesForNew() {
    // A trailing '/' marks a folder.
    static const std::vector<std::string> files = {
        "res/shader/basic_vert.glsl",
        "res/shader/composite_frag.glsl",
        "res/shader/render_quad_frag.glsl",
        "res/shader/lib/",
    };
    return files;
}

std::string shellWord(const std::string& word) {
    // An empty word is not plain: left bare it would vanish from the command line, so it becomes
    // ''.
    bool plain = !word.empty();
    for (unsigned char c : word) plain = plain && (std::isalnum(c) || std::strchr("/._-+=:,@%", c));
    if (plain) return word;
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote in the word closes them, adds an
    // escaped quote and opens them again: it's becomes 'it'\''s'.
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string newProductionReport(const NewProduction& production, const std::string& folder, size_t compiledTracks,
                                const std::string& studio) {
    std::string text = "Made " + production.name + " in " + folder + ":\n";
    for (const PlannedFile& file : newProductionPlan(production)) {
        text += "  " + file.path + (file.from == PlannedFile::From::ShippedFolder ? "/" : "");
        // The settings file's line also tells the tempo and how it was come by; a tempo the author
        // gave gets no remark.
        if (file.path == kProductionFile) {
            text += "   tempo " + tempoText(production.tempo.beatsPerMinute, production.tempoEstimated) +
                    (!production.tempoEstimated ? ""
                     : production.beatFound     ? " (estimated from the music)"
                                                : " (a stand-in: no beat found in the music)");
        }
        text += "\n";
    }
    // The compiled tracks are not in the plan, so they get a line of their own, with the count
    // handed in by the caller.
    text += "  " + trackBasePath() + "_*.track   " + std::to_string(compiledTracks) + " compiled tracks\n";
    // The folder is quoted here because this line is meant to be pasted into a shell; the first
    // line shows it as it is.
    text += "Next:\n  cd " + shellWord(folder) + " && " + shellWord(studio) + "\n";
    return text;
}
