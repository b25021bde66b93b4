/*
 * Turns the tracks of a set into files on disk in three separate steps that share no state beyond
 * the path list the caller hands on. The paths are worked out first, all or none, so a bad name
 * can be found before a file is touched. Writing then pairs tracks and paths by index, and the
 * clean-up can take the same list as the files to spare. Each step stops at its first failure and
 * reports it through its result and the error string.
 */
#include "sync/track_set_files.h"

#include "sync/sync_device.h"
#include "sync/track_file.h"

#include <filesystem>
#include <set>

// Paths are UTF-8 strings; u8path and u8string keep them so on every system
// (a plain path from a string would read it in Windows' code page).
namespace fs = std::filesystem;

namespace {

// The file of a track relative to the out folder; empty with `what` set when
// the name can't make a file of its own there.
std::string trackFileUnder(const std::string& prefix, const std::string& name, std::string& what) {
    const std::string escapedPrefix = escapePath(prefix);
    const std::string relative = trackFilePath(escapedPrefix, name);
    // A name that fits must come back exactly as escaped prefix, underscore, escaped name and
    // ending; any other result is taken as a name that was too long.
    if (relative != escapedPrefix + "_" + escapePath(name) + ".track") {
        what = "track name '" + name + "' is too long for a track file name";
        return std::string();
    }
    // Compares whole path elements, so "demo_../a.track" passes, as its first element is
    // "demo_..", while "demo_/../a.track" is refused.
    for (const fs::path& element : fs::u8path(relative)) {
        if (element == "..") {
            what = "track name '" + name + "' would leave the out folder";
            return std::string();
        }
    }
    return relative;
}

}  // namespace

bool trackSetFilePaths(const std::vector<NamedTrack>& tracks, const std::string& outDir, const std::string& prefix,
                       const std::string& sourceName, std::vector<std::string>& paths, std::string& error) {
    paths.clear();
    // Collected aside so that a failure on a later track leaves the caller's list empty, not half
    // filled.
    std::vector<std::string> found;
    for (const NamedTrack& track : tracks) {
        std::string what;
        const std::string relative = trackFileUnder(prefix, track.name, what);
        // A valid path holds at least "_" and ".track", so an empty string can only mean failure.
        if (relative.empty()) {
            error = sourceName + ":" + std::to_string(track.line) + ": " + what;
            return false;
        }
        found.push_back((fs::u8path(outDir) / fs::u8path(relative)).generic_u8string());
    }
    paths = std::move(found);
    return true;
}

bool writeTrackSetFiles(const std::vector<NamedTrack>& tracks, const std::vector<std::string>& paths,
                        std::string& error) {
    // Stops at the shorter list. Files written before a failure stay in place.
    for (size_t i = 0; i < tracks.size() && i < paths.size(); ++i) {
        const fs::path folder = fs::u8path(paths[i]).parent_path();
        std::error_code ec;
        // A bare file name has no parent folder, and creating an empty path would report an error.
        if (!folder.empty()) fs::create_directories(folder, ec);
        if (ec) {
            error = folder.u8string() + ": cannot create folder: " + ec.message();
            return false;
        }
        std::string what;
        if (!writeTrackFile(paths[i], tracks[i].keys, what)) {
            error = paths[i] + ": " + what;
            return false;
        }
    }
    return true;
}

bool removeOtherTrackFiles(const std::string& outDir, const std::string& prefix, const std::vector<std::string>& keep,
                           std::string& error) {
    std::set<fs::path> kept;
    // Normalizing is purely textual: "out/./a" and "out/a" become equal, but a relative and an
    // absolute spelling of one file do not.
    for (const std::string& path : keep) kept.insert(fs::u8path(path).lexically_normal());
    const std::string start = escapePath(prefix) + "_";
    std::error_code ec;
    fs::directory_iterator entries(outDir.empty() ? fs::path(".") : fs::u8path(outDir), ec);
    if (ec) {
        error = outDir + ": cannot list: " + ec.message();
        return false;
    }
    // Gathered first and removed later, because deleting while a directory is being listed leaves
    // it unspecified what the iterator still sees.
    std::vector<fs::path> stale;
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().u8string();
        // The length test keeps prefix and ending from overlapping and the subtraction below from
        // wrapping: with start "demo_" the shortest match is the 11 characters of "demo_.track".
        const bool compiled = entry.is_regular_file(ec) && name.size() >= start.size() + 6 &&
                              name.compare(0, start.size(), start) == 0 &&
                              name.compare(name.size() - 6, 6, ".track") == 0;
        // Rebuilt from outDir so that it has the same form as the paths to keep.
        if (compiled && kept.count((fs::u8path(outDir) / fs::u8path(name)).lexically_normal()) == 0)
            stale.push_back(entry.path());
    }
    for (const fs::path& path : stale) {
        // A file that is already gone gives false without an error code, which is no failure.
        if (!fs::remove(path, ec) && ec) {
            error = path.u8string() + ": cannot remove: " + ec.message();
            return false;
        }
    }
    return true;
}
