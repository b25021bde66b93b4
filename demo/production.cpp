/*
 * Turns the text of a production's settings file into a checked Production, or into one error that
 * names the file and the line. parseProduction cuts the text into lines and hands each to one
 * Reader, which applies simple settings at once and keeps buffer and channels lines aside, because
 * they may name scenes and images that come later. Reader::finish must therefore run after the
 * last line, and it attaches buffers before channels. loadProduction adds the disk: it falls back
 * to the shipped production when there is no file, decodes the pictures on threads and prints the
 * error. The first failure ends the reading.
 */
#include "demo/production.h"

#include "io/regular_file.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. A Production starts with its own copy of it, which the reader may clear without touching
// this one.
const std::vector<SceneEntry>& shippedScenes() {
    // Entries 9 and 10 share a name (and so their tracks); entry 24 repeats
    // entry 4 as a program object of its own.
    static const std::vector<SceneEntry> scenes = {
        {"Basic", "basic_frag.glsl"},
        {"RayMarch", "ray_marching_frag.glsl"},
        {"Pedestal", "pedestal.glsl"},
        {"FractalTemple", "fractal_temple.glsl"},
        {"Ayy", "ayy_lmao_marching.glsl"},
        {"Ayy2", "ayy_lmao_marching2.glsl"},
        {"Ayy3", "ayy_lmao_marching3.glsl"},
        {"Ayy4", "ayy_lmao_marching4.glsl"},
        {"Ayy5", "ayy_lmao_marching5.glsl"},
        {"Ayy6", "ayy_lmao_marching6.glsl"},
        {"Ayy6", "ayy_lmao_marching6a.glsl"},
        {"Ayy7", "ayy_lmao_marching7.glsl"},
        {"Ayy8", "ayy_lmao_marching8.glsl"},
        {"Ayy9", "ayy_lmao_marching9.glsl"},
        {"Ayy10", "ayy_lmao_marching10.glsl"},
        {"Ayy11", "ayy_lmao_marching11.glsl"},
        {"Ayy12", "ayy_lmao_marching12.glsl"},
        {"Ayy13", "ayy_lmao_marching13.glsl"},
        {"Ayy14", "ayy_lmao_marching14.glsl"},
        {"Ayy15", "ayy_lmao_marching15.glsl"},
        {"Ayy16", "ayy_lmao_marching16.glsl"},
        {"Ayy17", "ayy_lmao_marching17.glsl"},
        {"Ayy18", "ayy_lmao_marching18.glsl"},
        {"Ayy19", "ayy_lmao_marching19.glsl"},
        {"Ayy", "ayy_lmao_marching.glsl"},
        {"Text", "text_frag.glsl"},
        {"2DishSpaceTwister", "2dish_space_twister_frag.glsl"},
        {"IcoDodecaSpikeBlend", "ico_dodeca_spike_blend_frag.glsl"},
        {"IcoDodecaSpikeBlend2", "ico_dodeca_spike_blend2_frag.glsl"},
        {"LooneyTunnelTwoDee", "kukkatunneli.glsl"},
    };
    return scenes;
}

namespace {

// Longer names would be cut in their tracks' file names, where two could meet.
const size_t kMaxSceneNameBytes = 64;

// Just space and tab count as blanks. Any other control character stays inside its word or value,
// where the checks for control characters can find and refuse it.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Splits at runs of blanks, so the words are never empty and a line of blanks alone gives no
// words.
std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && isBlank(text[at])) ++at;
        const size_t start = at;
        while (at < text.size() && !isBlank(text[at])) ++at;
        // Trailing blanks leave `at` equal to `start` at the end of the text; without this test
        // they would add an empty last word.
        if (at > start) words.push_back(text.substr(start, at - start));
    }
    return words;
}

// For text of blanks alone the first loop brings start up to end, the second has nothing to do,
// and the result is empty.
std::string trimmed(const std::string& text) {
    size_t start = 0, end = text.size();
    while (start < end && isBlank(text[start])) ++start;
    while (end > start && isBlank(text[end - 1])) --end;
    return text.substr(start, end - start);
}

