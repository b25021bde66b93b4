// The debug GUI layer: set up and fed events. The player never draws it; the
// studio draws its overlay through it.
#pragma once

#include <SDL.h>

class DebugGui {
public:
    void init(SDL_Window* sdlWindow, SDL_GLContext glContext);
    void shutdown();

    // One frame of GUI: beginFrame(), the ImGui calls, then render() into the
    // framebuffer bound at the time. Only the studio calls them.
    void beginFrame();
    void render();

private:
    SDL_Window* window_ = nullptr;
};
