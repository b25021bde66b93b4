// The compiled form of a track set: one track file per track, named as the
// sync device names the file of that track under the base path
// <outDir>/<prefix>. The track tool's build-all and the studio write it.
#pragma once

#include "sync/track_text.h"

#include <string>
#include <vector>

// Each track's file under outDir, in the set's order. False, with `error`
// reading "<sourceName>:<line>: <what>" and no paths, when a name can't make
// a file of its own there (too long, or leaving the folder).
bool trackSetFilePaths(const std::vector<NamedTrack>& tracks, const std::string& outDir, const std::string& prefix,
                       const std::string& sourceName, std::vector<std::string>& paths, std::string& error);

// Writes each track's keys to its path, creating folders; every file goes
// through a temporary file and a rename. False at the first failure, with
// `error` reading "<path>: <what>".
bool writeTrackSetFiles(const std::vector<NamedTrack>& tracks, const std::vector<std::string>& paths,
                        std::string& error);

// Removes the files directly in outDir named "<escaped prefix>_*.track" that
// are not among `keep`: the compiled tracks of a set that no longer has them.
// False, with `error` naming the file, when one can't be removed.
bool removeOtherTrackFiles(const std::string& outDir, const std::string& prefix, const std::vector<std::string>& keep,
                           std::string& error);
