// A GL 4.1 core context behind a hidden window, for programs that render
// without showing anything: the capture, the contact sheet, the studio's check.
#pragma once

#include <SDL.h>

struct OffscreenContext {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

// With no display to talk to (neither DISPLAY nor WAYLAND_DISPLAY set) and no
// video driver chosen by the user, SDL's "offscreen" driver is the one that
// works: it renders through EGL without any server.
bool wantsOffscreenVideoDriver(const char* display, const char* waylandDisplay, const char* videoDriver);

// Starts SDL's video subsystem (choosing the driver as above), makes the
// window and context current and resolves the GL entry points. On failure
// prints why to standard error, releases what it made and gives false.
bool openOffscreenContext(OffscreenContext& out);
// Releases the context and window and quits SDL.
void closeOffscreenContext(OffscreenContext& context);
