/*
 * Feeds hand-made SDL events through the real queue and checks what the window makes of them: its
 * size, the GL viewport and whether it keeps running. Each test pushes its events, calls
 * pollEvents() and then reads the state back. The poll's return value tells only whether the size
 * changed, not whether a close was asked for. The window, queue and context are shared with other
 * tests, so the fixture empties the queue and resets the viewport around each case. A last test
 * checks the GUI layer's style and its shutdown.
 */
#include "platform/window.h"
#include "gl_fixture.h"
#include "platform/debug_gui.h"

#include <SDL.h>
#include <imgui.h>

#include <cstring>

namespace {

// A Window that was never created polls the shared test context's queue; the
// GUI layer is set up on the test window since every event reaches it.
class WindowEvents : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        debugGui.init(glTestWindow(), SDL_GL_GetCurrentContext());
        // Pumping first moves waiting system events into the queue, so that the flush drops them
        // too. Otherwise they could turn up in a test's first poll and change its result.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        // A known starting size, which lets a test see that the viewport was left alone.
        glViewport(0, 0, 64, 64);
    }
    void TearDown() override {
        debugGui.shutdown();
        glViewport(0, 0, 64, 64);
        GlTest::TearDown();
    }

    static void pushWindowEvent(Uint8 windowEvent, int data1, int data2) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(glTestWindow());
        event.window.event = windowEvent;
        event.window.data1 = data1;
        event.window.data2 = data2;
        // SDL_PushEvent gives 1 when the event was queued, 0 when a filter dropped it and a
        // negative value on error.
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    static void pushKey(Uint32 type, SDL_Keycode key) {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = SDL_GetWindowID(glTestWindow());
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    static void viewport(GLint out[4]) { glGetIntegerv(GL_VIEWPORT, out); }

    DebugGui debugGui;
    Window window;
};

// 800x600 comes first and 640x360 second; width, height and viewport must all end at the second,
// whichever of the two event types carried it.
TEST_F(WindowEvents, SeveralSizeChangesInOnePollTheLastWins) {
    pushWindowEvent(SDL_WINDOWEVENT_RESIZED, 800, 600);
    pushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 360);
    EXPECT_TRUE(window.pollEvents());
    EXPECT_EQ(window.width(), 640);
    EXPECT_EQ(window.height(), 360);
    GLint v[4];
    viewport(v);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[1], 0);
    EXPECT_EQ(v[2], 640);
    EXPECT_EQ(v[3], 360);
    EXPECT_TRUE(window.isRunning());
}

// The moved event carries 10 and 20 in the same fields a resize uses, so reading them without
// testing the event type would show here. Width stays 0 because this window was never created.
TEST_F(WindowEvents, OtherWindowEventsAreNoSizeChange) {
    pushWindowEvent(SDL_WINDOWEVENT_MOVED, 10, 20);
    pushWindowEvent(SDL_WINDOWEVENT_EXPOSED, 0, 0);
    EXPECT_FALSE(window.pollEvents());
    EXPECT_EQ(window.width(), 0);
    GLint v[4];
    viewport(v);
    EXPECT_EQ(v[2], 64);
}

TEST_F(WindowEvents, EscapeRequestsTheClose) {
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    EXPECT_FALSE(window.pollEvents());
    EXPECT_FALSE(window.isRunning());
}

TEST_F(WindowEvents, KeyUpAndOtherKeysCloseNothing) {
    pushKey(SDL_KEYUP, SDLK_ESCAPE);
    pushKey(SDL_KEYDOWN, SDLK_SPACE);
    pushKey(SDL_KEYDOWN, SDLK_q);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.state = SDL_PRESSED;
    ASSERT_EQ(SDL_PushEvent(&click), 1);
    window.pollEvents();
    EXPECT_TRUE(window.isRunning());
}

TEST_F(WindowEvents, QuitRequestsTheCloseAndItStays) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    window.pollEvents();
    EXPECT_FALSE(window.isRunning());
    // The queue is empty by now, so this poll shows that the close is not undone by a later one.
    window.pollEvents();
    EXPECT_FALSE(window.isRunning());
}

TEST_F(WindowEvents, RequestCloseEndsTheRun) {
    EXPECT_TRUE(window.isRunning());
    window.requestClose();
    EXPECT_FALSE(window.isRunning());
}

class DebugGuiStyle : public GlTest {};

TEST_F(DebugGuiStyle, SquareCornersAndTheDarkColours) {
    DebugGui gui;
    gui.init(glTestWindow(), SDL_GL_GetCurrentContext());
    const ImGuiStyle& style = ImGui::GetStyle();
    EXPECT_EQ(style.WindowRounding, 0.0f);
    EXPECT_EQ(style.ChildRounding, 0.0f);
    EXPECT_EQ(style.FrameRounding, 0.0f);
    EXPECT_EQ(style.GrabRounding, 0.0f);
    EXPECT_EQ(style.PopupRounding, 0.0f);
    EXPECT_EQ(style.ScrollbarRounding, 0.0f);

    ImGuiStyle dark;  // the library's defaults with its dark scheme
    ImGui::StyleColorsDark(&dark);
    // Compares the whole colour table byte for byte, so a single changed entry fails.
    EXPECT_EQ(std::memcmp(style.Colors, dark.Colors, sizeof dark.Colors), 0);
    EXPECT_EQ(style.Alpha, dark.Alpha);
    EXPECT_EQ(style.WindowPadding.x, dark.WindowPadding.x);
    EXPECT_EQ(style.FramePadding.y, dark.FramePadding.y);
    EXPECT_EQ(style.TabRounding, dark.TabRounding);
    EXPECT_FALSE(ImGui::IsAnyItemActive());
    gui.shutdown();
    // Shutdown destroys the ImGui context, so `style`, which refers into it, must not be used from
    // here on.
    EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);
}

}  // namespace
