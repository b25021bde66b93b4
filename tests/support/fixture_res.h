// A small res/ tree for running the demo: trivial shaders for all 32
// programs, a silent WAV, track files written by the test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path;
};

void writeFile(const std::string& path, const std::string& content);
std::string readFile(const std::string& path);
// Every file under a directory, relative paths, sorted.
std::vector<std::string> listFiles(const std::string& directory);

// A 16-bit stereo 44.1 kHz WAV of silence.
std::string silentWav(double seconds);

// One track file: (row, value, interpolation) keys.
struct TrackKey {
    int32_t row;
    float value;
    int8_t interpolation;
};
std::string trackFileBytes(const std::vector<TrackKey>& keys);

// The fixture res/ tree: all 32 programs as trivial shaders (scene i draws the
// constant colour sceneColor(i)), a pass-through composite and present, a
// short silent WAV and no track files.
void writeFixtureRes(const std::string& root, double musicSeconds);
// The colour scene i draws, as 8-bit RGB.
void sceneColor(int index, int rgb[3]);
// The fragment file of scene i, relative to the working directory.
std::string sceneFragmentFile(int index);
