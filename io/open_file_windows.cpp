/*
 * Widens both path and mode, since _wfopen takes only wide strings.
 */
#include "io/open_file.h"

#include "io/wide_path.h"

FILE* openFile(const char* path, const char* mode) {
    return _wfopen(widePath(path).c_str(), widePath(mode).c_str());
}
