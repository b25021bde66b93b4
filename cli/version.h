// The programs' version, as --version prints it: the one the build was given
// (QUILLMOTH_VERSION), else `git describe --always --dirty` of the source
// tree when it was built, else a fixed text (cli/CMakeLists.txt).
#pragma once

namespace cli {

extern const char* const kVersion;

}  // namespace cli
