// An off-screen framebuffer whose colour attachments are 2D textures, one per
// AttachmentSpec, with an optional renderbuffer. Drawn into after bind(),
// sampled later through bindAttachment(), re-specified in place by resize().
#pragma once

#include "gl/gl.h"

#include <vector>

// One colour attachment's texture: storage and sampling parameters.
struct AttachmentSpec {
    GLenum internalFormat;
    GLenum format;
    GLenum type;
    GLenum minFilter;
    GLenum magFilter;
    GLenum wrapS;
    GLenum wrapT;
};

class RenderTarget {
public:
    // Needs a current GL context. Attachment i is GL_COLOR_ATTACHMENT0 + i and
    // draw buffer i. A renderbuffer is made when either renderbuffer argument
    // is non-zero (give both or neither). An incomplete framebuffer is
    // reported on standard output unless `reportIncomplete` is false (its
    // owner says it its own way, from status()); the target is made all the
    // same. Leaves framebuffer 0 bound for drawing and no texture bound on the
    // active unit.
    RenderTarget(int width, int height, const std::vector<AttachmentSpec>& specs, GLenum renderbufferFormat = 0,
                 GLenum renderbufferAttachment = 0, bool reportIncomplete = true);
    ~RenderTarget();

    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;
    RenderTarget(RenderTarget&& other) noexcept;
    RenderTarget& operator=(RenderTarget&& other) noexcept;

    // Makes this target the framebuffer for drawing. Callers bind 0 themselves
    // when done.
    void bind() const;

    // Binds attachment `index` on `textureUnit` (GL_TEXTURE0 + n), leaves that
    // unit active, and sets the current program's sampler at `samplerLocation`
    // to n. An index past the attachments does nothing at all.
    void bindAttachment(GLuint index, GLenum textureUnit, GLint samplerLocation) const;

    // New storage of the given size for every attachment and the renderbuffer;
    // names, parameters, attachments and draw buffers stay. Content is
    // undefined afterwards; the framebuffer binding is left alone.
    void resize(int width, int height);

    // Clears every colour attachment to zero, then binds framebuffer 0 for
    // drawing. Gives freshly made or resized storage a defined content.
    void clear() const;

    GLuint framebuffer() const { return framebuffer_; }
    // The framebuffer's completeness when it was made.
    GLenum status() const { return status_; }
    const std::vector<GLuint>& textures() const { return textures_; }
    const std::vector<AttachmentSpec>& attachments() const { return attachments_; }
    GLuint renderbuffer() const { return renderbuffer_; }
    GLenum renderbufferFormat() const { return renderbufferFormat_; }
    // The size of the storage as last specified.
    int width() const { return width_; }
    int height() const { return height_; }

private:
    void release();

    GLuint framebuffer_ = 0;
    std::vector<GLuint> textures_;
    std::vector<AttachmentSpec> attachments_;
    GLuint renderbuffer_ = 0;
    GLenum renderbufferFormat_ = 0;
    int width_ = 0;
    int height_ = 0;
    GLenum status_ = GL_FRAMEBUFFER_COMPLETE;
};

// The whole picture of attachment 0 of one target into another of the same
// size; leaves framebuffer 0 bound for reading, `to` for drawing.
void copyPicture(const RenderTarget& from, const RenderTarget& to);
