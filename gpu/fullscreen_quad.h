// Two triangles covering all of clip space: the one piece of geometry every
// pass draws. Position is vertex attribute 0, three floats.
#pragma once

#include "gl/gl.h"
#include "gl/gl_name.h"

class FullscreenQuad {
public:
    // Needs a current GL context. Leaves no vertex array and no array buffer
    // bound. Moved, the names go along; a moved-from quad owns nothing.
    FullscreenQuad();

    // Draws with whatever program, framebuffer and viewport are current.
    void draw() const;

    GLuint vao() const { return vao_; }
    GLuint vbo() const { return vbo_; }

private:
    GlName vao_;
    GlName vbo_;
};
