/*
 * Keeps three lists in step by index: the pictures, the stamp last seen for each file and the
 * error of its last attempt. watch() fills all three, and look() then decodes the files whose
 * stamp moved and hands them to the scene inputs, so look() finds nothing to do before watch().
 */
#include "studio/picture_reloader.h"

#include "demo/scene_inputs.h"
#include "image/picture_file.h"

#include <cstdio>

void PictureReloader::watch(const std::vector<PictureEntry>& pictures) {
    pictures_ = pictures;
    stamps_.clear();
    for (const PictureEntry& picture : pictures_) stamps_.push_back(stampFile(picture.path()));
    errors_.assign(pictures_.size(), std::string());
    lastError_.clear();
}

int PictureReloader::look(SceneInputs& inputs) {
    int replaced = 0;
    for (size_t i = 0; i < pictures_.size(); ++i) {
        const FileStamp now = stampFile(pictures_[i].path());
        if (sameStamp(now, stamps_[i])) continue;
        // Stored before the read and whatever its outcome: a write during the read shows up at the
        // next look, and a broken file is not decoded again until it changes.
        stamps_[i] = now;
        Picture picture;
        std::string why;
        if (readPictureFile(pictures_[i].path(), picture, why) && inputs.replacePicture(i, picture, why)) {
            errors_[i].clear();
            ++replaced;
            std::printf("[studio] picture %s reloaded (%dx%d)\n", pictures_[i].file.c_str(), picture.width,
                        picture.height);
        } else {
            errors_[i] = pictures_[i].file + ": " + why + " (the last good picture stays)";
            std::printf("[studio] %s\n", errors_[i].c_str());
        }
    }
    // Built anew from every entry, because a picture untouched in this look may still carry an
    // earlier error.
    lastError_.clear();
    for (const std::string& error : errors_) {
        if (error.empty()) continue;
        if (!lastError_.empty()) lastError_ += '\n';
        lastError_ += error;
    }
    return replaced;
}

std::vector<std::string> PictureReloader::watchedFiles() const {
    std::vector<std::string> files;
    for (const PictureEntry& picture : pictures_) files.push_back(picture.path());
    return files;
}
