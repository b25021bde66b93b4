/*
 * Builds a new production folder from the --new options. makeNewProduction settles the name and
 * tempo, tests the target folder, finds the shipped files and decodes the music before it writes
 * anything. makeWorkFolder then creates a work folder, writePlan fills it, and one rename gives it
 * the requested name. Below makeNewProduction, failures come back as false with the reason in
 * `error`, which refuse turns into one line on standard error and exit status 1.
 */
#include "studio/new_production_files.h"

#include "demo/production.h"
#include "io/path_name.h"
#include "music/music_decoder.h"
#include "music/tempo_estimate.h"
#include "studio/new_production.h"
#include "studio/shipped_production.h"
#include "sync/track_set_files.h"
#include "sync/track_text.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// A song with no beat to find still plays: at this tempo, which the
// production file then says is a stand-in.
constexpr double kStandInTempo = 120.0;

// Paths are UTF-8 strings; u8path and u8string keep them so on every system.
fs::path pathOf(const std::string& text) { return fs::u8path(text); }

// Returns the exit status itself, so that a caller can print the reason and leave in one
// statement, `return refuse(...)`.
int refuse(const std::string& why) {
    std::fprintf(stderr, "quillmoth_studio --new: %s\n", why.c_str());
    return 1;
}

// Binary mode keeps line endings as they are in `text` on every system. A failed open needs no
// test of its own: the stream stays failed through write and close, and the one check at the end
// catches it.
bool writeText(const fs::path& path, const std::string& text, std::string& error) {
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing comes before the check because buffered bytes may reach the disk only here; a full
    // disk would otherwise go unnoticed.
    out.close();
    if (!out) {
        error = path.u8string() + ": can't be written";
        return false;
    }
    return true;
}

// Every file of the plan into `folder`, then the tracks compiled beside
// their text, as the track tool and the studio compile them.
bool writePlan(const std::vector<PlannedFile>& plan, const fs::path& folder, const fs::path& shipped,
               const fs::path& music, size_t& compiledTracks, std::string& error) {
    std::error_code ec;
    for (const PlannedFile& file : plan) {
        const fs::path to = folder / pathOf(file.path);
        // Folders that already exist are no error, so several planned files can share one.
        fs::create_directories(to.parent_path(), ec);
        if (ec) {
            error = to.parent_path().u8string() + ": " + ec.message();
            return false;
        }
        // The copies report through `ec`, tested once after the switch. The Text case returns on
        // its own failure and otherwise leaves `ec` clear from create_directories.
        switch (file.from) {
        case PlannedFile::From::Text:
            if (!writeText(to, file.text, error)) return false;
            break;
        // Without an overwrite option copy_file fails when the destination exists, so a plan that
        // copies to the same path twice ends in an error.
        case PlannedFile::From::Music: fs::copy_file(music, to, ec); break;
        case PlannedFile::From::Shipped: fs::copy_file(shipped / pathOf(file.path), to, ec); break;
        case PlannedFile::From::ShippedFolder:
            // `recursive` is needed for subfolders; without it only the files directly inside the
            // folder would be copied.
            fs::copy(shipped / pathOf(file.path), to, fs::copy_options::recursive, ec);
            break;
        }
        if (ec) {
            error = to.u8string() + ": " + ec.message();
            return false;
        }
        // Compiles from the text in memory rather than reading back the file just written. The
        // compiled files go into the folder that holds the text, and `compiledTracks` keeps the
        // caller's value if the plan has no such file.
        if (file.path == trackTextFile()) {
            std::vector<NamedTrack> tracks;
            std::vector<std::string> paths;
            if (!parseTrackSet(file.text, file.path, tracks, error) ||
                !trackSetFilePaths(tracks, to.parent_path().u8string(), kTrackPrefix, file.path, paths, error) ||
                !writeTrackSetFiles(tracks, paths, error))
                return false;
            compiledTracks = paths.size();
        }
    }
    return true;
}

// A fresh folder beside `target`, named after it.
bool makeWorkFolder(const fs::path& target, fs::path& work, std::string& error) {
    // Sharing the target's parent keeps the later rename from having to move data between file
    // systems. For a target `demo` and the number 42 the folder is `.demo.new-42`; each further
    // attempt adds one to the number.
    const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < 100; ++attempt) {
        work = target.parent_path() /
               pathOf("." + target.filename().u8string() + ".new-" + std::to_string((tick + attempt) % 1000000007));
        std::error_code ec;
        // Creating the folder is also the test that its name is free. A folder already there gives
        // false with `ec` clear, which leads to the next attempt, while a real error such as a
        // missing permission stops at once.
        if (fs::create_directory(work, ec)) return true;
        if (ec) {
            error = work.u8string() + ": " + ec.message();
            return false;
        }
    }
    error = target.parent_path().u8string() + ": no free name for a temporary folder";
    return false;
}

}  // namespace

