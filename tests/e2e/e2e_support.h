// Running the real quillmoth binary as a user does: in a temporary directory
// holding a fixture res/ tree, under the test's display and dummy audio.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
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

struct RunResult {
    int exitStatus = -1;  // 0..255, or -1 when the process did not exit by itself
    std::string out;
    std::string err;
};

struct RunOptions {
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;  // added to the test's own
    double timeoutSeconds = 60.0;
    // Called once while the program runs, after its standard output has shown
    // `waitFor` (or at once when empty); the program is left running.
    std::string waitFor;
    std::function<void(int pid)> whileRunning;
};

RunResult runQuillmoth(const std::string& workingDirectory, const RunOptions& options);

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

// The colour of the pixel at the centre of the X screen, 8-bit RGB.
bool screenCentreColour(int rgb[3]);
