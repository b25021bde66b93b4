/*
 * Brings up SDL, the window and its GL context in order, and routes every later failure in
 * create() through fail(), which takes it all down again. Events then flow from pollEvents()
 * through handleEvent(), which updates the size and the close flag before passing them to ImGui.
 * The ImGui context must therefore exist before events are handled.
 */
#include "platform/window.h"

#include "gl/gl.h"
#include "gl/gl_loader.h"

#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <cstdio>

bool Window::create(int width, int height, const char* title, int displayIndex) {
    width_ = width;
    height_ = height;
    if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO) < 0) {
        std::fprintf(stderr, "SDL init failed: %s\n", SDL_GetError());
        return false;
    }
    // GL attributes apply to windows created after they are set.
    requestGlContextAttributes();

    const int position = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(displayIndex));
    sdlWindow_ = SDL_CreateWindow(title, position, position, width, height,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!sdlWindow_) return fail("Window create failed: %s\n");

    glContext_ = SDL_GL_CreateContext(sdlWindow_);
    if (!glContext_) return fail("GL context create failed: %s\n");

    // Vertical sync is a condition of starting: a driver that refuses it ends create().
    if (SDL_GL_SetSwapInterval(1) != 0) return fail("Vsync setup failed: %s\n");

    loadGlEntryPoints();
    // A missing entry point would be called through a null pointer later.
    if (reportMissingGlEntryPoints() > 0) return fail(nullptr);

    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        std::fprintf(stderr, "Error initializing GL!\n");
        std::fprintf(stderr, "Code: %d\n", static_cast<int>(error));
        return fail(nullptr);
    }
    return true;
}

// A null `format` means the caller has nothing to add from SDL. The message is printed before the
// clean-up, which could change SDL's error text.
bool Window::fail(const char* format) {
    if (format) std::fprintf(stderr, format, SDL_GetError());
    if (glContext_) SDL_GL_DeleteContext(glContext_);
    if (sdlWindow_) SDL_DestroyWindow(sdlWindow_);
    glContext_ = nullptr;
    sdlWindow_ = nullptr;
    SDL_Quit();
    return false;
}

bool Window::handleEvent(const SDL_Event& event) {
    bool sizeChanged = false;
    switch (event.type) {
    case SDL_QUIT: closeRequested_ = true; break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_RESIZED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            width_ = event.window.data1;
            height_ = event.window.data2;
            glViewport(0, 0, width_, height_);
            sizeChanged = true;
        }
        break;
    case SDL_KEYDOWN:
        // Escape is left to a GUI item in use, such as a text field being edited, and closes the
        // window otherwise.
        if (!ImGui::IsAnyItemActive() && event.key.state == SDL_PRESSED && event.key.keysym.sym == SDLK_ESCAPE) {
            closeRequested_ = true;
        }
        break;
    default: break;
    }
    ImGui_ImplSDL2_ProcessEvent(&event);
    return sizeChanged;
}

bool Window::pollEvents() {
    bool sizeChanged = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // Only ever set to true, so a later event in the same drain can't hide a size change.
        if (handleEvent(event)) sizeChanged = true;
    }
    return sizeChanged;
}

void Window::swap() { SDL_GL_SwapWindow(sdlWindow_); }
