/*
 * Cuts a path after its last separator: "a/b.txt" gives "b.txt".
 */
#include "io/path_name.h"

std::string fileNameOf(const std::string& path) {
    const size_t separator = path.find_last_of(kPathSeparators);
    return separator == std::string::npos ? path : path.substr(separator + 1);
}