// Plain decimal only: digits with an optional fraction. No sign, exponent,
// hexadecimal, nan or inf, so no spelling reaches a value the range check
// would not see.
bool parseDecimal(const std::string& word, double& value) {
    // `digits` counts the digits on both sides of the point, `at` how far the word has been
    // matched.
    size_t digits = 0, at = 0;
    while (at < word.size() && std::isdigit(static_cast<unsigned char>(word[at]))) ++at, ++digits;
    if (at < word.size() && word[at] == '.') {
        ++at;
        size_t fraction = 0;
        while (at < word.size() && std::isdigit(static_cast<unsigned char>(word[at]))) ++at, ++fraction;
        // A point needs a digit after it but none before it: "12." is refused here, while ".5"
        // passes with a digit count of 1.
        if (fraction == 0) return false;
        digits += fraction;
    }
    // Whatever the scan did not match makes the word wrong: in "1e3" it stops at the 'e', with
    // `at` 1 and the size 3.
    if (digits == 0 || at != word.size() || word.size() > 32) return false;
    value = std::strtod(word.c_str(), nullptr);
    return std::isfinite(value);
}

// Takes digits alone, so a sign or a point is refused; leading zeros are fine, "007" giving 7.
// `value` is written only on success.
bool parseWhole(const std::string& word, int& value) {
    // Nine digits reach 999999999 at most, which fits a 32-bit int, so atoi below can't overflow.
    // The caller checks the range that matters.
    if (word.empty() || word.size() > 9) return false;
    for (char c : word) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    value = std::atoi(word.c_str());
    return true;
}

// A path the author gives under a folder of the production: relative, with
// no way out of it.
std::string pathProblem(const std::string& path) {
    // The result is the end of a sentence that the caller starts with the quoted path; an empty
    // result means the path is acceptable.
    if (path.empty()) return "is empty";
    // Backslash and colon are refused on every platform, since on Windows they separate folders
    // and name drives, and the '/' test alone would let those forms through.
    if (path[0] == '/' || path.find('\\') != std::string::npos || path.find(':') != std::string::npos)
        return "must be a relative path with '/' between its parts";
    size_t start = 0;
    // The `<=` gives a path that ends in '/' one more round: for "a/" start becomes 2, the size,
    // and the empty part found there is refused. For "a/b" start becomes 4, past the size of 3,
    // and the loop ends.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return "must name a file inside its folder, without '.', '..' or '//'";
        start = end + 1;
    }
    // The bytes are read as unsigned, so those of UTF-8 letters stay above 0x7f and pass instead
    // of turning negative and looking like control characters.
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7f) return "has a control character";
    }
    return "";
}

// Like pathProblem, returns the end of a sentence, or nothing when the name will do. Emptiness is
// not tested because the name comes from wordsOf. A '.' is allowed, which is why channelsTarget
// has to look for whole scene names first.
std::string sceneNameProblem(const std::string& name) {
    if (name.size() > kMaxSceneNameBytes) return "is longer than 64 bytes";
    for (unsigned char c : name) {
        if (c == ':') return "has a ':', which ends the prefix of a track name";
        if (c < 0x20 || c == 0x7f) return "has a control character";
    }
    if (name == "Composite" || name == "Quad") return "is the name of a pass after the scenes";
    return "";
}

// Longer picture names make sampler names no one would type.
const size_t kMaxPictureNameBytes = 32;

// The inputs every scene has without a line; a picture can't take their names.
const char* const kBuiltInInputNames[] = {"Noise", "Spectrum", "Previous"};

// A picture's or a buffer's name: scenes read it as a sampler, tNAME.
std::string inputNameProblem(const std::string& name) {
    // The upper-case start also keeps these names apart from the lower-case channel words none,
    // noise, spectrum and previous, so an input on a channels line has one meaning.
    if (name.empty() || name[0] < 'A' || name[0] > 'Z') return "must start with an upper-case letter";
    if (name.size() > kMaxPictureNameBytes) return "is longer than 32 bytes";
    for (unsigned char c : name) {
        // isalnum depends on the locale and may accept bytes above 0x7f; the second test keeps the
        // name to ASCII, as it becomes part of a sampler's name.
        if (!std::isalnum(c) || c > 0x7f) return "may hold only letters and digits";
    }
    for (const char* builtIn : kBuiltInInputNames) {
        if (name == builtIn) return "is the name of an input every scene has (t" + name + ")";
    }
    return "";
}

