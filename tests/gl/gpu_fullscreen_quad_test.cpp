/*
 * Checks the quad that full-screen passes draw: its buffer layout, the bindings it leaves behind,
 * its pixel coverage and who owns its GL names. Tests inspect state through GL queries, and the
 * coverage test draws into an offscreen target and reads the pixels back. Programs are deleted and
 * changed bindings restored within the test, because the context is shared.
 */
#include "gl_fixture.h"
#include "gpu_test_program.h"

#include "gpu/fullscreen_quad.h"
#include "gpu/render_target.h"

#include <cmath>
#include <utility>

using gputest::integer;

namespace {

class FullscreenQuadTest : public GlTest {};

const std::vector<AttachmentSpec> kOneRgba8 = {
    {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE}};

TEST_F(FullscreenQuadTest, LeavesNoVertexArrayOrArrayBufferBound) {
    FullscreenQuad quad;
    EXPECT_NE(quad.vao(), 0u);
    EXPECT_NE(quad.vbo(), 0u);
    EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING), 0);
    EXPECT_EQ(integer(GL_ARRAY_BUFFER_BINDING), 0);

    GLuint program = gputest::buildProgram(1);
    glUseProgram(program);
    quad.draw();
    EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING), 0);
    glUseProgram(0);
    glDeleteProgram(program);
}

TEST_F(FullscreenQuadTest, AttributeZeroReadsSixPositionsFromItsBuffer) {
    FullscreenQuad quad;
    // Attribute state belongs to the vertex array, so the quad's must be bound for these queries.
    glBindVertexArray(quad.vao());
    GLint enabled = 0, size = 0, type = 0, buffer = 0;
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
    glBindVertexArray(0);
    EXPECT_EQ(enabled, GL_TRUE);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(type, GL_FLOAT);
    EXPECT_EQ(static_cast<GLuint>(buffer), quad.vbo());

    GLint bytes = 0;
    glBindBuffer(GL_ARRAY_BUFFER, quad.vbo());
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Two triangles need six vertices: 6 * 3 floats * 4 bytes = 72.
    EXPECT_EQ(bytes, 72);
}

TEST_F(FullscreenQuadTest, DrawCoversEveryPixelOfTheTarget) {
    // Odd, non-square size so a half-covered edge or diagonal would show.
    const int width = 37, height = 23;
    RenderTarget target(width, height, kOneRgba8);
    target.clear();
    FullscreenQuad quad;
    GLuint program = gputest::buildProgram(1);

    // The viewport is context state, not part of the target, so it is set to 37 x 23 here and put
    // back to the window's 64 x 64 afterwards.
    glViewport(0, 0, width, height);
    glUseProgram(program);
    target.bind();
    quad.draw();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glUseProgram(0);
    glViewport(0, 0, 64, 64);

    const std::vector<float> pixels = gputest::readAttachment(target.framebuffer(), 0, width, height);
    const std::vector<float> expected = gputest::outputColour(0);
    int uncovered = 0;
    // Four floats make one pixel; the break counts a pixel once however many channels differ.
    for (size_t p = 0; p < pixels.size(); p += 4) {
        for (size_t c = 0; c < 4; ++c) {
            // One step of an 8-bit channel is 1/255, so rounding in storage is tolerated.
            if (std::abs(pixels[p + c] - expected[c]) > 1.0f / 255.0f) {
                ++uncovered;
                break;
            }
        }
    }
    EXPECT_EQ(uncovered, 0);
    glDeleteProgram(program);
}

TEST_F(FullscreenQuadTest, MovedFromQuadOwnsNothingAndTheNewOwnerFreesTheNames) {
    GLuint vao = 0, vbo = 0;
    {
        FullscreenQuad first;
        vao = first.vao();
        vbo = first.vbo();
        FullscreenQuad second(std::move(first));
        EXPECT_EQ(first.vao(), 0u);
        EXPECT_EQ(first.vbo(), 0u);
        EXPECT_EQ(second.vao(), vao);
        EXPECT_EQ(second.vbo(), vbo);

        FullscreenQuad third;
        third = std::move(second);
        EXPECT_EQ(second.vao(), 0u);
        EXPECT_EQ(third.vao(), vao);
        // The name must survive both moves; leaving the block then destroys its last owner, and GL
        // no longer knows it.
        EXPECT_TRUE(glIsVertexArray(vao));
    }
    EXPECT_FALSE(glIsVertexArray(vao));
    EXPECT_FALSE(glIsBuffer(vbo));
}

}  // namespace
