// What a production says about itself: its name, its music, its tempo and its
// scenes, read from res/production.conf under the production's root (the
// folder every program runs from). Every setting is optional; a missing one
// keeps the shipped production's value, and a production without the file is
// the shipped one.
//
// The file is author-kept text, one setting a line, `#` starting a comment,
// words separated by blanks:
//
//   name          Neon Garden          the rest of the line
//   music         res/garden.ogg       a file under res/, from the root
//   tempo         128                  beats per minute, above 0, at most 999
//   rows-per-beat 4                    1 to 64
//   beats-per-bar 4                    1 to 32
//   scene         Tunnel tunnel.glsl   a scene's name (its tracks' prefix) and
//                                      fragment file under res/shader/; its
//                                      index is its place among the scenes
//   image         Logo clamp res/logo.png
//                                      a picture scenes read as tLogo: options
//                                      (filter, wrap) then a file under res/
//   channels      Tunnel Logo noise    what a scene's iChannel0..3 read: a
//                                      picture, noise, spectrum, previous, a
//                                      buffer or none; Tunnel.A for a buffer's
//   buffer        Tunnel A trail.glsl  a pass drawn before the scene each
//                                      frame, read as tA by the scene's passes
#pragma once

#include "image/picture_file.h"
#include "music/tempo.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The channels of the mainImage form, iChannel0..3.
inline constexpr size_t kChannelCount = 4;
// What a channel reads: a picture's name, or one of these.
inline constexpr const char* kNoInput = "none";
inline constexpr const char* kNoiseInput = "noise";
inline constexpr const char* kSpectrumInput = "spectrum";
using ChannelList = std::array<std::string, kChannelCount>;

inline constexpr const char* kPreviousInput = "previous";
// Buffer passes a scene may have.
inline constexpr size_t kMaxBuffers = 4;

// A pass drawn before its scene each frame into a float target pair of its
// own: `buffer Tunnel A trail.glsl` is the program "Tunnel.A" (its tracks
// Tunnel.A:rX), read by every pass of the scene as tA.
struct BufferEntry {
    std::string name;
    std::string fragmentFile;  // under ./res/shader/
    ChannelList channels = {kNoInput, kNoInput, kNoInput, kNoInput};
};

struct SceneEntry {
    std::string name;          // prefixes the names of the program's tracks
    std::string fragmentFile;  // under ./res/shader/
    // From the scene's `channels` line; every channel reads nothing without one.
    ChannelList channels = {kNoInput, kNoInput, kNoInput, kNoInput};
    // Drawn in this order before the scene, each frame it is on screen.
    std::vector<BufferEntry> buffers{};
};

// The program name of a scene's buffer: its tracks' prefix.
inline std::string bufferProgramName(const SceneEntry& scene, const BufferEntry& buffer) {
    return scene.name + "." + buffer.name;
}

enum class PictureFilter { Nearest, Linear, Mipmap };
enum class PictureWrap { Clamp, Repeat, Mirror };

// A picture the scenes read as a sampler: `image Logo res/logo.png` is tLogo.
struct PictureEntry {
    std::string name;
    std::string file;  // under res/, from the production's root
    PictureFilter filter = PictureFilter::Mipmap;
    PictureWrap wrap = PictureWrap::Repeat;

    // The sampler that reads it, and the picture's path as the programs open it.
    std::string samplerName() const { return "t" + name; }
    std::string path() const { return "./" + file; }
};

// The shipped production's 30 scenes, in the order its scene tracks select them.
const std::vector<SceneEntry>& shippedScenes();

// The shipped production's music, which the synth generates.
inline constexpr const char* kShippedMusicFile = "res/vexel_aineet.wav";

struct Production {
    std::string name = "quillmoth";
    std::string musicFile = kShippedMusicFile;  // from the production's root
    Tempo tempo;
    std::vector<SceneEntry> scenes = shippedScenes();
    std::vector<PictureEntry> pictures;  // in the order of their lines

    // The music's path as the programs open it.
    std::string musicPath() const { return "./" + musicFile; }
};