// The option words of an `image` line: the reader reads them and the
// printer writes them from here.
struct FilterWord {
    const char* word;
    PictureFilter filter;
};
// An enumerator needs a row here to have a spelling: without one no image line can choose it and
// pictureFilterWord returns an empty string for it.
const FilterWord kFilterWords[] = {
    {"nearest", PictureFilter::Nearest}, {"linear", PictureFilter::Linear}, {"mipmap", PictureFilter::Mipmap}};
struct WrapWord {
    const char* word;
    PictureWrap wrap;
};
const WrapWord kWrapWords[] = {
    {"clamp", PictureWrap::Clamp}, {"repeat", PictureWrap::Repeat}, {"mirror", PictureWrap::Mirror}};

// A `channels` line, checked once every scene and picture is known: lines
// come in any order.
struct ChannelsLine {
    // Kept because the line is judged long after it was read, and the error must still point at
    // it.
    size_t line;
    // The first word as written: a scene's name or SCENE.NAME for a buffer. channelsTarget decides
    // which.
    std::string scene;
    ChannelList inputs;
};

// A `buffer` line, checked once every scene and picture is known.
struct BufferLine {
    size_t line;
    std::string scene;
    // Its own channels stay at none until finish has matched the channels lines, which happens
    // after the buffers are attached.
    BufferEntry buffer;
};

// Holds the state of one reading. Call setting once for each line in order, stop at the first
// false, and call finish once after the last line; `production` is complete only when finish
// returns true.
struct Reader {
    std::string fileName;
    // Starts with the shipped values, so a setting the file leaves out needs no handling.
    Production production;
    std::map<std::string, size_t> seen;  // setting -> the line that gave it
    // Tells whether `production.scenes` holds the file's scenes yet or still the shipped ones.
    bool anyScene = false;
    std::string error;
    std::map<std::string, size_t> pictureLines;  // picture name -> its line
    std::vector<ChannelsLine> channels;
    std::vector<BufferLine> buffers;

    // Returns false so that a check can record its message and leave in one statement, `return
    // fail(...)`. The message reads like "res/production.conf:12: name needs a value".
    bool fail(size_t line, const std::string& what) {
        error = fileName + ":" + std::to_string(line) + ": " + what;
        return false;
    }

    // The key is words[0], so a right line has exactly two words. For "tempo 120 130" the message
    // quotes both '120 130'.
    bool oneValue(size_t line, const std::string& key, const std::vector<std::string>& words) {
        if (words.size() < 2) return fail(line, key + " needs a value");
        if (words.size() > 2) return fail(line, key + " takes one value, not '" + words[1] + " " + words[2] + "'");
        return true;
    }

    // `out` is written only when the word is a whole number from low to high, both ends included,
    // so a refused value leaves the default in place.
    bool wholeIn(size_t line, const std::string& key, const std::string& word, int low, int high, int& out) {
        int value = 0;
        if (!parseWhole(word, value) || value < low || value > high)
            return fail(line, key + " must be a whole number from " + std::to_string(low) + " to " +
                                  std::to_string(high) + ", not '" + word + "'");
        out = value;
        return true;
    }

