// The demo: its objects, set up once, and the per-frame pass graph.
#pragma once

class DebugGui;
class Window;

class Demo {
public:
    // Builds everything and starts the music; gives 0, or the exit status of
    // a start-up failure (after printing why).
    int setUp(Window& window, DebugGui& debugGui);
    void frame(Window& window, bool sizeChanged);
    void shutDown();
};
