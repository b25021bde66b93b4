// Reads, writes and evaluates track files, and compiles the readable text
// form of tracks into them. The format itself lives in the sync library.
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

const char kUsage[] =
    "usage:\n"
    "  quillmoth_track dump <file.track>                       print a track file as text\n"
    "  quillmoth_track build <in.txt> <out.track>              write a track file from text\n"
    "  quillmoth_track build-all <in.tracks> <outdir> <prefix> write every track of a track set\n"
    "  quillmoth_track eval <file.track> <row>                 print the value at a row\n";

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

int eval(const std::string& path, const std::string& rowText) {
    double row = 0.0;
    const char* last = rowText.data() + rowText.size();
    const auto [end, ec] = std::from_chars(rowText.data(), last, row);
    if (rowText.empty() || ec != std::errc() || end != last) {
        std::fprintf(stderr, "bad row '%s' (expected a number)\n", rowText.c_str());
        return 1;
    }
    SyncTrack track;
    track.name = path;
    if (!loadKeys(path, track.keys)) {
        return 1;
    }
    char buffer[64];
    const auto printed = std::to_chars(buffer, buffer + sizeof buffer, track.valueAt(row));
    std::printf("%.*s\n", static_cast<int>(printed.ptr - buffer), buffer);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "dump") {
        return dump(args[1]);
    }
    if (args.size() == 3 && args[0] == "build") {
        return build(args[1], args[2]);
    }
    if (args.size() == 4 && args[0] == "build-all") {
        return buildAll(args[1], args[2], args[3]);
    }
    if (args.size() == 3 && args[0] == "eval") {
        return eval(args[1], args[2]);
    }
    std::fputs(kUsage, stderr);
    return 2;
}