    // Takes one line whose comment and line ending are already cut off. A line without words is
    // accepted and changes nothing.
    bool setting(size_t line, const std::string& text) {
        const std::vector<std::string> words = wordsOf(text);
        if (words.empty()) return true;
        const std::string& key = words[0];
        // Points at the setting's own constant. The branches below compare addresses, which works
        // because the inline constants have one address in the whole program and the table holds
        // pointers to them, not copies.
        const ProductionSetting* known = nullptr;
        for (const ProductionSetting* entry : kProductionSettings) {
            if (key == entry->key) known = entry;
        }
        if (!known) {
            std::string keys;
            for (const ProductionSetting* entry : kProductionSettings)
                keys += (keys.empty() ? "" : ", ") + std::string(entry->key);
            return fail(line, "unknown setting '" + key + "' (known: " + keys + ")");
        }
        if (known->once) {
            // emplace leaves an existing entry alone, so on a repeat `at` still holds the line
            // that gave the setting first.
            const auto [at, fresh] = seen.emplace(key, line);
            if (!fresh) return fail(line, key + " is given twice (first on line " + std::to_string(at->second) + ")");
        }
        // The inner trim puts the key at offset 0, so cutting key.size() bytes removes just the
        // key: "  name  Neon  Garden " becomes "Neon  Garden". Joining the words again would lose
        // the double blank.
        if (known == &setting::kName) {
            // The rest of the line, blanks inside it kept.
            const std::string name = trimmed(trimmed(text).substr(key.size()));
            if (name.empty()) return fail(line, "name needs a value");
            for (unsigned char c : name) {
                if (c < 0x20 || c == 0x7f) return fail(line, "name has a control character");
            }
            production.name = name;
            return true;
        }
        if (known == &setting::kMusic) {
            // The rest of the line: musicians' file names have blanks.
            const std::string file = trimmed(trimmed(text).substr(key.size()));
            if (file.empty()) return fail(line, "music needs a value");
            const std::string problem = pathProblem(file);
            if (!problem.empty()) return fail(line, "music '" + file + "' " + problem);
            // rfind from position 0 can match only at the start, which makes it a prefix test:
            // "old/res/song.ogg" is refused although it contains "res/".
            if (file.rfind("res/", 0) != 0 || file.size() == 4)
                return fail(line, "music must be a file under res/ (e.g. res/song.ogg), not '" + file + "'");
            production.musicFile = file;
            return true;
        }
        if (known == &setting::kTempo) {
            if (!oneValue(line, key, words)) return false;
            double bpm = 0.0;
            if (!readTempo(words[1], bpm))
                return fail(line, "tempo must be a decimal number of beats per minute above 0 and at most 999, not '" +
                                      words[1] + "'");
            production.tempo.beatsPerMinute = bpm;
            return true;
        }
        // The two settings differ only in the field they fill. The range comes from the table
        // entry, so a changed limit there changes both the check and its message.
        if (known == &setting::kRowsPerBeat || known == &setting::kBeatsPerBar) {
            int& value = known == &setting::kRowsPerBeat ? production.tempo.rowsPerBeat : production.tempo.beatsPerBar;
            return oneValue(line, key, words) && wholeIn(line, key, words[1], known->low, known->high, value);
        }
        // The line must have exactly three words, so neither a scene's name nor its fragment file
        // can contain blanks.
        if (known == &setting::kScene) {
            if (words.size() < 2) return fail(line, "scene needs a name and a fragment file");
            if (words.size() < 3) return fail(line, "scene '" + words[1] + "' needs a fragment file under res/shader/");
            if (words.size() > 3) return fail(line, "scene takes a name and a file, not also '" + words[3] + "'");
            const std::string nameProblem = sceneNameProblem(words[1]);
            if (!nameProblem.empty()) return fail(line, "scene name '" + words[1] + "' " + nameProblem);
            const std::string fileProblem = pathProblem(words[2]);
            if (!fileProblem.empty()) return fail(line, "scene file '" + words[2] + "' " + fileProblem);
            // The first scene line drops the whole shipped list, later ones add to the file's own.
            // A file with no scene line keeps the shipped scenes. Repeated names are allowed: such
            // scenes share their buffers and channels.
            if (!anyScene) production.scenes.clear();
            anyScene = true;
            production.scenes.push_back({words[1], words[2]});
            return true;
        }
        // The text goes along with the words because an image's file name may contain blanks,
        // which the words no longer show.
        if (known == &setting::kImage) return picture(line, text, words);
        if (known == &setting::kChannels) return channelsLine(line, words);
        if (known == &setting::kBuffer) return bufferLine(line, words);
        // Reached only by a key that is in kProductionSettings but has no branch above, so a new
        // table entry also needs its branch here.
        return fail(line, key + " is not read by this version");
    }

