/*
 * Turns the command line into a StudioOptions and rejects combinations that make no sense.
 * readStudioOptions() has define() bind the options to fields of one StudioOptions object, lets
 * cli::read() fill it, and then checks how --new, its companions and the run options go together.
 * That last part works from what CLI11 recorded during the read, so it has to follow it. A broken
 * rule leaves through refuse(), which hands back the options with valid false and a message in
 * error.
 */
#include "studio/studio_options.h"

#include "cli/parser.h"
#include "cli/values.h"

#include <string_view>

namespace {

const char* const kProgram = "quillmoth_studio";

// This opens with an "or:" line, so it reads properly just after a first usage line.
const char* const kAbout =
    "   or: quillmoth_studio --new DIR --music FILE [--tempo BPM] [--name NAME]\n"
    "Plays the production in ./res in a window while it is made: run from a production's root.\n";

const char* const kKeys =
    "keys: Space pause/resume, Left/Right one bar (with Shift one beat), , and . one row,\n"
    "      PageUp/PageDown eight bars, Home row 0, L loop the current four bars, F1 overlay,\n"
    "      F5 probe every scene for NaN and infinity, Tab editor, Ctrl+Z/Ctrl+Y undo/redo, Escape quit\n"
    "      (bars and beats are the production's, as res/production.conf gives its tempo)\n"
    "editor: Up/Down lane, Enter/Insert key at the playhead, = type its value, I interpolation,\n"
    "      Delete remove, Ctrl+C/Ctrl+V copy/paste at the playhead, Ctrl+F filter lanes\n"
    "mouse: click or drag the ruler to seek, snapped to the editor's snap setting (Shift: exactly)";

// The options of a run, which --new takes none of.
const char* const kRunOptions[] = {"--size",   "--row",        "--loop",  "--paused", "--overlay",
                                   "--editor", "--log-frames", "--check", "--strict"};

// Returns false for a word other than "on" or "off" and then leaves `on` as it was, so the field
// keeps its default. "On" is refused too, since the comparison is exact.
bool readSwitch(std::string_view text, bool& on) {
    if (text != "on" && text != "off") return false;
    on = text == "on";
    return true;
}

void define(CLI::App& app, StudioOptions& o) {
    cli::setUp(app);
    app.footer(kKeys);
    cli::addSize(app, "window size (default 1280x720)", o.width, o.height);
    // The lambdas here keep a reference to `o`, so the options object must still exist when the
    // command line is read. readStudioOptions() declares it before the app for that reason to
    // hold.
    cli::addValue(app, "--row", "R", "start at music row R", "a row of at least 0", [&o](const std::string& value) {
        o.hasStartRow = true;
        return cli::readRow(value, o.startRow);
    });
    cli::addValue(app, "--loop", "A:B", "loop rows A to B", "rows A:B with 0 <= A < B", [&o](const std::string& value) {
        o.looping = true;
        return cli::readRowSpan(value, o.loopStart, o.loopEnd);
    });
    app.add_flag("--paused", o.paused, "start with music and time stopped");
    cli::addValue(app, "--overlay", "on|off", "show the overlay at start (default on; F1 toggles)", "on or off",
                  [&o](const std::string& value) { return readSwitch(value, o.overlay); });
    cli::addValue(app, "--editor", "on|off", "show the track editor at start (default on; Tab toggles)", "on or off",
                  [&o](const std::string& value) { return readSwitch(value, o.editor); });
    app.add_flag("--log-frames", o.logFrames, "print the row of every frame drawn");
    app.add_flag("--check", o.check, "build every program without a window; exit 0 when all build, 1 otherwise");
    app.add_flag("--strict", o.strict, "with --check: warnings fail it too (a refusal by either compiler always does)");
    app.add_option("--new", o.newFolder,
                   "make a production that plays at once in DIR (new or empty) from the song\n"
                   "FILE (WAV, FLAC, Ogg Vorbis or MP3): its tempo BPM, else estimated from\n"
                   "the song; its name NAME, else the song's file name without extension")
        ->type_name("DIR");
    app.add_option("--music", o.newMusic, "with --new: the song")->type_name("FILE");
    app.add_option("--tempo", o.newTempo, "with --new: the song's tempo in beats per minute")->type_name("BPM");
    app.add_option("--name", o.newName, "with --new: the production's name")->type_name("NAME");
}

// Works on a copy: the fields read so far survive in the result, while the caller's own object
// stays valid and must not be returned in its place.
StudioOptions refuse(StudioOptions options, std::string why) {
    options.valid = false;
    options.error = std::move(why);
    return options;
}

}  // namespace

StudioOptions readStudioOptions(int argc, const char* const* argv) {
    StudioOptions options;
    CLI::App app(kAbout, kProgram);
    define(app, options);
    cli::read(app, argc, argv, options);
    // A failed read, --help or --version ends here, so the rules below can't replace an earlier
    // error or turn a request for help into a refusal. makeNew stays false in these cases.
    if (!options.valid || options.help || options.version) return options;

    // --new and its options: the values are kept as words, which the making
    // reads.
    options.makeNew = app.count("--new") > 0;
    // Counting occurrences tells an option given with an empty value from one not given at all,
    // which the string alone can't show.
    options.hasNewTempo = app.count("--tempo") > 0;
    options.hasNewName = app.count("--name") > 0;
    const bool musicGiven = app.count("--music") > 0;
    // Empty values are refused before the combinations are looked at, so `--music ""` without
    // --new is told that it needs a file, not that it goes with --new.
    if (options.makeNew && options.newFolder.empty()) return refuse(options, "--new needs a folder");
    if (musicGiven && options.newMusic.empty()) return refuse(options, "--music needs a file");
    if (!options.makeNew && (musicGiven || options.hasNewTempo || options.hasNewName))
        return refuse(options, "--music, --tempo and --name go with --new DIR");
    if (options.makeNew && !musicGiven) return refuse(options, "--new needs --music FILE, the song");
    // kRunOptions has to list each option that --new excludes, or that option is silently accepted
    // here. parse_order() follows the command line, so the last match is the one named: `--new d
    // --music f --check --strict` is refused over --strict.
    std::string lastRunOption;
    for (const CLI::Option* option : app.parse_order())
        for (const char* name : kRunOptions)
            if (option->check_name(name)) lastRunOption = name;
    if (options.makeNew && !lastRunOption.empty())
        return refuse(options, "--new makes a production and stops: it takes no " + lastRunOption);
    return options;
}
