/*
 * Creates a 2D texture from a spec and later swaps its pixels in place. The constructor and
 * replace share one upload routine, which allocates storage the first time and overwrites it
 * afterwards. The spec is stored with the texture, so replacements must have the same size and
 * format as the first pixels.
 */
#include "gpu/texture.h"

namespace {

struct GlFormat {
    GLint internal;
    GLenum format;
    GLenum type;
};

// Rgba8 leaves the switch for the final return, which also catches a value outside the enum.
GlFormat glFormat(TexelFormat format) {
    switch (format) {
    case TexelFormat::Rgba16: return {GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT};
    case TexelFormat::R8: return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
    case TexelFormat::Rgba8: break;
    }
    return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
}

GLint glWrap(TextureWrap wrap) {
    switch (wrap) {
    case TextureWrap::Repeat: return GL_REPEAT;
    case TextureWrap::Mirror: return GL_MIRRORED_REPEAT;
    case TextureWrap::Clamp: break;
    }
    return GL_CLAMP_TO_EDGE;
}

// Rows of any width arrive packed; GL's default expects each to start on 4 bytes.
void upload(const TextureSpec& spec, const void* pixels, bool fresh) {
    const GlFormat format = glFormat(spec.format);
    // A 3-pixel-wide R8 row is 3 bytes; with the default of 4, GL would skip a byte after each row
    // and skew the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (fresh)
        glTexImage2D(GL_TEXTURE_2D, 0, format.internal, spec.width, spec.height, 0, format.format, format.type, pixels);
    else
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, spec.width, spec.height, format.format, format.type, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Uploads write level 0 only, so the smaller levels are rebuilt each time, or they would still
    // show the old picture.
    if (spec.filter == TextureFilter::Mipmap) glGenerateMipmap(GL_TEXTURE_2D);
}

}  // namespace

Texture::Texture(const TextureSpec& spec, const void* pixels) : spec_(spec) {
    GLuint name = 0;
    glGenTextures(1, &name);
    texture_ = GlName(name, [](GLuint texture) { glDeleteTextures(1, &texture); });
    glBindTexture(GL_TEXTURE_2D, texture_);
    const GLint minFilter = spec.filter == TextureFilter::Nearest  ? GL_NEAREST
                            : spec.filter == TextureFilter::Linear ? GL_LINEAR
                                                                   : GL_LINEAR_MIPMAP_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    // Magnification has no mipmap modes, so Mipmap falls back to GL_LINEAR here.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                    spec.filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, glWrap(spec.wrap));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, glWrap(spec.wrap));
    upload(spec_, pixels, true);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void Texture::replace(const void* pixels) {
    glBindTexture(GL_TEXTURE_2D, texture_);
    upload(spec_, pixels, false);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Leaves the given unit active, so later texture calls act on it.
void Texture::bind(int unit) const {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, texture_);
}

int maxTextureSide() {
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    return side;
}
