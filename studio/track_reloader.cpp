/*
 * Keeps the tracks of a running studio in step with two forms on disk: one text file holding the
 * whole set, and one compiled file per track. look() compares file stamps with those remembered,
 * reloads what changed and retries a save that failed. A changed text goes through the document to
 * the device's tracks and then out to the compiled files, while a changed compiled file goes
 * straight into its device track. save() takes the document the same way and writes the text as
 * well. Stamps are taken again after the studio's own writes, so that these don't come back as
 * outside changes.
 */
#include "studio/track_reloader.h"

#include "io/pending_file.h"
#include "io/regular_file.h"
#include "sync/track_file.h"
#include "sync/track_set_files.h"
#include "sync/track_text.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

// 64 MiB, the limit for both the first read and every reload of the text.
constexpr uint64_t kMaxTextBytes = 64u << 20;
// A stamp no file has, so the next look sees a change.
constexpr int64_t kUnseen = -3;

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TrackReloader::TrackReloader(SyncDevice& device, TrackDocument& document, std::string textPath, std::string outDir,
                             std::string prefix)
    : device_(device),
      document_(document),
      textPath_(std::move(textPath)),
      outDir_(std::move(outDir)),
      prefix_(std::move(prefix)) {
    // Stamped before the read: a write that lands in between leaves an older stamp here, and the
    // next look() reads the file again.
    text_ = stampFile(textPath_);
    std::string text;
    std::string error;
    if (readRegularFile(textPath_, kMaxTextBytes, text, error) == FileOpenStatus::Ok) {
        if (!document_.load(text, textPath_, error)) {
            lastError_ = error;
            editable_ = false;
            std::printf("[studio] %s\n[studio] the tracks keep their keys\n", lastError_.c_str());
        }
    } else {
        // No text form yet: it starts from what the compiled files hold.
        std::vector<NamedTrack> tracks;
        for (size_t i = 0; i < device_.trackCount(); ++i) {
            const SyncTrack& track = *device_.trackAt(i);
            if (!track.keys.empty()) tracks.push_back(NamedTrack{track.name, track.keys, 0});
        }
        // Fills the document in memory only; no text file is written until save().
        document_.load(formatTrackSet(tracks), textPath_, error);
    }
    // The keys the device holds now are the baseline for writeFiles(), so the first write covers
    // just the tracks whose keys differ from them.
    for (size_t i = 0; i < device_.trackCount(); ++i) written_[device_.trackAt(i)->name] = device_.trackAt(i)->keys;
    stampTrackFiles();
}

std::string TrackReloader::trackPath(size_t index) {
    return trackFilePath(device_.basePath(), device_.trackAt(index)->name);
}

// Entry i belongs to device track i; look() and reloadTrackFile() use one index for both.
void TrackReloader::stampTrackFiles() {
    trackFiles_.clear();
    for (size_t i = 0; i < device_.trackCount(); ++i) trackFiles_.push_back(stampFile(trackPath(i)));
}

// Returns true when a reload replaced keys; the outcome of the retried save is not part of it.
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
    // Runs after the text: a successful reloadText() has stamped these files anew, so its own
    // output is not loaded again here.
    for (size_t i = 0; i < trackFiles_.size(); ++i) {
        const FileStamp now = stampFile(trackFiles_[i].path);
        if (sameStamp(now, trackFiles_[i])) continue;
        trackFiles_[i] = now;
        if (reloadTrackFile(i)) replaced = true;
    }
    if (unsaved_ && editable_) save();
    return replaced;
}

// Returns true once the new keys are live, even if writing the compiled files then fails.
bool TrackReloader::reloadText() {
    const auto start = std::chrono::steady_clock::now();
    std::string text;
    std::string error;
    std::vector<NamedTrack> tracks;
    std::vector<std::string> paths;
    if (readRegularFile(textPath_, kMaxTextBytes, text, error) != FileOpenStatus::Ok) {
        lastError_ = textPath_ + ": " + error;
        std::printf("[studio] %s\n[studio] the tracks keep their keys\n", lastError_.c_str());
        return false;
    }
    // With editable_ false, equal bytes still go through: putting the document's text back on disk
    // after a bad edit is what makes editing possible again.
    if (editable_ && text == document_.text()) return false;  // the studio's own save, or the same bytes
    // The document is replaced last, so a text that fails to parse or gives no valid paths never
    // reaches it.
    if (!parseTrackSet(text, textPath_, tracks, error) ||
        !trackSetFilePaths(tracks, outDir_, prefix_, textPath_, paths, error) ||
        !document_.replaceText(text, textPath_, error)) {
        lastError_ = error;
        // Blocks save(), which would otherwise write the document over the text someone is still
        // correcting.
        editable_ = false;
        std::printf("[studio] %s\n[studio] the tracks keep their keys\n", lastError_.c_str());
        return false;
    }
    lastError_.clear();
    editable_ = true;
    applyDocument();
    const double applyMs = millisecondsSince(start);
    // The text just came from disk, so only the compiled files are written.
    if (!writeFiles(false, error)) {
        lastError_ = error;
        std::printf("[studio] %s\n", error.c_str());
    }
    std::printf("[studio] tracks reloaded from %s: %zu tracks, applied in %.1f ms, files written in %.1f ms\n",
                textPath_.c_str(), tracks.size(), applyMs, millisecondsSince(start) - applyMs);
    return true;
}

