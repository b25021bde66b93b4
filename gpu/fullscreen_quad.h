// Two triangles covering all of clip space: the one piece of geometry every
// pass draws. Position is vertex attribute 0, three floats.
#pragma once

#include "gl/gl.h"

class FullscreenQuad {
public:
    // Needs a current GL context. Leaves no vertex array and no array buffer bound.
    FullscreenQuad();
    ~FullscreenQuad();

    FullscreenQuad(const FullscreenQuad&) = delete;
    FullscreenQuad& operator=(const FullscreenQuad&) = delete;
    FullscreenQuad(FullscreenQuad&& other) noexcept;
    FullscreenQuad& operator=(FullscreenQuad&& other) noexcept;

    // Draws with whatever program, framebuffer and viewport are current.
    void draw() const;

    GLuint vao() const { return vao_; }
    GLuint vbo() const { return vbo_; }

private:
    void release();

    GLuint vao_ = 0;
    GLuint vbo_ = 0;
};
