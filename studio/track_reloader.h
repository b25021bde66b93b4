// Hot reload of the sync tracks. An edit of the text form is parsed with the
// track tool's parser; the keys of every track are replaced in place, so the
// programs keep their track pointers, and the compiled track files are
// written again to match, so the player shows the same. A compiled track file
// changed on its own is read again too. A parse error keeps the old keys.
#pragma once

#include "studio/file_stamp.h"
#include "sync/sync_device.h"

#include <string>
#include <vector>

class TrackReloader {
public:
    // `textPath` is the text form; its compiled files live in `outDir` under
    // the base name `prefix`, the device's own base path.
    TrackReloader(SyncDevice& device, std::string textPath, std::string outDir, std::string prefix);

    // Examines the text form and the file of every track of the device, and
    // reloads what changed. Gives true when any keys were replaced.
    bool look();

    // The last parse or read error, "file:line: what", until a reload succeeds.
    const std::string& lastError() const { return lastError_; }

private:
    bool reloadText();
    bool reloadTrackFile(size_t index);
    void stampTrackFiles();
    std::string trackPath(size_t index);

    SyncDevice& device_;
    std::string textPath_;
    std::string outDir_;
    std::string prefix_;
    FileStamp text_;
    std::vector<FileStamp> trackFiles_;  // by the device's track index
    std::string lastError_;
};
