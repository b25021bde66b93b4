// quillmoth_studio: the production in a window while it is being made. Music
// and picture play together under a transport (pause, bar jumps, a loop);
// shaders and tracks reload when saved; an overlay shows where the music is
// and what the frame costs. Run from a production's root, whose
// res/production.conf (read first) gives the music, tempo, scenes and name.
// With --check it only builds every program, without a window, for a
// production's CI; with --new it makes a new production from a song.
#include "cli/reading.h"
#include "demo/demo.h"
#include "demo/production.h"
#include "platform/console.h"
#include "platform/debug_gui.h"
#include "platform/window.h"
#include "studio/new_production_files.h"
#include "studio/studio.h"
#include "studio/studio_options.h"

#include <SDL.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    attachConsoleOutput();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    const StudioOptions options = readStudioOptions(argc, argv);
    int answeredStatus = 0;
    if (cli::answered("quillmoth_studio", options, answeredStatus)) {
        if (answeredStatus != 0) showStartUpFailure("quillmoth_studio");
        return answeredStatus;
    }
    if (options.makeNew) {
        // The shipped files come from where the programs find res/, or from
        // beside the program.
        char* base = SDL_GetBasePath();
        const std::string programFolder = base ? base : "";
        SDL_free(base);
        return makeNewProduction(options, programFolder, programFolder + "quillmoth_studio");
    }
    // Before any window, --check too: a production that can't be read is
    // refused as it is.
    ProductionReading reading = loadProduction();
    if (!reading.ok) {
        showStartUpFailure("quillmoth_studio");
        return 1;
    }
    const Production& production = reading.production;
    // Mesa skips compiling a source its disk cache has seen, and with it
    // the warnings; the studio is there to show them. Before any context.
    SDL_setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    if (options.check) return runCheck(reading, options.strict);

    const std::string title = production.name + " studio";
    Window window;
    if (!window.create(options.width, options.height, title.c_str(), 0)) {
        showStartUpFailure("quillmoth_studio");
        return 1;
    }
    DebugGui gui;
    gui.init(window.sdlWindow(), window.glContext());
    int status = 0;
    {
        Demo demo;
        const bool built = demo.build(window.width(), window.height(), studioBuild(reading));
        // The pictures are on the GPU now; a saved one is read from its file.
        reading.pictures = {};
        if (!built) {
            status = 1;
        } else {
            Studio studio(options, production, window, gui, demo);
            if (studio.start()) {
                studio.run();
            } else {
                status = 1;
            }
        }
    }
    gui.shutdown();
    if (status != 0) showStartUpFailure("quillmoth_studio");
    SDL_Quit();
    return status;
}
