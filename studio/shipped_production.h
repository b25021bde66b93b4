// Where the shipped production's files are, for a new production to take
// its vertex stage, its passes after the scenes and its shader library.
#pragma once

#include <string>
#include <vector>

// The roots looked in for the shipped files, in order: the current folder
// (where the programs find res/), then the program's folder (a release, or a
// build folder, which the build stages them into) and the one above it.
std::vector<std::string> shippedProductionRoots(const std::string& programFolder);

// The first of `roots` that holds every shipped file a new production takes
// (shippedFilesForNew()); "" when none does.
std::string findShippedProduction(const std::vector<std::string>& roots);
