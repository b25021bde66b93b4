// Running the real quillmoth binary as a user does: in a temporary directory
// holding a fixture res/ tree, under the test's display and dummy audio.
#pragma once

#include "support/fixture_res.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

struct RunResult {
    int exitStatus = -1;  // 0..255, or -1 when the process did not exit by itself
    std::string out;
    std::string err;
};

struct RunOptions {
    std::string program;  // the executable; empty: the player
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;  // added to the test's own
    std::vector<std::string> unsetEnvironment;       // removed from it (e.g. DISPLAY)
    double timeoutSeconds = 60.0;
    // Called once while the program runs, after its standard output has shown
    // `waitFor` (or at once when empty); the program is left running.
    std::string waitFor;
    std::function<void(int pid)> whileRunning;
};

// With QUILLMOTH_E2E_WINDOWS_BUILD set to a Windows build folder
// (scripts/build-windows.sh), the program is that build's .exe of the same name,
// run under wine (scripts/lib/wine-run.sh), and its output has Linux line ends.
RunResult runQuillmoth(const std::string& workingDirectory, const RunOptions& options);

// The programs run are the Windows build's, under wine.
bool runningWindowsPrograms();

// Asks the running player to end as a desktop asks it to: a quit request
// (SIGTERM) on Linux; on Windows, where that is no request, Escape in its
// window.
void askPlayerToQuit(int pid);

// What the program that runQuillmoth started in `workingDirectory` has
// written to its standard output so far; for whileRunning.
std::string outputSoFar(const std::string& workingDirectory);

// The colour of the pixel at the centre of the X screen, 8-bit RGB.
bool screenCentreColour(int rgb[3]);

// What the player prints when its last program is built: its picture is
// about to show.
inline constexpr const char* kLastProgramLoaded = "Shader ./res/shader/render_quad_frag.glsl loaded";

// Every channel of `a` within `tolerance` of `b`'s.
bool coloursNear(const int a[3], const int b[3], int tolerance);

// Runs the player in `workingDirectory` on a black screen and gives the
// colour at the centre of the screen in `got`: `want` as soon as it shows
// (start-up on a software rasteriser is slow), or the last one seen after a
// generous wait, read once more after a pause so that a passing glimpse
// doesn't count. Then asks the player to end.
RunResult playUntilTheScreenCentreShows(const std::string& workingDirectory, const int want[3], int tolerance,
                                        int got[3]);

// Runs the capture in `workingDirectory` with no display at all.
RunResult runCapture(const std::string& workingDirectory, const std::vector<std::string>& arguments);
