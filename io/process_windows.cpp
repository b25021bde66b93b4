#include "io/process.h"

#include "io/windows_text.h"

#include <io.h>
#include <windows.h>
// After <windows.h>, whose definitions it uses.
#include <shellapi.h>

long processId() { return static_cast<long>(GetCurrentProcessId()); }

bool isTerminal(FILE* stream) { return _isatty(_fileno(stream)) != 0; }

ProgramArguments::ProgramArguments(int argc, const char* const* argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    // main's own words where the system's can't be had or don't match them
    // (a caller that made up its own).
    if (wide != nullptr && count == argc) {
        for (int i = 0; i < count; ++i) words_.push_back(narrow(wide[i]));
    } else {
        words_.assign(argv, argv + argc);
    }
    if (wide != nullptr) LocalFree(wide);
    point();
}
