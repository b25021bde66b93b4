#include "app/demo.h"

#include "app/window.h"
#include "gl/gl.h"

int Demo::setUp(Window&, DebugGui&) { return 0; }

void Demo::frame(Window&, bool) { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }

void Demo::shutDown() {}
