// The parts of a path as this system writes them: '/' ends a folder's name
// everywhere, and '\' does too on Windows. One source per system gives the
// separators (path_name_posix.cpp, path_name_windows.cpp).
#pragma once

#include <string>

// The characters that end a folder's name in a path on this system.
extern const char* const kPathSeparators;

// The last part of a path, after its last separator ("" when it ends in one).
std::string fileNameOf(const std::string& path);