// Keys go live before anything is written; a failed write sets unsaved_, and look() tries again.
bool TrackReloader::save() {
    if (!editable_) return false;
    applyDocument();
    std::string error;
    if (!writeFiles(true, error)) {
        // look() may retry at every call, so a repeated error is printed once.
        if (error != lastError_)
            std::printf("[studio] %s\n[studio] the edits stay live and are written at the next save\n", error.c_str());
        lastError_ = error;
        unsaved_ = true;
        return false;
    }
    if (unsaved_) std::printf("[studio] tracks written to %s\n", textPath_.c_str());
    unsaved_ = false;
    lastError_.clear();
    return true;
}

void TrackReloader::applyDocument() {
    // Every track the programs use gets the document's keys; one that the
    // text does not have gets none, as the player would after a build.
    for (size_t i = 0; i < device_.trackCount(); ++i) {
        SyncTrack& track = *device_.trackAt(i);
        const std::vector<SyncKey>& keys = document_.keysOf(track.name);
        if (!sameKeyBits(track.keys, keys)) track.keys = keys;
    }
}

// A failure returns before later steps run. Until the compiled files are written, written_ stays
// as it was, so the next call picks the same tracks again.
bool TrackReloader::writeFiles(bool withText, std::string& error) {
    if (withText) {
        const std::string text = document_.text();
        if (!replaceFileContents(textPath_, text.data(), text.size(), error)) return false;
        text_ = stampFile(textPath_);
    }
    std::vector<NamedTrack> tracks;
    for (const DocumentTrack& track : document_.tracks()) tracks.push_back(NamedTrack{track.name, track.keys, 0});
    std::vector<std::string> paths;
    // Paths are made for the full set, since the removal below needs every file to keep: with
    // three tracks and one edited, changedPaths holds one path and paths three.
    if (!trackSetFilePaths(tracks, outDir_, prefix_, textPath_, paths, error)) return false;
    // Only the tracks whose keys changed since they were last written.
    std::vector<NamedTrack> changed;
    std::vector<std::string> changedPaths;
    for (size_t i = 0; i < tracks.size(); ++i) {
        auto at = written_.find(tracks[i].name);
        const bool same = at != written_.end() && sameKeyBits(at->second, tracks[i].keys);
        if (same) continue;
        changed.push_back(tracks[i]);
        changedPaths.push_back(paths[i]);
    }
    if (!writeTrackSetFiles(changed, changedPaths, error)) return false;
    for (const NamedTrack& track : changed) written_[track.name] = track.keys;
    if (!removeOtherTrackFiles(outDir_, prefix_, paths, error)) return false;
    // Forgets tracks the document no longer has, so one that returns with its old keys counts as
    // changed and is written again.
    for (auto it = written_.begin(); it != written_.end();) {
        const bool kept =
            std::any_of(tracks.begin(), tracks.end(), [&](const NamedTrack& t) { return t.name == it->first; });
        it = kept ? std::next(it) : written_.erase(it);
    }
    // The files just written are no outside change.
    stampTrackFiles();
    return true;
}

// Returns true when the track's keys were replaced, which includes being emptied because the file
// is gone.
bool TrackReloader::reloadTrackFile(size_t index) {
    SyncTrack& track = *device_.trackAt(index);
    const std::string& path = trackFiles_[index].path;
    if (trackFiles_[index].modifiedNs < 0) {
        // Gone: the player would find no keys either.
        track.keys.clear();
        std::printf("[studio] track %s: %s is gone, no keys\n", track.name.c_str(), path.c_str());
        return true;
    }
    // Loaded into a local first, so a failed load leaves the track's keys untouched.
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