    // buffer SCENE NAME FILE
    bool bufferLine(size_t line, const std::vector<std::string>& words) {
        // Checks just what the line shows by itself. Whether the scene exists, the name is free
        // and the scene has room is left to attachBuffers, when every line is known.
        if (words.size() < 4) return fail(line, "buffer needs a scene, a name and a fragment file under res/shader/");
        if (words.size() > 4) return fail(line, "buffer takes a scene, a name and a file, not also '" + words[4] + "'");
        const std::string nameProblem = inputNameProblem(words[2]);
        if (!nameProblem.empty()) return fail(line, "buffer name '" + words[2] + "' " + nameProblem);
        const std::string fileProblem = pathProblem(words[3]);
        if (!fileProblem.empty()) return fail(line, "buffer file '" + words[3] + "' " + fileProblem);
        BufferEntry buffer;
        buffer.name = words[2];
        buffer.fragmentFile = words[3];
        buffers.push_back({line, words[1], buffer});
        return true;
    }

    // The buffers in line order, each on every program of its scene's name.
    bool attachBuffers() {
        // Needs the full list of scenes and images, so it runs from finish. Images and buffers
        // both become samplers called t plus their name, hence the clash check.
        for (const BufferLine& entry : buffers) {
            const auto picture = pictureLines.find(entry.buffer.name);
            if (picture != pictureLines.end())
                return fail(entry.line, "buffer " + entry.scene + "." + entry.buffer.name +
                                            " has the name of an image (line " + std::to_string(picture->second) + ")");
            // The loop goes on after a match because several scenes may have the same name and
            // each gets its own copy of the buffer.
            bool known = false;
            for (SceneEntry& scene : production.scenes) {
                if (scene.name != entry.scene) continue;
                known = true;
                for (const BufferEntry& earlier : scene.buffers) {
                    if (earlier.name != entry.buffer.name) continue;
                    // Zero can stand for "not found yet" because line numbers start at 1. The
                    // search finds the line to name in the message, since the attached buffer
                    // itself doesn't record one.
                    size_t first = 0;
                    for (const BufferLine& other : buffers) {
                        if (first == 0 && other.scene == entry.scene && other.buffer.name == entry.buffer.name)
                            first = other.line;
                    }
                    return fail(entry.line, "buffer " + entry.scene + "." + entry.buffer.name +
                                                " is given twice (first on line " + std::to_string(first) + ")");
                }
                // Tested before adding, so four buffers fit and the next one fails. The words
                // "fifth" and "four" in the message have to follow kMaxBuffers if it changes.
                if (scene.buffers.size() == kMaxBuffers)
                    return fail(entry.line, "buffer " + entry.scene + "." + entry.buffer.name + " is " + entry.scene +
                                                "'s fifth: a scene has at most four buffers");
                scene.buffers.push_back(entry.buffer);
            }
            if (!known) return fail(entry.line, "buffer for an unknown scene '" + entry.scene + "'");
        }
        return true;
    }

    // What a channels line's first word names: a scene, or SCENE.NAME, a
    // buffer of it. A scene's own name wins (scene names may hold a '.').
    bool channelsTarget(const std::string& word, std::string& scene, std::string& buffer) const {
        // The whole word is tried first: with a scene called "Tunnel.A", that word means the scene
        // even if scene "Tunnel" has a buffer A. The outputs are written only when something
        // matches.
        for (const SceneEntry& entry : production.scenes) {
            if (entry.name == word) {
                scene = word;
                buffer.clear();
                return true;
            }
        }
        // Splits at the last dot, because buffer names can't contain one while scene names can:
        // "old.hall.A" is buffer A of scene "old.hall".
        const size_t dot = word.rfind('.');
        if (dot == std::string::npos) return false;
        for (const SceneEntry& entry : production.scenes) {
            if (entry.name != word.substr(0, dot)) continue;
            for (const BufferEntry& candidate : entry.buffers) {
                if (candidate.name != word.substr(dot + 1)) continue;
                scene = entry.name;
                buffer = candidate.name;
                return true;
            }
        }
        return false;
    }

