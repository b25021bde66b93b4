// fopen for a UTF-8 path on every system.
#pragma once

#include <cstdio>

FILE* openFile(const char* path, const char* mode);
