/*
 * Uploads six vertices once and records their layout in a vertex array, so that each draw only has
 * to bind that array. Both names are held by GlName members, which delete them with the quad.
 */
#include "gpu/fullscreen_quad.h"

namespace {

// Counter-clockwise in clip space, both triangles.
const GLfloat kVertices[18] = {
    -1.0f, -1.0f, 0.0f, 1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, -1.0f, 1.0f, 0.0f, -1.0f, -1.0f, 0.0f,
};

}  // namespace

FullscreenQuad::FullscreenQuad() {
    GLuint vao = 0;
    GLuint vbo = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    vao_ = GlName(vao, [](GLuint name) { glDeleteVertexArrays(1, &name); });
    vbo_ = GlName(vbo, [](GLuint name) { glDeleteBuffers(1, &name); });
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kVertices), kVertices, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // Stride 0 means tightly packed, so vertex 2 starts at byte 24. The call records the buffer
    // bound at this moment, hence the bind above.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    // The vertex array keeps the attribute's buffer.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void FullscreenQuad::draw() const {
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
}