    // image NAME [OPTION...] FILE, FILE being the rest of the line from the
    // first word under res/ (file names have blanks).
    bool picture(size_t line, const std::string& text, const std::vector<std::string>& words) {
        if (words.size() < 2) return fail(line, "image needs a name and a file under res/");
        const std::string& name = words[1];
        const std::string nameProblem = inputNameProblem(name);
        if (!nameProblem.empty()) return fail(line, "image name '" + name + "' " + nameProblem);
        // The entry made here also serves finish, which looks up buffer names for clashes and
        // channel inputs in this map.
        const auto [at, fresh] = pictureLines.emplace(name, line);
        if (!fresh)
            return fail(line, "image " + name + " is given twice (first on line " + std::to_string(at->second) + ")");
        PictureEntry entry;
        entry.name = name;
        bool filterGiven = false, wrapGiven = false;
        size_t word = 2;
        // Everything between the name and the first word that starts with "res/" must be an
        // option. Filter and wrap may come in either order, and one left out keeps PictureEntry's
        // default.
        for (; word < words.size() && words[word].rfind("res/", 0) != 0; ++word) {
            const FilterWord* filter = nullptr;
            const WrapWord* wrap = nullptr;
            for (const FilterWord& candidate : kFilterWords) {
                if (words[word] == candidate.word) filter = &candidate;
            }
            for (const WrapWord& candidate : kWrapWords) {
                if (words[word] == candidate.word) wrap = &candidate;
            }
            if (!filter && !wrap)
                return fail(line, "image " + name + ": '" + words[word] +
                                      "' is not an option (nearest, linear, mipmap, clamp, repeat, mirror) nor a "
                                      "file under res/");
            // Exactly one of the two pointers is set here, since the tables have no word in
            // common, so `filter` alone tells which kind of option this is.
            bool& given = filter ? filterGiven : wrapGiven;
            if (given)
                return fail(line, "image " + name + " is given two " + (filter ? "filters" : "wraps") + " (one of " +
                                      (filter ? "nearest, linear, mipmap" : "clamp, repeat, mirror") + ")");
            given = true;
            if (filter)
                entry.filter = filter->filter;
            else
                entry.wrap = wrap->wrap;
        }
        // The loop ran through all the words without meeting one under res/.
        if (word == words.size())
            return fail(line, "image " + name + " needs a file under res/ (e.g. res/pictures/logo.png)");
        // The rest of the line from that word, blanks inside it kept.
        const std::string rest = trimmed(text);
        // Steps over the skipped words in the text itself to find where the file starts. In "image
        // Logo clamp res/my logo.png" three words are skipped and `from` goes 5, 10, 16; what
        // follows, trimmed, is "res/my logo.png". Each search starts where the last word ended,
        // with only blanks before the next, so it can't match a wrong place.
        size_t from = 0;
        for (size_t skipped = 0; skipped < word; ++skipped) {
            from = rest.find(words[skipped], from) + words[skipped].size();
        }
        const std::string file = trimmed(rest.substr(from));
        const std::string problem = pathProblem(file);
        if (!problem.empty()) return fail(line, "image " + name + " file '" + file + "' " + problem);
        if (file.size() == 4) return fail(line, "image " + name + " needs a file under res/, not 'res/'");
        entry.file = file;
        production.pictures.push_back(entry);
        return true;
    }

    bool channelsLine(size_t line, const std::vector<std::string>& words) {
        // The key and the scene take two words, so a right line has three to six.
        if (words.size() < 3) return fail(line, "channels needs a scene and one to four inputs");
        // With seven or more words, words[6] exists and is the fifth input, the first one too
        // many.
        if (words.size() > 2 + kChannelCount)
            return fail(line, "channels takes at most four inputs (iChannel0..3), not also '" + words[6] + "'");
        // A second line for the same target is refused instead of replacing the first. Targets are
        // compared as written, since the scenes may not be known yet.
        for (const ChannelsLine& earlier : channels) {
            if (earlier.scene == words[1])
                return fail(line, "channels for " + words[1] + " are given twice (first on line " +
                                      std::to_string(earlier.line) + ")");
        }
        // Channels the line doesn't mention stay at none: "channels Tunnel Logo noise" gives Logo,
        // noise, none, none.
        ChannelsLine entry{line, words[1], {kNoInput, kNoInput, kNoInput, kNoInput}};
        for (size_t i = 2; i < words.size(); ++i) entry.inputs[i - 2] = words[i];
        channels.push_back(entry);
        return true;
    }