// The settings of the file, one line each: the one list the reader reads,
// the printer (quillmoth_production) and `--new`'s writer write, and
// README's table of settings names.
struct ProductionSetting {
    const char* key;    // the line's first word
    const char* shape;  // the line as README shows it: "scene NAME FILE"
    bool once;          // at most one such line
    int low = 0;        // a whole number's range, where the value is one
    int high = 0;
};
namespace setting {
inline constexpr ProductionSetting kName{"name", "name", true};
inline constexpr ProductionSetting kMusic{"music", "music", true};
inline constexpr ProductionSetting kTempo{"tempo", "tempo", true};
inline constexpr ProductionSetting kRowsPerBeat{"rows-per-beat", "rows-per-beat", true, 1, 64};
inline constexpr ProductionSetting kBeatsPerBar{"beats-per-bar", "beats-per-bar", true, 1, 32};
inline constexpr ProductionSetting kScene{"scene", "scene NAME FILE", false};
inline constexpr ProductionSetting kImage{"image", "image NAME [OPTION...] FILE", false};
inline constexpr ProductionSetting kChannels{"channels", "channels SCENE INPUT...", false};
inline constexpr ProductionSetting kBuffer{"buffer", "buffer SCENE NAME FILE", false};
}  // namespace setting
inline constexpr const ProductionSetting* kProductionSettings[] = {
    &setting::kName,  &setting::kMusic, &setting::kTempo,    &setting::kRowsPerBeat, &setting::kBeatsPerBar,
    &setting::kScene, &setting::kImage, &setting::kChannels, &setting::kBuffer,
};
// The column a setting's value starts at in the files the programs write:
// one past the longest key.
inline constexpr size_t kSettingValueColumn = 14;

// Where the programs look for the file, and how its messages name it.
inline constexpr const char* kProductionFile = "res/production.conf";
// The tracks, from the production's root: their text form in the folder, and
// the files compiled from it, BASE_NAME.track (res/rocket/sync_pingScene.track).
// The build reads these three lines too (tools/track/CMakeLists.txt).
inline constexpr const char* kTrackFolder = "res/rocket";
inline constexpr const char* kTrackText = "demo.tracks";
inline constexpr const char* kTrackPrefix = "sync";
inline std::string trackTextFile() { return std::string(kTrackFolder) + "/" + kTrackText; }
inline std::string trackBasePath() { return std::string(kTrackFolder) + "/" + kTrackPrefix; }
// Larger is not a production file; nothing of it is read.
inline constexpr uint64_t kMaxProductionFileBytes = 1 << 20;

struct ProductionReading {
    bool ok = false;
    Production production;
    std::string error;  // "res/production.conf:LINE: what is wrong" when not ok
    // The production's pictures, decoded, one for each of its `image` lines
    // (loadProduction only; "res/logo.png: why" is the error of one that
    // can't be read).
    std::vector<Picture> pictures;
};

// The production a file's text describes. Pure: `fileName` only names the
// file in the error.
ProductionReading parseProduction(const std::string& text, const std::string& fileName = kProductionFile);

// Whether loadProduction decodes the pictures: a program that draws no scene
// (the sound plot) needn't.
enum class PictureLoading { Decode, Skip };

// Reads ./res/production.conf when there is one (the shipped production when
// there is none), and decodes the pictures it names. When it can't, `error`
// is printed on standard error as it is, for every program alike: the
// program then stops.
ProductionReading loadProduction(PictureLoading pictures = PictureLoading::Decode);

// The option words of an `image` line, as the file writes them.
const char* pictureFilterWord(PictureFilter filter);
const char* pictureWrapWord(PictureWrap wrap);

// A tempo as the file writes it: a plain decimal (no sign, exponent, nan or
// inf) of beats per minute above 0 and at most 999.
bool readTempo(const std::string& word, double& beatsPerMinute);

// The name made safe as a file name: lower case, blanks as '-', only letters,
// digits, '-', '_' and '.' kept; "production" when nothing is left.
std::string productionFileStem(const std::string& name);
