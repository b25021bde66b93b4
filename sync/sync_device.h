// The store of all sync tracks of a run, each read once from its track file.
#pragma once

#include "io/open_file.h"
#include "sync/sync_track.h"

#include <cstddef>
#include <cstdio>
#include <memory>
#include <vector>

struct SyncFileOps {
    FILE* (*open)(const char* path, const char* mode) = openFile;  // UTF-8 paths
    size_t (*read)(void* buffer, size_t size, size_t count, FILE* file) = std::fread;
    int (*close)(FILE* file) = std::fclose;
};

class SyncDevice {
public:
    // No device for a null base path or one that starts with '/'.
    static std::unique_ptr<SyncDevice> create(const char* basePath);

    // The track of that name, read from its file on the first request. The
    // pointer stays valid until the device is destroyed.
    SyncTrack* findOrLoadTrack(const char* name);

    const std::string& basePath() const { return basePath_; }
    size_t trackCount() const { return tracks_.size(); }
    // The tracks in the order first requested; index below trackCount().
    SyncTrack* trackAt(size_t index) { return tracks_[index].get(); }

    // Every track-file read goes through these; tests replace them.
    SyncFileOps fileOps;

private:
    explicit SyncDevice(std::string escapedBasePath) : basePath_(std::move(escapedBasePath)) {}

    std::string basePath_;
    std::vector<std::unique_ptr<SyncTrack>> tracks_;
};

// '.', '/', '_', letters and digits as they are, any other byte as -XX; at most
// 259 characters, never cutting an escape in two.
std::string escapePath(const std::string& text);

// <escaped base path>_<escaped name>.track, cut at 259 characters.
std::string trackFilePath(const std::string& escapedBasePath, const std::string& name);
