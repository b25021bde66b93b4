// The player's frame cost: its window, demo and frame loop on the fixture
// production of the tests, timed over a fixed number of frames after a
// warm-up. Built for Linux and for Windows; scripts/windows-frame-bench.sh runs
// both on one machine (the Windows one under wine) and gives the ratio.
//   quillmoth_frame_bench [FRAMES=120] [WIDTHxHEIGHT=960x540] [production]
// With `production`, the fixture has a res/production.conf that spells out
// its 30 scenes and tempo, so the two runs draw the same frames and differ
// only by the file.
#include "cli/parser.h"
#include "cli/values.h"
#include "demo/demo.h"
#include "demo/production.h"
#include "platform/debug_gui.h"
#include "platform/window.h"
#include "support/fixture_res.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    int frames = 120;
    int width = 960;
    int height = 540;
    bool withProductionFile = false;
    CLI::App app("The player's frame cost on the fixture production, in milliseconds a frame.\n",
                 "quillmoth_frame_bench");
    cli::setUp(app);
    cli::addValue(app, "frames", "FRAMES", "frames timed (120)", "a whole number from 1",
                  [&frames](const std::string& text) {
                      long long value = 0;
                      if (!cli::readWholeNumber(text, 1, 1000000, value)) return false;
                      frames = static_cast<int>(value);
                      return true;
                  });
    cli::addValue(app, "size", "WIDTHxHEIGHT", "the window's size (960x540)", cli::sizeWants(),
                  [&width, &height](const std::string& text) { return cli::readSize(text, width, height); });
    cli::addValue(app, "production", "production", "with a res/production.conf spelling out the scenes",
                  "the word production", [&withProductionFile](const std::string& text) {
                      withProductionFile = text == "production";
                      return withProductionFile;
                  });
    cli::Reading reading;
    cli::read(app, argc, argv, reading);
    int answered = 0;
    if (cli::answered("quillmoth_frame_bench", reading, answered)) return answered;
    TempDir dir;
    // Longer than any run of the bench: the music never ends it.
    writeFixtureRes(dir.path(), 120.0);
    if (withProductionFile) {
        std::string text = "name quillmoth frame bench\nmusic res/vexel_aineet.wav\ntempo 145\nrows-per-beat 8\n";
        for (int i = 0; i < static_cast<int>(shippedScenes().size()); ++i) {
            text += "scene " + shippedScenes()[static_cast<size_t>(i)].name + " " +
                    sceneFragmentFile(i).substr(std::string("res/shader/").size()) + "\n";
        }
        writeFile(dir.path() + "/res/production.conf", text);
    }
    WorkingDirectory inFixture(dir.path());
    if (!dir.ok() || !inFixture.ok()) {
        std::fprintf(stderr, "no fixture folder\n");
        return 1;
    }

    Window window;
    if (!window.create(width, height, "quillmoth frame bench", 0)) return 1;
    DebugGui gui;
    gui.init(window.sdlWindow(), window.glContext());
    int status = 0;
    {
        Demo demo;
        const ProductionReading reading = loadProduction();
        status = reading.ok ? demo.setUp(window, gui, reading) : 1;
        if (status == 0) {
            const int warmUp = 10;
            auto start = std::chrono::steady_clock::now();
            for (int frame = 0; frame < warmUp + frames; ++frame) {
                if (frame == warmUp) start = std::chrono::steady_clock::now();
                const bool sizeChanged = window.pollEvents();
                demo.frame(window, sizeChanged);
                window.swap();
            }
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::printf("frame_ms %.3f (%d frames, %dx%d window)\n", 1000.0 * seconds / frames, frames, width, height);
            demo.shutDown();
        }
    }
    gui.shutdown();
    return status;
}
