/*
 * Checks offscreen framebuffers made from a list of attachment specs: textures and draw buffers,
 * an optional renderbuffer, clearing, resizing, sampler binding, incomplete setups and ownership.
 * expectTarget() does the shared comparison, reading the real state back from GL through
 * textureState() instead of relying on the object's accessors alone. Drawing tests run a test
 * program through FullscreenQuad and read single attachments back. Since the tests share one
 * context, they restore the units, program and viewport they change.
 */
#include "gl_fixture.h"
#include "gpu_test_program.h"

#include "gpu/fullscreen_quad.h"
#include "gpu/render_target.h"

#include <cstdio>
#include <string>
#include <utility>

using gputest::integer;

namespace {

class RenderTargetTest : public GlTest {};

const AttachmentSpec kSceneEntry = {GL_RGBA16F,         GL_RGBA,           GL_FLOAT, GL_LINEAR, GL_LINEAR,
                                    GL_CLAMP_TO_BORDER, GL_CLAMP_TO_BORDER};
const AttachmentSpec kFeedbackEntry = {GL_RGBA32F, GL_RGBA,          GL_FLOAT,        GL_LINEAR,
                                       GL_LINEAR,  GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
const std::vector<AttachmentSpec> kSceneList = {kSceneEntry};
// Index 0 is RGBA16F and indices 1 to 4 are RGBA32F, so this one target mixes two formats over
// five attachments.
const std::vector<AttachmentSpec> kCompositeList = {kSceneEntry, kFeedbackEntry, kFeedbackEntry, kFeedbackEntry,
                                                    kFeedbackEntry};
// Mixed filters and wraps so a parameter swapped with another would show.
const std::vector<AttachmentSpec> kMixedList = {
    {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, GL_NEAREST, GL_LINEAR, GL_REPEAT, GL_MIRRORED_REPEAT},
    {GL_R32F, GL_RED, GL_FLOAT, GL_LINEAR, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_BORDER}};

struct TextureState {
    GLint internalFormat, width, height, minFilter, magFilter, wrapS, wrapT;
};

// Reads level 0 and the sampling parameters by binding the texture to the active unit. It ends
// with texture 0 bound there, so whatever the caller had bound on that unit is lost.
TextureState textureState(GLuint texture) {
    TextureState s{};
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &s.internalFormat);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &s.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &s.height);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &s.minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &s.magFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &s.wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &s.wrapT);
    glBindTexture(GL_TEXTURE_2D, 0);
    return s;
}

// Every texture has its spec's format and parameters at the given size, is
// attached at its index, and draw buffer i is attachment i.
void expectTarget(const RenderTarget& target, const std::vector<AttachmentSpec>& specs, int width, int height) {
    // The sizes must match before the loop indexes by spec. A failure here returns from this
    // helper only, and the calling test goes on.
    ASSERT_EQ(target.textures().size(), specs.size());
    ASSERT_EQ(target.attachments().size(), specs.size());
    // The attachment and draw buffer queries below read the framebuffer bound for drawing, so the
    // target stays bound for the whole loop.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.framebuffer());
    for (size_t i = 0; i < specs.size(); ++i) {
        SCOPED_TRACE("attachment " + std::to_string(i));
        const AttachmentSpec& spec = specs[i];
        const TextureState s = textureState(target.textures()[i]);
        EXPECT_EQ(s.internalFormat, static_cast<GLint>(spec.internalFormat));
        EXPECT_EQ(s.width, width);
        EXPECT_EQ(s.height, height);
        EXPECT_EQ(s.minFilter, static_cast<GLint>(spec.minFilter));
        EXPECT_EQ(s.magFilter, static_cast<GLint>(spec.magFilter));
        EXPECT_EQ(s.wrapS, static_cast<GLint>(spec.wrapS));
        EXPECT_EQ(s.wrapT, static_cast<GLint>(spec.wrapT));
        EXPECT_EQ(target.attachments()[i].internalFormat, spec.internalFormat);

        // The attachment enums are consecutive: index 2 gives GL_COLOR_ATTACHMENT2, which draw
        // buffer 2 must name as well.
        const GLenum attachment = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
        GLint name = 0;
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                              &name);
        EXPECT_EQ(static_cast<GLuint>(name), target.textures()[i]);
        EXPECT_EQ(integer(GL_DRAW_BUFFER0 + static_cast<GLenum>(i)), static_cast<GLint>(attachment));
    }
    // The buffer after the last one must be off. The guard is needed because GL_DRAW_BUFFER0 + i
    // is a valid query only below the limit; past it the error would fail the test in
    // GlTest::TearDown(). Five specs check draw buffer 5.
    if (specs.size() < static_cast<size_t>(integer(GL_MAX_DRAW_BUFFERS))) {
        EXPECT_EQ(integer(GL_DRAW_BUFFER0 + static_cast<GLenum>(specs.size())), GL_NONE);
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
}