int makeNewProduction(const StudioOptions& options, const std::string& programFolder, const std::string& studio) {
    NewProduction production;
    std::string error;
    production.musicFileName = fileNameOf(options.newMusic);
    production.name = nameFromMusicFile(production.musicFileName);
    // The name taken from the music file stands unless an explicit one replaces it.
    if (options.hasNewName && !readNewName(options.newName, production.name, error)) return refuse(error);
    double givenTempo = 0.0;
    if (options.hasNewTempo && !readNewTempo(options.newTempo, givenTempo, error)) return refuse(error);

    // The folder: new, or empty; its parent there.
    std::string folderText = options.newFolder;
    while (folderText.size() > 1 && (folderText.back() == '/' || folderText.back() == '\\')) folderText.pop_back();
    // Trailing separators are gone by now because `songs/new/` would have an empty filename() and
    // be refused below. A lone `/` keeps its one character and is refused for that reason.
    std::error_code ec;
    const fs::path target = fs::absolute(pathOf(folderText), ec).lexically_normal();
    if (ec || !target.has_filename()) return refuse(options.newFolder + ": not a folder a production can be made in");
    // symlink_status looks at the link itself, so a link that points nowhere counts as existing
    // and is then refused as not a folder.
    if (fs::exists(fs::symlink_status(target, ec))) {
        if (!fs::is_directory(target, ec)) return refuse(options.newFolder + " exists and is not a folder");
        // A folder that can't be listed is refused like a full one, since its contents are
        // unknown.
        if (!fs::is_empty(target, ec) || ec) return refuse(options.newFolder + " exists and is not empty");
    } else if (!fs::is_directory(target.parent_path(), ec)) {
        return refuse(options.newFolder + ": the folder it goes in, " + target.parent_path().u8string() +
                      ", does not exist");
    }

    // This lookup comes before the decoding, so a wrong working folder is reported without waiting
    // for the music.
    const std::string shipped = findShippedProduction(shippedProductionRoots(programFolder));
    if (shipped.empty())
        return refuse(
            "can't find the shipped production's res/shader/ (basic_vert.glsl, composite_frag.glsl, "
            "render_quad_frag.glsl, lib/) in the current folder, beside the program or above it: run "
            "from quillmoth's folder");

    DecodedMusic music;
    if (!decodeMusicFile(options.newMusic, music, error)) return refuse(options.newMusic + ": " + error);
    production.musicSeconds = music.seconds();
    std::string tempoNote;
    // A given tempo skips the estimate altogether, and the production's estimate fields keep their
    // defaults.
    if (options.hasNewTempo) {
        production.tempo.beatsPerMinute = givenTempo;
    } else {
        const TempoEstimate estimate = estimateTempo(music.samples.data(), static_cast<size_t>(music.frames()),
                                                     music.info.channels, music.info.sampleRate);
        production.tempoEstimated = true;
        production.confidence = estimate.confidence;
        production.beatFound = estimate.found;
        production.tempo.beatsPerMinute = estimate.found ? estimate.beatsPerMinute : kStandInTempo;
        if (!estimate.found)
            tempoNote = "no steady beat found in " + options.newMusic + ": the tempo is a stand-in, " +
                        tempoText(kStandInTempo, true) +
                        "; give the song's own with --tempo or in res/production.conf\n";
    }
    // The last check before the disk is touched: a refusal up to here has nothing to clean up.
    if (!checkNewProduction(production, error)) return refuse(error);

    fs::path work;
    if (!makeWorkFolder(target, work, error)) return refuse(error);
    size_t compiledTracks = 0;
    if (!writePlan(newProductionPlan(production), work, pathOf(shipped), pathOf(options.newMusic), compiledTracks,
                   error)) {
        // The result of the removal is ignored, so that the user sees the failure that caused it,
        // already held in `error`.
        fs::remove_all(work, ec);
        return refuse(error);
    }
    // On POSIX systems a directory may replace an empty one. If something was put into the target
    // since the test above, the rename fails instead of overwriting it.
    fs::rename(work, target, ec);
    if (ec) {
        // The message is taken first because remove_all reuses `ec` and would overwrite the
        // rename's error.
        const std::string why = ec.message();
        fs::remove_all(work, ec);
        return refuse(options.newFolder + ": " + why);
    }
    std::fputs(tempoNote.c_str(), stdout);
    std::fputs(newProductionReport(production, options.newFolder, compiledTracks, studio).c_str(), stdout);
    return 0;
}
