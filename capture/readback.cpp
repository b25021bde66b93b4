/*
 * Copies rendered frames into a ring of pixel buffers and hands them out in the order they were
 * issued. issue() fills the slot after the newest frame and sets a fence behind the copy;
 * mapOldest() waits for that fence and maps the slot; releaseOldest() unmaps it and moves the ring
 * on. Each mapped frame must be released before the next one is taken.
 */
#include "capture/readback.h"

namespace capture {

bool readbackSupported() {
    return glFenceSync && glClientWaitSync && glDeleteSync && glMapBufferRange && glUnmapBuffer && glReadPixels &&
           glReadBuffer;
}

PixelReadback::PixelReadback(int width, int height, int depth)
    : width_(width), height_(height), buffers_(static_cast<size_t>(depth), 0u), fences_(static_cast<size_t>(depth)) {
    glGenBuffers(depth, buffers_.data());
    for (GLuint buffer : buffers_) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
        glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(frameBytes()), nullptr, GL_STREAM_READ);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

PixelReadback::~PixelReadback() {
    for (GLsync fence : fences_) {
        if (fence) glDeleteSync(fence);
    }
    glDeleteBuffers(static_cast<GLsizei>(buffers_.size()), buffers_.data());
}

void PixelReadback::issue(GLuint framebuffer) {
    // At depth 3 with oldest_ 2 and inFlight_ 2, the slot is 4 % 3 = 1. On a full ring this would
    // be oldest_ itself, a frame not yet taken.
    const int slot = (oldest_ + inFlight_) % static_cast<int>(buffers_.size());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers_[static_cast<size_t>(slot)]);
    // With a pack buffer bound, the null pointer means offset 0 in that buffer, not client memory.
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    fences_[static_cast<size_t>(slot)] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    ++inFlight_;
}

const uint8_t* PixelReadback::mapOldest() {
    const size_t slot = static_cast<size_t>(oldest_);
    if (fences_[slot]) {
        // One software-rendered 4K frame can outlast any fixed timeout: wait
        // while the GPU works; a failed wait leaves the waiting to the map.
        while (glClientWaitSync(fences_[slot], GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull) == GL_TIMEOUT_EXPIRED) {}
        glDeleteSync(fences_[slot]);
        // Cleared so that neither another map nor the destructor uses the deleted fence.
        fences_[slot] = nullptr;
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers_[slot]);
    void* pixels = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(frameBytes()), GL_MAP_READ_BIT);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    return static_cast<const uint8_t*>(pixels);
}

void PixelReadback::releaseOldest() {
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers_[static_cast<size_t>(oldest_)]);
    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    oldest_ = (oldest_ + 1) % static_cast<int>(buffers_.size());
    --inFlight_;
}

}  // namespace capture
