// quillmoth: opens the window, sets up the demo and runs it until the music
// ends or the viewer closes it.
#include "cli/reading.h"
#include "demo/demo.h"
#include "demo/production.h"
#include "platform/console.h"
#include "platform/debug_gui.h"
#include "platform/window.h"
#include "player/command_line.h"

#include <SDL.h>
#include <cstdio>

int main(int argc, char** argv) {
    // Only where the output goes (a Windows console); nothing of the display.
    attachConsoleOutput();
    if (asksForVersion(argc, argv)) {
        std::printf("%s\n", cli::versionLine("quillmoth").c_str());
        return 0;
    }
    // Line by line even into a pipe or a file, so that a log shows how far
    // start-up got.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    const CommandLine commandLine = readCommandLine(argc, argv);
    if (!commandLine.valid) {
        std::fputs(kUnexpectedArgumentMessage, stderr);
        showStartUpFailure("quillmoth");
        return 1;
    }

    // Before any window: a production that can't be read is refused as it is.
    ProductionReading reading = loadProduction();
    if (!reading.ok) {
        showStartUpFailure("quillmoth");
        return 1;
    }
    const Production& production = reading.production;

    Window window;
    if (!window.create(1920, 1080, production.name.c_str(), commandLine.displayIndex)) {
        showStartUpFailure("quillmoth");
        return -1;
    }
    SDL_SetWindowFullscreen(window.sdlWindow(), SDL_WINDOW_FULLSCREEN);
    SDL_ShowCursor(SDL_DISABLE);

    DebugGui debugGui;
    debugGui.init(window.sdlWindow(), window.glContext());

    Demo demo;
    const int setUpStatus = demo.setUp(window, debugGui, reading);
    // The pictures are on the GPU now; their pixels need not stay.
    reading.pictures = {};
    if (setUpStatus != 0) {
        showStartUpFailure("quillmoth");
        return setUpStatus;
    }

    while (window.isRunning()) {
        const bool sizeChanged = window.pollEvents();
        demo.frame(window, sizeChanged);
        window.swap();
    }

    demo.shutDown();
    debugGui.shutdown();
    return 0;
}
