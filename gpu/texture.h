// One 2D texture that a scene samples: a picture, the noise, the spectrum or
// black. It owns its GL texture; its pixels are uploaded whole at creation
// and may be replaced whole (same size and format) later.
#pragma once

#include "gl/gl.h"
#include "gl/gl_name.h"

// How a texel is stored, as given and as kept.
enum class TexelFormat {
    Rgba8,   // 4 bytes: the pictures and the noise
    Rgba16,  // 4 native 16-bit channels: 16-bit pictures
    R8,      // 1 byte: the spectrum
};

enum class TextureFilter { Nearest, Linear, Mipmap };
enum class TextureWrap { Clamp, Repeat, Mirror };

struct TextureSpec {
    int width = 1;
    int height = 1;
    TexelFormat format = TexelFormat::Rgba8;
    TextureFilter filter = TextureFilter::Linear;
    TextureWrap wrap = TextureWrap::Clamp;
};

class Texture {
public:
    // Needs the GL context current. `pixels` holds width * height texels,
    // bottom row first, rows packed without padding.
    Texture(const TextureSpec& spec, const void* pixels);

    // The same size and format, new pixels (the mipmaps made again).
    void replace(const void* pixels);
    // Bound to the given unit (0 for GL_TEXTURE0).
    void bind(int unit) const;

    int width() const { return spec_.width; }
    int height() const { return spec_.height; }
    TexelFormat format() const { return spec_.format; }
    GLuint id() const { return texture_; }

private:
    TextureSpec spec_;
    GlName texture_;
};

// The largest side this context's textures may have.
int maxTextureSide();
