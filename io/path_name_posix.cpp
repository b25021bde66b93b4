// The POSIX systems' path separator behind io/path_name.h.
#include "io/path_name.h"

const char* const kPathSeparators = "/";
