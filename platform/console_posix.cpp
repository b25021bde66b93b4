// A terminal, a file or nothing: the output already goes where the user sent
// it.
#include "platform/console.h"

void attachConsoleOutput() {}

void showStartUpFailure(const char*) {}
