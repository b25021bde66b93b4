// Windows' path separators behind io/path_name.h: both slashes.
#include "io/path_name.h"

const char* const kPathSeparators = "/\\";
