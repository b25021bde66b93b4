#include "io/process.h"

#include <io.h>
#include <windows.h>

long processId() { return static_cast<long>(GetCurrentProcessId()); }

bool isTerminal(FILE* stream) { return _isatty(_fileno(stream)) != 0; }
