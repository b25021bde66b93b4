// The capture's command line and the frame arithmetic it implies. Pure: no
// files, no GL.
#pragma once

#include "cli/reading.h"

#include <cstdint>
#include <string>
#include <vector>

namespace capture {

// What to render (valid, error, help and version from cli::Reading).
struct CaptureOptions : cli::Reading {
    std::string out = "out/quillmoth.mp4";
    int width = 1920;
    int height = 1080;
    int fps = 60;
    int crf = 18;
    bool crfGiven = false;
    // --party: what demo parties ask for a video beside an entry (see
    // kPartyOut and parseCaptureOptions' rules).
    bool party = false;
    // Frames [firstFrame, endFrame); endFrame < 0 means the end of the music.
    int64_t firstFrame = 0;
    int64_t endFrame = -1;
    bool noAudio = false;
    // --join OUT SEG...: out is joinOut, the segments follow.
    bool join = false;
    std::vector<std::string> segments;
};

// Where --party writes unless --out says otherwise.
extern const char* const kPartyOut;

// Reads argv. On failure gives false with a one-line `error` that names the
// option or value at fault. --party means an .mp4 at 30 fps with its music,
// 1920x1080 unless --size says otherwise: a non-.mp4 --out, another --fps,
// --no-audio, a --crf above 18, a size past H.264 level 4.1 or --join with
// it are errors.
bool parseCaptureOptions(int argc, char** argv, CaptureOptions& options, std::string& error);

// The usage text, what --help prints.
std::string captureUsage(const char* program);

// Frames needed to show `seconds` of music at fps: ceil(seconds * fps).
int64_t framesForDuration(double seconds, int fps);

// Time and row of frame n: exactly n / fps, and that time in rows at the tempo.
double frameSeconds(int64_t frame, int fps);
double frameRow(int64_t frame, int fps, float rowsPerSecond);

// Frames rendered unsaved before a segment that starts at `firstFrame`, so
// that the feedback state has settled as in a run from frame 0: `seconds`
// worth, never before frame 0.
int64_t prerollFrames(int64_t firstFrame, int fps, double seconds);

// "1:02:03" or "2:03" for a number of seconds (rounded down; negative and NaN
// as 0).
std::string formatDuration(double seconds);

// One progress line: a bar when `bar` is set (for a terminal), else plain.
std::string progressLine(int64_t done, int64_t total, double elapsedSeconds, bool bar);

}  // namespace capture
