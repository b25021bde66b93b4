#include "studio/track_reloader.h"

#include "sync/regular_file.h"
#include "sync/track_file.h"
#include "sync/track_set_files.h"
#include "sync/track_text.h"

#include <chrono>
#include <cstdio>

namespace {

constexpr uint64_t kMaxTextBytes = 64u << 20;
// A stamp no file has, so the next look sees a change.
constexpr int64_t kUnseen = -3;

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TrackReloader::TrackReloader(SyncDevice& device, std::string textPath, std::string outDir, std::string prefix)
    : device_(device), textPath_(std::move(textPath)), outDir_(std::move(outDir)), prefix_(std::move(prefix)) {
    text_ = stampFile(textPath_);
    stampTrackFiles();
}

std::string TrackReloader::trackPath(size_t index) {
    return trackFilePath(device_.basePath(), device_.trackAt(index)->name);
}

void TrackReloader::stampTrackFiles() {
    trackFiles_.clear();
    for (size_t i = 0; i < device_.trackCount(); ++i) trackFiles_.push_back(stampFile(trackPath(i)));
}

bool TrackReloader::look() {
    // Tracks that programs built since asked for were read from their files
    // just now: watch them from here on.
    for (size_t i = trackFiles_.size(); i < device_.trackCount(); ++i) trackFiles_.push_back(stampFile(trackPath(i)));

    bool replaced = false;
    const FileStamp text = stampFile(textPath_);
    if (!sameStamp(text, text_)) {
        text_ = text;
        replaced = reloadText();
        // Still being written while read: read it again at the next look.
        if (!sameStamp(stampFile(textPath_), text)) text_.modifiedNs = kUnseen;
    }
    for (size_t i = 0; i < trackFiles_.size(); ++i) {
        const FileStamp now = stampFile(trackFiles_[i].path);
        if (sameStamp(now, trackFiles_[i])) continue;
        trackFiles_[i] = now;
        if (reloadTrackFile(i)) replaced = true;
    }
    return replaced;
}

bool TrackReloader::reloadText() {
    const auto start = std::chrono::steady_clock::now();
    std::string text;
    std::string error;
    std::vector<NamedTrack> tracks;
    std::vector<std::string> paths;
    if (readRegularFile(textPath_, kMaxTextBytes, text, error) != FileOpenStatus::Ok) {
        lastError_ = textPath_ + ": " + error;
    } else if (!parseTrackSet(text, textPath_, tracks, error) ||
               !trackSetFilePaths(tracks, outDir_, prefix_, textPath_, paths, error)) {
        lastError_ = error;
    } else {
        lastError_.clear();
    }
    if (!lastError_.empty()) {
        std::printf("[studio] %s\n[studio] the tracks keep their keys\n", lastError_.c_str());
        return false;
    }

    // Every track the programs use gets the keys of the text form; one that
    // the text no longer has gets none, as the player would after a build.
    for (size_t i = 0; i < device_.trackCount(); ++i) {
        SyncTrack& track = *device_.trackAt(i);
        track.keys.clear();
        for (const NamedTrack& named : tracks) {
            if (named.name == track.name) track.keys = named.keys;
        }
    }
    const double applyMs = millisecondsSince(start);
    if (!writeTrackSetFiles(tracks, paths, error) || !removeOtherTrackFiles(outDir_, prefix_, paths, error)) {
        lastError_ = error;
        std::printf("[studio] %s\n", error.c_str());
    }
    // The files just written are no outside change.
    stampTrackFiles();
    std::printf("[studio] tracks reloaded from %s: %zu tracks, applied in %.1f ms, files written in %.1f ms\n",
                textPath_.c_str(), tracks.size(), applyMs, millisecondsSince(start) - applyMs);
    return true;
}

bool TrackReloader::reloadTrackFile(size_t index) {
    SyncTrack& track = *device_.trackAt(index);
    const std::string& path = trackFiles_[index].path;
    if (trackFiles_[index].modifiedNs < 0) {
        // Gone: the player would find no keys either.
        track.keys.clear();
        std::printf("[studio] track %s: %s is gone, no keys\n", track.name.c_str(), path.c_str());
        return true;
    }
    std::vector<SyncKey> keys;
    std::string error;
    if (!loadTrackFile(path, keys, error)) {
        lastError_ = path + ": " + error;
        std::printf("[studio] %s\n[studio] track %s keeps its keys\n", lastError_.c_str(), track.name.c_str());
        return false;
    }
    track.keys = std::move(keys);
    std::printf("[studio] track %s reloaded from %s\n", track.name.c_str(), path.c_str());
    return true;
}
