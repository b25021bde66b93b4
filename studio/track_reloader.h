// The studio's tracks and their files. The document (the text form being
// edited) is the truth: its keys replace the keys of the device's tracks in
// place, so the programs keep their track pointers, and every change is
// written to the text form and the compiled track files, so the player shows
// the same. An outside save of the text form becomes one undoable step of the
// document; a compiled track file changed on its own is read again too. A
// parse error keeps the old keys, and editing waits until the text parses,
// so the editor never writes over what the author is typing elsewhere.
#pragma once

#include "io/file_stamp.h"
#include "studio/track_document.h"
#include "sync/sync_device.h"
#include "sync/sync_track.h"

#include <map>
#include <string>
#include <vector>

class TrackReloader {
public:
    // `textPath` is the text form; its compiled files live in `outDir` under
    // the base name `prefix`, the device's own base path. Reads the text form
    // into the document; without one, the document starts from the keys the
    // device's tracks have.
    TrackReloader(SyncDevice& device, TrackDocument& document, std::string textPath, std::string outDir,
                  std::string prefix);

    // Examines the text form and the file of every track of the device, and
    // reloads what changed outside; retries a save that failed. Gives true
    // when any keys were replaced.
    bool look();

    // After the document changed in the studio (an edit, an undo, a redo):
    // its keys go live and the files are written. False when a write failed:
    // the keys are live anyway and the next save or look writes them.
    bool save();

    // False while the text form on disk does not parse.
    bool editable() const { return editable_; }
    // Changes not yet on disk.
    bool unsaved() const { return unsaved_; }

    // The last parse, read or write error, "file:line: what", until a reload
    // or save succeeds.
    const std::string& lastError() const { return lastError_; }

private:
    bool reloadText();
    bool reloadTrackFile(size_t index);
    void applyDocument();
    // The compiled files of tracks whose keys changed, and the text form too
    // when asked.
    bool writeFiles(bool withText, std::string& error);
    void stampTrackFiles();
    std::string trackPath(size_t index);

    SyncDevice& device_;
    TrackDocument& document_;
    std::string textPath_;
    std::string outDir_;
    std::string prefix_;
    FileStamp text_;
    std::vector<FileStamp> trackFiles_;  // by the device's track index
    // The keys each compiled file was last written with.
    std::map<std::string, std::vector<SyncKey>> written_;
    bool editable_ = true;
    bool unsaved_ = false;
    std::string lastError_;
};
