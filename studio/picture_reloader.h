// Hot reload of the production's pictures: a look after the watcher saw a
// change compares each picture's stamp; a saved picture is decoded and
// replaces the old one from the next frame on. A picture that can't be read
// (a save caught halfway, a broken file) leaves the old one drawing and says
// why, in the log and the overlay, until it reads again.
#pragma once

#include "demo/production.h"
#include "io/file_stamp.h"

#include <string>
#include <vector>

class SceneInputs;

class PictureReloader {
public:
    // Remembers the pictures as they are now (the ones the demo uploaded).
    void watch(const std::vector<PictureEntry>& pictures);

    // Examines every picture once and replaces the saved ones in `inputs`.
    // Gives how many were replaced.
    int look(SceneInputs& inputs);

    const std::string& lastError() const { return lastError_; }
    std::vector<std::string> watchedFiles() const;

private:
    std::vector<PictureEntry> pictures_;
    std::vector<FileStamp> stamps_;
    std::vector<std::string> errors_;  // per picture: why its last save can't be read
    std::string lastError_;
};
