// The debug GUI layer: set up and fed events, never drawn.
#pragma once

#include <SDL.h>

class DebugGui {
public:
    void init(SDL_Window* sdlWindow, SDL_GLContext glContext);
    void shutdown();

private:
    SDL_Window* window_ = nullptr;
};
