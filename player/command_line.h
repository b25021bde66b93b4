// Reading the command line: at most one argument, the display to open on.
#pragma once

struct CommandLine {
    bool valid;        // false: the argument is not a display we support
    int displayIndex;  // 0, 1 or 2
};

// Only a lone argument is looked at, and only its first character.
CommandLine readCommandLine(int argc, const char* const* argv);

// A lone --version, answered before the rule above and before any display.
bool asksForVersion(int argc, const char* const* argv);

extern const char* const kUnexpectedArgumentMessage;