TEST_F(RenderTargetTest, SceneAndCompositeListsGiveTheirTexturesAndDrawBuffers) {
    struct Case {
        const char* name;
        const std::vector<AttachmentSpec>* specs;
    };
    for (const Case& c : {Case{"scene", &kSceneList}, Case{"composite", &kCompositeList}, Case{"mixed", &kMixedList}}) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        RenderTarget target(48, 27, *c.specs);
        std::fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "complete targets print nothing";
        EXPECT_NE(target.framebuffer(), 0u);
        EXPECT_EQ(target.renderbuffer(), 0u);
        expectTarget(target, *c.specs, 48, 27);
    }
}

TEST_F(RenderTargetTest, ConstructionLeavesFramebufferZeroAndNoTextureBound) {
    // Unit 3 instead of the default shows whether construction switches units. The texture binding
    // query also reads just the active unit.
    glActiveTexture(GL_TEXTURE3);
    RenderTarget target(16, 16, kCompositeList);
    EXPECT_EQ(integer(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE3);
    glActiveTexture(GL_TEXTURE0);
}

TEST_F(RenderTargetTest, EachFragmentOutputLandsInItsAttachment) {
    const int width = 8, height = 6;
    RenderTarget target(width, height, kCompositeList);
    FullscreenQuad quad;
    GLuint program = gputest::buildProgram(5);
    glViewport(0, 0, width, height);
    glUseProgram(program);
    target.bind();
    EXPECT_EQ(integer(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(target.framebuffer()));
    quad.draw();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glUseProgram(0);
    glViewport(0, 0, 64, 64);

    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE("attachment " + std::to_string(k));
        const std::vector<float> pixels = gputest::readAttachment(target.framebuffer(), k, width, height);
        const std::vector<float> expected = gputest::outputColour(k);
        // Four floats for each of 8 x 6 pixels make 192, so the last pixel starts at 188. Checking
        // both ends shows that the draw reached opposite corners.
        for (size_t c = 0; c < 4; ++c) {
            EXPECT_FLOAT_EQ(pixels[c], expected[c]);                      // first pixel
            EXPECT_FLOAT_EQ(pixels[pixels.size() - 4 + c], expected[c]);  // last pixel
        }
    }
    glDeleteProgram(program);
}

TEST_F(RenderTargetTest, ClearZeroesEveryAttachmentAndUnbinds) {
    const int width = 4, height = 4;
    RenderTarget target(width, height, kCompositeList);
    FullscreenQuad quad;
    GLuint program = gputest::buildProgram(5);
    glViewport(0, 0, width, height);
    glUseProgram(program);
    target.bind();
    // Fills the attachments first, so the zeros found later come from clear() and not from fresh
    // storage.
    quad.draw();
    glUseProgram(0);
    glViewport(0, 0, 64, 64);

    // The target is still bound from the draw, so the check for binding 0 proves that clear()
    // unbinds.
    target.clear();
    EXPECT_EQ(integer(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    for (int k = 0; k < 5; ++k) {
        const std::vector<float> pixels = gputest::readAttachment(target.framebuffer(), k, width, height);
        for (float v : pixels) ASSERT_EQ(v, 0.0f) << "attachment " << k;
    }
    glDeleteProgram(program);
}

TEST_F(RenderTargetTest, ResizeKeepsNamesParametersAttachmentsAndBinding) {
    RenderTarget target(32, 16, kMixedList);
    // A copy, not a reference, so the comparison after resizing is with the old names.
    const std::vector<GLuint> names = target.textures();
    const GLuint framebuffer = target.framebuffer();

    target.bind();  // resize must leave the framebuffer binding alone
    target.resize(50, 21);
    EXPECT_EQ(integer(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(framebuffer));
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);

    EXPECT_EQ(target.textures(), names);
    EXPECT_EQ(target.framebuffer(), framebuffer);
    // Sampling parameters live in the texture object, so new storage under the same name should
    // keep them; the full check confirms this at the new size.
    expectTarget(target, kMixedList, 50, 21);

    target.resize(7, 3);
    expectTarget(target, kMixedList, 7, 3);
    EXPECT_EQ(target.textures(), names);
}

TEST_F(RenderTargetTest, RenderbufferIsAttachedAndResized) {
    RenderTarget target(20, 10, kSceneList, GL_DEPTH_COMPONENT24, GL_DEPTH_ATTACHMENT);
    ASSERT_NE(target.renderbuffer(), 0u);
    EXPECT_EQ(target.renderbufferFormat(), static_cast<GLenum>(GL_DEPTH_COMPONENT24));

    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.framebuffer());
    GLint type = 0, name = 0;
    // Textures and renderbuffers are numbered separately, so an equal name proves nothing until
    // the type is known too.
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    EXPECT_EQ(type, GL_RENDERBUFFER);
    EXPECT_EQ(static_cast<GLuint>(name), target.renderbuffer());

    target.resize(30, 15);
    GLint width = 0, height = 0, format = 0;
    // Size and format are read from GL, which shows that the storage was allocated again in the
    // same format at 30 x 15.
    glBindRenderbuffer(GL_RENDERBUFFER, target.renderbuffer());
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &format);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    EXPECT_EQ(width, 30);
    EXPECT_EQ(height, 15);
    EXPECT_EQ(format, GL_DEPTH_COMPONENT24);
}

TEST_F(RenderTargetTest, BindAttachmentBindsTextureAndPointsSampler) {
    RenderTarget target(8, 8, kCompositeList);
    GLuint program = gputest::buildProgram(1);
    glUseProgram(program);
    const GLint location = glGetUniformLocation(program, "uSampler");
    ASSERT_NE(location, -1);

    // The call takes the unit as an enum but a sampler holds its index: GL_TEXTURE4 - GL_TEXTURE0
    // = 4.
    target.bindAttachment(2, GL_TEXTURE4, location);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE4);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(target.textures()[2]));
    GLint unit = -1;
    glGetUniformiv(program, location, &unit);
    EXPECT_EQ(unit, 4);

    // Location -1: the texture is still bound, no uniform changes.
    target.bindAttachment(0, GL_TEXTURE1, -1);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE1);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(target.textures()[0]));
    glGetUniformiv(program, location, &unit);
    EXPECT_EQ(unit, 4);

    // GlTest::SetUp() resets the active unit but no texture bindings, so units 1 and 4 are both
    // emptied here for later tests.
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(0);
    glDeleteProgram(program);
}

