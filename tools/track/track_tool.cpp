// Reads, writes and evaluates track files, and compiles the readable text
// form of tracks into them. The format itself lives in the sync library.
#include "cli/parser.h"
#include "cli/values.h"
#include "io/process.h"
#include "io/regular_file.h"
#include "sync/track_file.h"
#include "sync/track_set_files.h"
#include "sync/track_text.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs one of four subcommands, which turn a track file into text, text into one or many track
// files, or a track file and a row into a value. main reads the command line into a Command, lets
// cli::answered end the run if it must, then picks the handler by name. The handlers share no
// state: each loads its input into memory, reports failure on stderr and returns the exit status,
// 0 or 1. The building handlers parse the whole text before they write, so a fault in the text
// leaves the output untouched.
const char* const kProgram = "quillmoth_track";

// One struct serves all the subcommands, so a field that the chosen one does not take keeps its
// default.
struct Command : cli::Reading {
    std::string name;  // dump, build, build-all or eval
    std::string file;  // dump, eval: the track file; build, build-all: the text
    std::string out;   // build: the track file; build-all: the folder
    std::string prefix;
    double row = 0.0;
};

Command readCommand(int argc, const char* const* argv) {
    Command c;
    CLI::App app("Reads, writes and evaluates track files, and compiles the readable text form of tracks into them.\n",
                 kProgram);
    cli::setUp(app);
    app.get_formatter()->label("SUBCOMMAND", "COMMAND");
    // Exactly one subcommand must be given, which the loop over the parsed subcommands and the
    // dispatch in main both rely on.
    app.require_subcommand(1);
    CLI::App* dump = app.add_subcommand("dump", "print a track file as text");
    dump->add_option("FILE", c.file, "a track file")->required();
    CLI::App* build = app.add_subcommand("build", "write a track file from text");
    build->add_option("IN", c.file, "the text of one track")->required();
    build->add_option("OUT", c.out, "the track file")->required();
    CLI::App* buildAll = app.add_subcommand("build-all", "write every track of a track set");
    buildAll->add_option("IN", c.file, "the text of a track set (track NAME headings)")->required();
    buildAll->add_option("OUTDIR", c.out, "the folder of the track files")->required();
    buildAll->add_option("PREFIX", c.prefix, "their names' prefix (sync: OUTDIR/sync_NAME.track)")->required();
    CLI::App* eval = app.add_subcommand("eval", "print the value at a row");
    eval->add_option("FILE", c.file, "a track file")->required();
    // The callback holds a reference to the local c, so it may run only while this function does,
    // that is, during cli::read.
    cli::addValue(*eval, "ROW", "ROW", "the row", "a number", [&c](const std::string& value) {
        return cli::readNumber(value, c.row);
    })->required();
    for (CLI::App* command : {dump, build, buildAll, eval}) command->group("Commands");
    cli::read(app, argc, argv, c);
    // Called without arguments, get_subcommands gives the subcommands found on the command line,
    // not all those defined. The loop therefore runs once after a good parse, and the name stays
    // empty if none was found.
    for (const CLI::App* command : app.get_subcommands()) c.name = command->get_name();
    return c;
}

// The text form is read only from a regular file: a FIFO or device in its
// place would block or never end.
bool readWholeFile(const std::string& path, std::string& text) {
    std::string why;
    if (readRegularFile(path, UINT64_MAX, text, why) != FileOpenStatus::Ok) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), why.c_str());
        return false;
    }
    return true;
}

// Prints the reason for a failure itself, so dump and eval only have to return 1.
bool loadKeys(const std::string& path, std::vector<SyncKey>& keys) {
    std::string error;
    if (!loadTrackFile(path, keys, error)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

int dump(const std::string& path) {
    std::vector<SyncKey> keys;
    if (!loadKeys(path, keys)) {
        return 1;
    }
    const std::string text = formatTrackText(keys);
    // Written by length and not as a format string, so a percent sign in the text would come out
    // unchanged.
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

int build(const std::string& inPath, const std::string& outPath) {
    std::string text;
    std::vector<SyncKey> keys;
    std::string error;
    if (!readWholeFile(inPath, text)) {
        return 1;
    }
    // The parser is given the input path and its message is printed as it stands, whereas a write
    // error gets the output path put in front.
    if (!parseTrackText(text, inPath, keys, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (!writeTrackFile(outPath, keys, error)) {
        std::fprintf(stderr, "%s: %s\n", outPath.c_str(), error.c_str());
        return 1;
    }
    return 0;
}

int buildAll(const std::string& inPath, const std::string& outDir, const std::string& prefix) {
    std::string text;
    std::vector<NamedTrack> tracks;
    std::vector<std::string> outputs;
    std::string error;
    if (!readWholeFile(inPath, text)) {
        return 1;
    }
    // Every name is checked before any file is written.
    if (!parseTrackSet(text, inPath, tracks, error) ||
        !trackSetFilePaths(tracks, outDir, prefix, inPath, outputs, error) ||
        !writeTrackSetFiles(tracks, outputs, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}

int eval(const std::string& path, double row) {
    SyncTrack track;
    // Loading fills only the keys, so the path stands in as the track's name.
    track.name = path;
    if (!loadKeys(path, track.keys)) {
        return 1;
    }
    char buffer[64];
    // Without a precision, to_chars gives the shortest text that reads back as the same value, and
    // it ignores the locale, so the decimal mark is a point. That text fits easily in 64 bytes.
    const auto printed = std::to_chars(buffer, buffer + sizeof buffer, track.valueAt(row));
    // to_chars adds no terminating zero, so the length has to be passed along with the buffer.
    std::printf("%.*s\n", static_cast<int>(printed.ptr - buffer), buffer);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const ProgramArguments arguments(argc, argv);
    const Command command = readCommand(arguments.count(), arguments.values());
    int answeredStatus = 0;
    if (cli::answered(kProgram, command, answeredStatus)) return answeredStatus;
    if (command.name == "dump") return dump(command.file);
    if (command.name == "build") return build(command.file, command.out);
    if (command.name == "build-all") return buildAll(command.file, command.out, command.prefix);
    // Whatever name was not matched above runs as eval, so a new subcommand needs its own line
    // before this one.
    return eval(command.file, command.row);
}
