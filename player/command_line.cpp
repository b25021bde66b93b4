/*
 * Turns the arguments into a display index or a refusal.
 */
#include "player/command_line.h"

#include <cstring>

const char* const kUnexpectedArgumentMessage =
    "Unexpected CLI argument, only '1', '2' is supported for selecting second or third connected display \n";

CommandLine readCommandLine(int argc, const char* const* argv) {
    // No argument, or more than one, gives display 0.
    if (argc != 2) return {true, 0};
    // "10" gives display 1; an empty argument is refused.
    switch (argv[1][0]) {
    case '1': return {true, 1};
    case '2': return {true, 2};
    default: return {false, 0};
    }
}

bool asksForVersion(int argc, const char* const* argv) { return argc == 2 && std::strcmp(argv[1], "--version") == 0; }