    // What the deferred lines name exists; each scene and buffer gets its
    // channels.
    bool finish() {
        // Must come first: the channels lines below can name a buffer as their target or as an
        // input, and both are looked up in the scenes' buffer lists.
        if (!attachBuffers()) return false;
        for (const ChannelsLine& entry : channels) {
            std::string sceneName, bufferName;
            if (!channelsTarget(entry.scene, sceneName, bufferName))
                return fail(entry.line, "channels for an unknown scene '" + entry.scene + "'");
            // Visits every scene of that name, so programs that share a name get the same inputs.
            for (SceneEntry& scene : production.scenes) {
                if (scene.name != sceneName) continue;
                for (const std::string& input : entry.inputs) {
                    if (input == kNoInput || input == kNoiseInput || input == kSpectrumInput ||
                        input == kPreviousInput || pictureLines.count(input) != 0)
                        continue;
                    bool buffer = false;
                    // Any buffer of the same scene counts, so a buffer may read itself or one
                    // drawn later; another scene's buffer is refused.
                    for (const BufferEntry& candidate : scene.buffers) buffer = buffer || candidate.name == input;
                    if (!buffer)
                        return fail(entry.line, "channels for " + entry.scene + ": '" + input +
                                                    "' is no input (an image's or one of " + sceneName +
                                                    "'s buffers' name, noise, spectrum, previous or none)");
                }
                // An empty buffer name is channelsTarget's sign that the line is for the scene
                // itself.
                if (bufferName.empty()) {
                    scene.channels = entry.inputs;
                    continue;
                }
                for (BufferEntry& buffer : scene.buffers) {
                    if (buffer.name == bufferName) buffer.channels = entry.inputs;
                }
            }
        }
        return true;
    }
};

}  // namespace

// Either everything is accepted or nothing is: on an error `ok` stays false and the result's
// production is still the shipped default, not a half-read one. Empty text is valid and gives the
// shipped production.
ProductionReading parseProduction(const std::string& text, const std::string& fileName) {
    ProductionReading reading;
    Reader reader;
    reader.fileName = fileName;
    size_t start = 0, line = 0;
    // A leading byte-order mark is an editor's, not the author's.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
    while (start < text.size()) {
        ++line;
        size_t end = text.find('\n', start);
        // The last line may lack a newline. When it has one, start lands on the text's size and no
        // extra empty line is read.
        if (end == std::string::npos) end = text.size();
        std::string content = text.substr(start, end - start);
        start = end + 1;
        // Files with CRLF line ends leave a '\r' here, which is no blank to trimmed and would be
        // refused as a control character at the end of a name.
        if (!content.empty() && content.back() == '\r') content.pop_back();
        // Looked for before the comment is cut, so a NUL inside a comment is refused too.
        if (content.find('\0') != std::string::npos) {
            reading.error = fileName + ":" + std::to_string(line) + ": has a NUL byte: not a text file";
            return reading;
        }
        // A '#' starts a comment wherever it is, even inside a word, so no value can contain one:
        // "name C# tune" gives the name "C".
        const size_t comment = content.find('#');
        if (comment != std::string::npos) content.resize(comment);
        if (!reader.setting(line, content)) {
            reading.error = reader.error;
            return reading;
        }
    }
    // Errors found here can point at an earlier line than the last one read, as buffer and
    // channels lines are judged only now.
    if (!reader.finish()) {
        reading.error = reader.error;
        return reading;
    }
    reading.ok = true;
    reading.production = std::move(reader.production);
    return reading;
}