TEST_F(RenderTargetTest, BindAttachmentPastTheEndChangesNothing) {
    RenderTarget target(8, 8, kCompositeList);
    GLuint program = gputest::buildProgram(1);
    glUseProgram(program);
    const GLint location = glGetUniformLocation(program, "uSampler");
    ASSERT_NE(location, -1);
    // 7 differs from the unit 2 requested below, so a write of that unit to the sampler would
    // show.
    glUniform1i(location, 7);
    glActiveTexture(GL_TEXTURE3);

    // Five attachments end at index 4: 5 is the first index past them, and the largest GLuint
    // would wrap to 0 if a bounds check added one to it.
    for (GLuint index : {5u, 6u, 0xFFFFFFFFu}) {
        target.bindAttachment(index, GL_TEXTURE2, location);
        EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE3) << index;
        EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0) << index;
        GLint unit = -1;
        glGetUniformiv(program, location, &unit);
        EXPECT_EQ(unit, 7) << index;
    }
    // A texture bound on unit 2 would be invisible from unit 3, so that unit is checked itself.
    glActiveTexture(GL_TEXTURE2);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0);
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(0);
    glDeleteProgram(program);
}

TEST_F(RenderTargetTest, IncompleteTargetPrintsStatusAndIsStillMade) {
    struct Case {
        const char* name;
        std::vector<AttachmentSpec> specs;
    };
    // A depth format cannot be rendered to as colour, and an empty list attaches nothing, so
    // neither framebuffer can be complete.
    const Case cases[] = {
        {"depth format as colour",
         {{GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_FLOAT, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE,
           GL_CLAMP_TO_EDGE}}},
        {"no attachments", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        RenderTarget target(16, 16, c.specs);
        std::fflush(stdout);
        const std::string out = testing::internal::GetCapturedStdout();

        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.framebuffer());
        // The expected text is built from the status GL reports here, so the test does not fix
        // which incomplete code a driver picks.
        const GLenum status = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        ASSERT_NE(status, static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        EXPECT_EQ(out, "[framebuffer] Init failed\n[framebuffer] Status: " + std::to_string(status) + "\n");

        EXPECT_NE(target.framebuffer(), 0u);
        EXPECT_EQ(target.textures().size(), c.specs.size());
        EXPECT_EQ(integer(GL_DRAW_FRAMEBUFFER_BINDING), 0);
        target.resize(8, 8);  // still usable like any other
    }
}

TEST_F(RenderTargetTest, DestructionDeletesItsObjectsAndMovedFromOwnsNothing) {
    GLuint framebuffer = 0;
    std::vector<GLuint> textures;
    {
        RenderTarget first(8, 8, kCompositeList, GL_DEPTH_COMPONENT24, GL_DEPTH_ATTACHMENT);
        framebuffer = first.framebuffer();
        textures = first.textures();
        // Moving must empty the source completely, or two destructors would delete the same names.
        RenderTarget second(std::move(first));
        EXPECT_EQ(first.framebuffer(), 0u);
        EXPECT_TRUE(first.textures().empty());
        EXPECT_TRUE(first.attachments().empty());
        EXPECT_EQ(first.renderbuffer(), 0u);
        first.bindAttachment(0, GL_TEXTURE1, -1);  // empty: does nothing
        EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0);

        RenderTarget third(4, 4, kSceneList);
        // Move assignment must free the framebuffer that the destination already had, which is why
        // its name is kept aside.
        const GLuint replaced = third.framebuffer();
        third = std::move(second);
        EXPECT_FALSE(glIsFramebuffer(replaced));
        EXPECT_EQ(third.framebuffer(), framebuffer);
        EXPECT_EQ(third.textures(), textures);
        // glIsFramebuffer() is true only for a live name that has been bound, so the object
        // survived both moves.
        EXPECT_TRUE(glIsFramebuffer(framebuffer));
    }
    // Leaving the block destroyed third, the last owner, so its framebuffer and five textures must
    // be gone.
    EXPECT_FALSE(glIsFramebuffer(framebuffer));
    for (GLuint t : textures) EXPECT_FALSE(glIsTexture(t));
}

}  // namespace
