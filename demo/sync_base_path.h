// The sync path as the sync device wants it: relative to the working
// directory, with '/' separators.
#pragma once

#include <string>

// The relative path of `syncPath` from the working directory (links
// resolved, generic '/' form) into `out`; empty when the two share no root.
// Never absolute. False, with a message on standard error and `out` empty,
// when the working directory can't be determined or a path can't be made
// canonical.
bool syncBasePath(const std::string& syncPath, std::string& out);
