// What the running program asks the system about itself, on every system
// (process_posix.cpp, process_windows.cpp).
#pragma once

#include <cstdio>

// The process's id, as the system numbers it.
long processId();

// Whether the stream is a terminal (a console on Windows), where a line may
// be redrawn in place; false for a file or a pipe.
bool isTerminal(FILE* stream);
