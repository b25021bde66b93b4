/*
 * Hands path and mode to fopen unchanged, already in its form.
 */
#include "io/open_file.h"

FILE* openFile(const char* path, const char* mode) { return std::fopen(path, mode); }
