// The sync path as the sync device wants it: relative to the working
// directory, with '/' separators.
#pragma once

#include <string>

// The relative path of `syncPath` from the working directory (links
// resolved, generic '/' form); empty when the two share no root, or when the
// conversion fails. Never absolute.
std::string syncBasePath(const std::string& syncPath);

// The same, reporting failure: false with a message on standard error when
// the working directory can't be determined or a path can't be made
// canonical; `out` is then empty.
bool syncBasePath(const std::string& syncPath, std::string& out);
