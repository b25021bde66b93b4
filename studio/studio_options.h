// The studio's command line. Pure: the words in, the options out.
#pragma once

#include "cli/reading.h"

#include <string>

// Whether to run, and how (valid, error, help and version from cli::Reading).
struct StudioOptions : cli::Reading {
    bool check = false;  // build every program without a window, then exit
    int width = 1280;    // the window
    int height = 720;
    double startRow = 0.0;  // where the music starts
    bool hasStartRow = false;
    bool looping = false;  // a loop from the command line
    double loopStart = 0.0;
    double loopEnd = 0.0;
    bool overlay = true;
    bool editor = true;      // the track editor's panel
    bool paused = false;     // start with music and time stopped
    bool logFrames = false;  // a line per frame drawn with its row

    // --check --strict: a warning of either compiler fails the check too.
    bool strict = false;

    // --new DIR: make a production in DIR from the song --music names, then
    // stop. The tempo and name are kept as words; the making reads them.
    bool makeNew = false;
    std::string newFolder;
    std::string newMusic;
    bool hasNewTempo = false;
    std::string newTempo;
    bool hasNewName = false;
    std::string newName;
};

StudioOptions readStudioOptions(int argc, const char* const* argv);
