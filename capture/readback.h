// Reads rendered frames back without stalling the renderer: each frame's
// pixels go into one of a few pixel buffers, and a frame is mapped only once
// the frames after it have been issued, by when the GPU has long finished it.
#pragma once

#include "gl/gl.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace capture {

class PixelReadback {
public:
    // Needs a current context. `depth` buffers of width x height RGBA8.
    PixelReadback(int width, int height, int depth);
    ~PixelReadback();
    PixelReadback(const PixelReadback&) = delete;
    PixelReadback& operator=(const PixelReadback&) = delete;

    // True when every buffer holds a frame not yet taken: take the oldest first.
    bool full() const { return inFlight_ == static_cast<int>(buffers_.size()); }
    bool empty() const { return inFlight_ == 0; }

    // Starts copying colour attachment 0 of `framebuffer` into the next free
    // buffer. Not when full().
    void issue(GLuint framebuffer);

    // The oldest issued frame's pixels, bottom row first (as GL gives them),
    // valid until release(). Waits for the copy if it hasn't finished. Null if
    // the buffer can't be mapped.
    const uint8_t* mapOldest();
    void releaseOldest();

    int width() const { return width_; }
    int height() const { return height_; }
    size_t frameBytes() const { return static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4; }

private:
    int width_;
    int height_;
    std::vector<GLuint> buffers_;
    std::vector<GLsync> fences_;
    int oldest_ = 0;
    int inFlight_ = 0;
};

// The GL functions the readback needs beyond the player's; false when the
// context lacks one of them.
bool readbackSupported();

}  // namespace capture