namespace {

ProductionReading readProductionFiles(PictureLoading pictures) {
    const std::string path = std::string("./") + kProductionFile;
    FileInfo info;
    // Absence is a normal case and gives ok with the default production, unlike a file that is
    // there but can't be read, which is an error.
    if (!fileInfo(path, info)) {
        // No file: the shipped production.
        ProductionReading reading;
        reading.ok = true;
        return reading;
    }
    std::string text, why;
    const FileOpenStatus status = readRegularFile(path, kMaxProductionFileBytes, text, why);
    if (status != FileOpenStatus::Ok) {
        ProductionReading reading;
        // These messages have no line number, as no line has been read.
        reading.error = std::string(kProductionFile) + ": " +
                        (status == FileOpenStatus::TooLarge ? "is larger than 1 MiB: not a production file" : why);
        return reading;
    }
    ProductionReading reading = parseProduction(text);
    // With Skip the result still lists the pictures in its production, but `pictures` is empty, so
    // the two can't be paired by index.
    if (!reading.ok || pictures == PictureLoading::Skip) return reading;
    // Every picture before any window: one that can't be read stops the
    // program as a bad line does. Each is decoded on a thread of its own, so
    // large pictures load side by side on every core.
    struct Decoded {
        Picture picture;
        std::string why;
        bool ok = false;
    };
    // Futures are added in the order of the production's pictures, so index i means the same
    // picture in both lists however the threads finish.
    std::vector<std::future<Decoded>> decoding;
    for (const PictureEntry& entry : reading.production.pictures) {
        // std::launch::async demands a thread; the default policy could put the decoding off until
        // get and do it one by one. The path is captured by value, so the thread has a string of
        // its own.
        decoding.push_back(std::async(std::launch::async, [path = entry.path()] {
            Decoded decoded;
            decoded.ok = readPictureFile(path, decoded.picture, decoded.why);
            return decoded;
        }));
    }
    // Collects every result even after a failure. Once reading.ok is false, later failures can't
    // replace the error: if the second and fourth pictures fail, the second is named, whichever
    // finished first.
    for (size_t i = 0; i < decoding.size(); ++i) {
        Decoded decoded = decoding[i].get();
        if (!decoded.ok && reading.ok) {
            // The first in the file's order is the one named.
            reading.ok = false;
            reading.error = reading.production.pictures[i].file + ": " + decoded.why;
        }
        reading.pictures.push_back(std::move(decoded.picture));
    }
    // On failure the list would hold entries for pictures that were not decoded, so none are
    // handed out.
    if (!reading.ok) reading.pictures.clear();
    return reading;
}

}  // namespace

// The one place that prints the error, so callers only have to test `ok` and stop. parseProduction
// prints nothing itself.
ProductionReading loadProduction(PictureLoading pictures) {
    ProductionReading reading = readProductionFiles(pictures);
    if (!reading.ok) std::fprintf(stderr, "%s\n", reading.error.c_str());
    return reading;
}

// The result is a string literal from the table: it stays valid for the whole run and must not be
// freed. A value without a row gives "".
const char* pictureFilterWord(PictureFilter filter) {
    for (const FilterWord& entry : kFilterWords) {
        if (entry.filter == filter) return entry.word;
    }
    return "";
}

const char* pictureWrapWord(PictureWrap wrap) {
    for (const WrapWord& entry : kWrapWords) {
        if (entry.wrap == wrap) return entry.word;
    }
    return "";
}

// 999 itself is accepted, while "0" and "999.5" are refused. `beatsPerMinute` is left untouched on
// failure.
bool readTempo(const std::string& word, double& beatsPerMinute) {
    double value = 0.0;
    if (!parseDecimal(word, value) || value <= 0.0 || value > 999.0) return false;
    beatsPerMinute = value;
    return true;
}

// Works byte by byte: " Neon  Garden v1. " becomes "neon-garden-v1.-" in the loop, and the
// trimming afterwards takes off the last '-' and then the '.', leaving "neon-garden-v1".
std::string productionFileStem(const std::string& name) {
    std::string stem;
    for (unsigned char c : name) {
        if (std::isalnum(c)) {
            stem += static_cast<char>(std::tolower(c));
        } else if (c == ' ' || c == '\t' || c == '-') {
            // No '-' is added at the start or after another, so a run of blanks and dashes gives a
            // single one.
            if (!stem.empty() && stem.back() != '-') stem += '-';
        } else if (c == '_' || c == '.') {
            // Dots can gather at either end, as in "..", and are stripped below, so the stem can't
            // be a folder reference or start with a dot. Characters that match no branch are
            // dropped.
            stem += static_cast<char>(c);
        }
    }
    while (!stem.empty() && (stem.back() == '-' || stem.back() == '.')) stem.pop_back();
    while (!stem.empty() && (stem.front() == '-' || stem.front() == '.')) stem.erase(0, 1);
    return stem.empty() ? "production" : stem;
}
