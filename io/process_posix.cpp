/*
 * Asks getpid and isatty, and copies argv's words before point() takes their addresses.
 */
#include "io/process.h"

#include <unistd.h>

long processId() { return static_cast<long>(getpid()); }

bool isTerminal(FILE* stream) { return isatty(fileno(stream)) != 0; }

ProgramArguments::ProgramArguments(int argc, const char* const* argv) : words_(argv, argv + argc) { point(); }
