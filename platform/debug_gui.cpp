/*
 * Runs Dear ImGui on its SDL and OpenGL 3 backends. init() comes first and needs a live window and
 * GL context; each frame then goes through beginFrame() and render(), and shutdown() ends it.
 */
#include "platform/debug_gui.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

void DebugGui::init(SDL_Window* sdlWindow, SDL_GLContext glContext) {
    window_ = sdlWindow;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui_ImplSDL2_InitForOpenGL(window_, glContext);
    ImGui_ImplOpenGL3_Init("#version 410");
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    // Square corners everywhere.
    style.WindowRounding = 0.0f;
    style.ChildRounding = 0.0f;
    style.FrameRounding = 0.0f;
    style.GrabRounding = 0.0f;
    style.PopupRounding = 0.0f;
    style.ScrollbarRounding = 0.0f;
}

void DebugGui::shutdown() {
    // The backends go first, while the ImGui context they belong to still exists.
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

void DebugGui::beginFrame() {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
}

void DebugGui::render() {
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}
