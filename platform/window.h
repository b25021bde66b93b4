// The one SDL window, its GL 4.1 core context, its events and its size.
#pragma once

#include <SDL.h>

class Window {
public:
    // Starts SDL (video and audio), opens the window centred on the display,
    // makes the context current with vertical sync and resolves the GL entry
    // points. On failure prints why, releases what it made and gives false.
    bool create(int width, int height, const char* title, int displayIndex);

    // Drains the event queue; gives true when the window changed size.
    bool pollEvents();
    // Handles one event as pollEvents does; gives true for a size change.
    bool handleEvent(const SDL_Event& event);

    void swap();
    bool isRunning() const { return !closeRequested_; }
    void requestClose() { closeRequested_ = true; }
    int width() const { return width_; }
    int height() const { return height_; }
    SDL_Window* sdlWindow() const { return sdlWindow_; }
    SDL_GLContext glContext() const { return glContext_; }

private:
    bool fail(const char* format);

    SDL_Window* sdlWindow_ = nullptr;
    SDL_GLContext glContext_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    bool closeRequested_ = false;
};
