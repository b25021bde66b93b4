// A small res/ tree for running the demo: trivial shaders for all 32
// programs, a silent WAV, track files written by the test.
#pragma once

#include "support/temp_dir.h"
#include "sync/sync_track.h"

#include <cstdint>
#include <string>
#include <vector>

// A track file holding these keys.
void writeTrack(const std::string& path, const std::vector<SyncKey>& keys);

// The fixture res/ tree: all 32 programs as trivial shaders (scene i draws the
// constant colour sceneColor(i)), a pass-through composite and present, a
// short silent WAV and no track files. Each scene also has a track-driven and
// a dynamic uniform that leave its colour alone.
void writeFixtureRes(const std::string& root, double musicSeconds);
// The colour scene i draws, as 8-bit RGB. Scenes 4 and 24 share a file and
// so a colour.
void sceneColor(int index, int rgb[3]);
// The fragment file of scene i, relative to the working directory.
std::string sceneFragmentFile(int index);
