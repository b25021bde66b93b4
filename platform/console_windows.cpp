#include "platform/console.h"

#include <SDL.h>
#include <windows.h>

#include <io.h>

#include <cstdio>
#include <string>

namespace {

// stderr goes to this hidden file when nobody would see it otherwise, so a
// start-up failure can still be shown.
FILE* unseenErrors = nullptr;

// A file or pipe set up by whoever started the program.
bool redirected(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void attachConsoleOutput() {
    const bool outRedirected = redirected(STD_OUTPUT_HANDLE);
    const bool errRedirected = redirected(STD_ERROR_HANDLE);
    if (outRedirected && errRedirected) return;
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!outRedirected && std::freopen("CONOUT$", "w", stdout)) std::setvbuf(stdout, nullptr, _IOLBF, 0);
        if (!errRedirected && std::freopen("CONOUT$", "w", stderr)) std::setvbuf(stderr, nullptr, _IONBF, 0);
        return;
    }
    if (errRedirected) return;
    // A temporary file that goes when closed ("D"), behind stderr's
    // descriptor; both share one file position.
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"qm", 0, name) == 0) return;
    unseenErrors = _wfopen(name, L"w+bD");
    if (unseenErrors && _dup2(_fileno(unseenErrors), 2) == 0) {
        std::setvbuf(stderr, nullptr, _IONBF, 0);
    } else if (unseenErrors) {
        std::fclose(unseenErrors);
        unseenErrors = nullptr;
    }
}

void showStartUpFailure(const char* program) {
    if (!unseenErrors) return;
    std::fflush(stderr);
    std::string text;
    std::fseek(unseenErrors, 0, SEEK_SET);
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, unseenErrors)) > 0) text.append(buffer, got);
    if (text.empty()) text = "The program could not start.";
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, program, text.c_str(), nullptr);
}
