#include "studio/studio_options.h"

#include <charconv>
#include <cmath>
#include <string_view>

const char* const kStudioUsage =
    "usage: quillmoth_studio [options]   (run from a production's root)\n"
    "  --size WxH       window size (default 1280x720)\n"
    "  --row R          start at music row R\n"
    "  --loop A:B       loop rows A to B\n"
    "  --paused         start with music and time stopped\n"
    "  --overlay on|off show the overlay at start (default on; F1 toggles)\n"
    "  --editor on|off  show the track editor at start (default on; Tab toggles)\n"
    "  --log-frames     print the row of every frame drawn\n"
    "  --check          build every program without a window; exit 0 when all build, 1 otherwise\n"
    "  --strict         with --check: warnings fail it too (a refusal by either compiler always does)\n"
    "  --help           this text\n"
    "   or: quillmoth_studio --new DIR --music FILE [--tempo BPM] [--name NAME]\n"
    "  --new DIR        make a production that plays at once in DIR (new or empty) from the song\n"
    "                   FILE (WAV, FLAC, Ogg Vorbis or MP3): its tempo BPM, else estimated from\n"
    "                   the song; its name NAME, else the song's file name without extension\n"
    "keys: Space pause/resume, Left/Right one bar (with Shift one beat), , and . one row,\n"
    "      PageUp/PageDown eight bars, Home row 0, L loop the current four bars, F1 overlay,\n"
    "      Tab editor, Ctrl+Z/Ctrl+Y undo/redo, Escape quit\n"
    "      (bars and beats are the production's, as res/production.conf gives its tempo)\n"
    "editor: Up/Down lane, Enter/Insert key at the playhead, = type its value, I interpolation,\n"
    "      Delete remove, Ctrl+C/Ctrl+V copy/paste at the playhead, Ctrl+F filter lanes\n"
    "mouse: click or drag the ruler to seek, snapped to the editor's snap setting (Shift: exactly)\n";

namespace {

// The whole text as a finite number of at least 0.
bool readRow(std::string_view text, double& row) {
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(text.data(), last, row);
    return !text.empty() && ec == std::errc() && end == last && std::isfinite(row) && row >= 0.0;
}

bool readDimension(std::string_view text, int& value) {
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(text.data(), last, value);
    return !text.empty() && ec == std::errc() && end == last && value >= 16 && value <= 16384;
}

bool readSize(std::string_view text, int& width, int& height) {
    const size_t x = text.find('x');
    return x != std::string_view::npos && readDimension(text.substr(0, x), width) &&
           readDimension(text.substr(x + 1), height);
}

bool readLoop(std::string_view text, double& start, double& end) {
    const size_t colon = text.find(':');
    return colon != std::string_view::npos && readRow(text.substr(0, colon), start) &&
           readRow(text.substr(colon + 1), end) && start < end;
}

StudioOptions refuse(StudioOptions options, std::string why) {
    options.valid = false;
    options.error = std::move(why);
    return options;
}

}  // namespace

StudioOptions readStudioOptions(int argc, const char* const* argv) {
    StudioOptions options;
    std::string_view runOptions;  // the last option for a run, which --new takes none of
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        const bool takesValue = word == "--size" || word == "--row" || word == "--loop" || word == "--overlay" ||
                                word == "--editor" || word == "--new" || word == "--music" || word == "--tempo" ||
                                word == "--name";
        if (takesValue && i + 1 >= argc) return refuse(options, std::string(word) + " needs a value");
        const std::string_view value = takesValue ? std::string_view(argv[++i]) : std::string_view();
        const bool forNew = word == "--new" || word == "--music" || word == "--tempo" || word == "--name";
        if (!forNew && word != "--help" && word != "-h") runOptions = word;
        if (word == "--new") {
            options.makeNew = true;
            options.newFolder = std::string(value);
            if (value.empty()) return refuse(options, "--new needs a folder");
        } else if (word == "--music") {
            options.newMusic = std::string(value);
            if (value.empty()) return refuse(options, "--music needs a file");
        } else if (word == "--tempo") {
            options.hasNewTempo = true;
            options.newTempo = std::string(value);
        } else if (word == "--name") {
            options.hasNewName = true;
            options.newName = std::string(value);
        } else if (word == "--help" || word == "-h") {
            options.help = true;
        } else if (word == "--check") {
            options.check = true;
        } else if (word == "--strict") {
            options.strict = true;
        } else if (word == "--paused") {
            options.paused = true;
        } else if (word == "--log-frames") {
            options.logFrames = true;
        } else if (word == "--size") {
            if (!readSize(value, options.width, options.height))
                return refuse(options, "--size wants WxH, each from 16 to 16384, not '" + std::string(value) + "'");
        } else if (word == "--row") {
            if (!readRow(value, options.startRow))
                return refuse(options, "--row wants a row of at least 0, not '" + std::string(value) + "'");
            options.hasStartRow = true;
        } else if (word == "--loop") {
            if (!readLoop(value, options.loopStart, options.loopEnd))
                return refuse(options, "--loop wants rows A:B with 0 <= A < B, not '" + std::string(value) + "'");
            options.looping = true;
        } else if (word == "--overlay") {
            if (value != "on" && value != "off")
                return refuse(options, "--overlay wants on or off, not '" + std::string(value) + "'");
            options.overlay = value == "on";
        } else if (word == "--editor") {
            if (value != "on" && value != "off")
                return refuse(options, "--editor wants on or off, not '" + std::string(value) + "'");
            options.editor = value == "on";
        } else {
            return refuse(options, "unknown option '" + std::string(word) + "'");
        }
    }
    if (options.help) return options;
    if (!options.makeNew && (!options.newMusic.empty() || options.hasNewTempo || options.hasNewName))
        return refuse(options, "--music, --tempo and --name go with --new DIR");
    if (options.makeNew && options.newMusic.empty()) return refuse(options, "--new needs --music FILE, the song");
    if (options.makeNew && !runOptions.empty())
        return refuse(options, "--new makes a production and stops: it takes no " + std::string(runOptions));
    return options;
}
