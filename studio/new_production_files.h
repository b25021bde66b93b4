// quillmoth_studio --new: a new production written to disk from what
// new_production.h plans. Everything is made in a temporary folder beside the
// one asked for and renamed into place, so a refusal or a failure leaves
// nothing behind.
#pragma once

#include "studio/studio_options.h"

#include <string>

// Makes the production options.newFolder asks for, printing what it made or
// one line on standard error naming what it refused and why. `programFolder`
// is where the program lies ("" when unknown), `studio` how to run it in the
// commands printed. The exit status: 0 made, 1 refused.
int makeNewProduction(const StudioOptions& options, const std::string& programFolder, const std::string& studio);
