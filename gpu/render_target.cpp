/*
 * Owns a framebuffer, its colour textures and an optional renderbuffer, from creation through
 * moves and resizes to deletion. The textures and their specs are kept in two parallel vectors, so
 * that resize can give each texture new storage in its old format. Moves empty the source, and
 * release treats an emptied target as owning nothing, which keeps each GL name with one owner.
 * Making, resizing and destroying a target that owns names need the GL context current.
 */
#include "gpu/render_target.h"

#include <cstdio>
#include <utility>

RenderTarget::RenderTarget(int width, int height, const std::vector<AttachmentSpec>& specs, GLenum renderbufferFormat,
                           GLenum renderbufferAttachment, bool reportIncomplete)
    : width_(width), height_(height) {
    glGenFramebuffers(1, &framebuffer_);
    // The calls below that name GL_FRAMEBUFFER act on this draw binding, so it has to stay in
    // place until the status is read.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);

    const GLsizei count = static_cast<GLsizei>(specs.size());
    textures_.resize(specs.size());
    attachments_.reserve(specs.size());
    if (count > 0) glGenTextures(count, textures_.data());

    // A new framebuffer draws only to attachment 0, so the others must be listed. Three specs give
    // GL_COLOR_ATTACHMENT0, 1 and 2, in that order.
    std::vector<GLenum> drawBuffers;
    drawBuffers.reserve(specs.size());
    for (GLsizei i = 0; i < count; ++i) {
        const AttachmentSpec& spec = specs[static_cast<size_t>(i)];
        attachments_.push_back(spec);
        glBindTexture(GL_TEXTURE_2D, textures_[static_cast<size_t>(i)]);
        // The null pointer allocates storage without filling it; the texels are undefined until
        // something is drawn or clear() runs.
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(spec.internalFormat), width, height, 0, spec.format,
                     spec.type, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(spec.minFilter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(spec.magFilter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(spec.wrapS));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(spec.wrapT));
        glBindTexture(GL_TEXTURE_2D, 0);
        const GLenum attachment = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
        glFramebufferTexture(GL_FRAMEBUFFER, attachment, textures_[static_cast<size_t>(i)], 0);
        drawBuffers.push_back(attachment);
    }
    // Fragment output k lands in attachment k.
    glDrawBuffers(count, drawBuffers.data());

    if (renderbufferFormat != 0 || renderbufferAttachment != 0) {
        // Kept because resize has to specify the renderbuffer's storage again in the same format.
        renderbufferFormat_ = renderbufferFormat;
        glGenRenderbuffers(1, &renderbuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
        glRenderbufferStorage(GL_RENDERBUFFER, renderbufferFormat_, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, renderbufferAttachment, GL_RENDERBUFFER, renderbuffer_);
    }

    // Read before the unbind, as afterwards the query would describe framebuffer 0 instead.
    status_ = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    if (status_ != GL_FRAMEBUFFER_COMPLETE && reportIncomplete) {
        std::printf("[framebuffer] Init failed\n");
        std::printf("[framebuffer] Status: %u\n", static_cast<unsigned>(status_));
    }
}

RenderTarget::~RenderTarget() { release(); }

RenderTarget::RenderTarget(RenderTarget&& other) noexcept
    : framebuffer_(std::exchange(other.framebuffer_, 0u)),
      textures_(std::move(other.textures_)),
      attachments_(std::move(other.attachments_)),
      renderbuffer_(std::exchange(other.renderbuffer_, 0u)),
      renderbufferFormat_(std::exchange(other.renderbufferFormat_, 0u)),
      width_(other.width_),
      height_(other.height_),
      status_(other.status_) {
    other.textures_.clear();
    other.attachments_.clear();
}

RenderTarget& RenderTarget::operator=(RenderTarget&& other) noexcept {
    if (this != &other) {
        // The names held so far go first; overwriting them would leave their GL objects with no
        // owner to delete them.
        release();
        framebuffer_ = std::exchange(other.framebuffer_, 0u);
        textures_ = std::move(other.textures_);
        attachments_ = std::move(other.attachments_);
        renderbuffer_ = std::exchange(other.renderbuffer_, 0u);
        renderbufferFormat_ = std::exchange(other.renderbufferFormat_, 0u);
        width_ = other.width_;
        height_ = other.height_;
        status_ = other.status_;
        // A vector that was moved from isn't promised to be empty. Names left in it would be
        // deleted a second time by the other target's release().
        other.textures_.clear();
        other.attachments_.clear();
    }
    return *this;
}

void RenderTarget::bind() const { glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_); }

void RenderTarget::bindAttachment(GLuint index, GLenum textureUnit, GLint samplerLocation) const {
    // The index is unsigned, so a -1 passed in arrives as a huge value and is turned away here
    // too.
    if (index >= textures_.size()) return;
    glActiveTexture(textureUnit);
    glBindTexture(GL_TEXTURE_2D, textures_[index]);
    // A sampler takes the unit's number, not its enum: GL_TEXTURE3 gives 3. The uniform goes to
    // the program in use, so that program must be current already; GL ignores location -1.
    glUniform1i(samplerLocation, static_cast<GLint>(textureUnit - GL_TEXTURE0));
}

void RenderTarget::resize(int width, int height) {
    width_ = width;
    height_ = height;
    for (size_t i = 0; i < textures_.size(); ++i) {
        // Entry i of both vectors describes the same attachment, so their order must never drift
        // apart.
        const AttachmentSpec& spec = attachments_[i];
        glBindTexture(GL_TEXTURE_2D, textures_[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(spec.internalFormat), width, height, 0, spec.format,
                     spec.type, nullptr);
    }
    // Whatever 2D texture the caller had on the active unit is no longer bound after this.
    glBindTexture(GL_TEXTURE_2D, 0);
    if (renderbuffer_ != 0) {
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
        glRenderbufferStorage(GL_RENDERBUFFER, renderbufferFormat_, width, height);
    }
}

void RenderTarget::clear() const {
    // The colour is passed with each clear, so the context's own clear colour is neither used nor
    // changed. The scissor test and colour mask still apply.
    static const GLfloat kZero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    // Draw buffer i is attachment i, so buffer index i clears texture i.
    for (size_t i = 0; i < textures_.size(); ++i) {
        glClearBufferfv(GL_COLOR, static_cast<GLint>(i), kZero);
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
}

void copyPicture(const RenderTarget& from, const RenderTarget& to) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from.framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to.framebuffer());
    // The read side is attachment 0, a framebuffer's default read buffer, while the write goes to
    // every draw buffer of the destination. With equal sizes each pixel is copied as it is;
    // unequal sizes would be scaled with nearest sampling.
    glBlitFramebuffer(0, 0, from.width(), from.height(), 0, 0, to.width(), to.height(), GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

void RenderTarget::release() {
    // A moved-from target owns nothing and makes no GL call.
    if (framebuffer_ == 0 && textures_.empty() && renderbuffer_ == 0) return;
    if (!textures_.empty()) glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
    glDeleteFramebuffers(1, &framebuffer_);
    // GL ignores name 0 here, so a target made without a renderbuffer needs no test.
    glDeleteRenderbuffers(1, &renderbuffer_);
    framebuffer_ = 0;
    renderbuffer_ = 0;
    renderbufferFormat_ = 0;
    textures_.clear();
    attachments_.clear();
}
