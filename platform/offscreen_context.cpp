/*
 * Opens a hidden 64 by 64 window with a GL context, step by step, undoing the earlier steps when a
 * later one fails. The environment decides beforehand whether SDL is pointed at its offscreen
 * driver.
 */
#include "platform/offscreen_context.h"

#include "gl/gl_loader.h"
#include "platform/headless.h"

#include <cstdio>
#include <cstdlib>

namespace {
// A variable set to an empty string counts as not set.
bool isEmpty(const char* text) { return text == nullptr || text[0] == '\0'; }
}  // namespace

bool wantsOffscreenVideoDriver(const char* display, const char* waylandDisplay, const char* videoDriver) {
    return isEmpty(display) && isEmpty(waylandDisplay) && isEmpty(videoDriver);
}

bool openOffscreenContext(OffscreenContext& out) {
    if (systemRunsWithoutDisplay() && wantsOffscreenVideoDriver(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                                                                std::getenv("SDL_VIDEODRIVER"))) {
        // SDL reads this hint when video starts, so it must come before SDL_InitSubSystem.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL init failed: %s\n", SDL_GetError());
        return false;
    }
    requestGlContextAttributes();
    out.window = SDL_CreateWindow("quillmoth", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (out.window) out.context = SDL_GL_CreateContext(out.window);
    // Also true when the window failed, as the context then stays null.
    if (!out.context) {
        std::fprintf(stderr, "No GL 4.1 core context: %s\n", SDL_GetError());
        closeOffscreenContext(out);
        return false;
    }
    if (loadGlEntryPoints() != 0 || reportMissingGlEntryPoints() != 0) {
        std::fprintf(stderr, "GL entry points missing\n");
        closeOffscreenContext(out);
        return false;
    }
    return true;
}

void closeOffscreenContext(OffscreenContext& context) {
    if (context.context) SDL_GL_DeleteContext(context.context);
    if (context.window) SDL_DestroyWindow(context.window);
    // Cleared handles make a second close skip both deletions.
    context = OffscreenContext{};
    SDL_Quit();
}
