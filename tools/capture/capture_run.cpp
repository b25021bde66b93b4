/*
 * Renders a numbered range of frames and hands the kept ones, in order, to an encoder queue. Time
 * comes from the frame number, not a clock, so slow rendering does not change the pictures.
 * Readbacks overlap: a frame is issued after drawing and mapped only when the ring is full or the
 * loop has ended.
 */
#include "tools/capture/capture_run.h"

#include "app/demo.h"
#include "tools/capture/capture_options.h"
#include "tools/capture/frame_queue.h"
#include "tools/capture/readback.h"

namespace capture {

namespace {

FrameInput frameInput(const RenderPlan& plan, int64_t frame, GLuint framebuffer) {
    FrameInput input;
    input.row = frameRow(frame, plan.fps, plan.rowsPerSecond);
    input.seconds = frameSeconds(frame, plan.fps);
    input.timeStep = 1.0 / plan.fps;
    input.width = plan.width;
    input.height = plan.height;
    input.framebuffer = framebuffer;
    input.presentCurrent = true;
    return input;
}

// Hands the oldest read-back frame to the encoder; GL rows come bottom up.
bool passOldest(PixelReadback& readback, FrameQueue& queue, std::string& error) {
    const uint8_t* pixels = readback.mapOldest();
    if (!pixels) {
        error = "could not map a read-back frame";
        readback.releaseOldest();
        return false;
    }
    const ptrdiff_t stride = static_cast<ptrdiff_t>(readback.width()) * 4;
    // Starts at the last row in memory and steps backwards: at 4x3 pixels the stride is 16, so
    // rows are read from offsets 32, 16 and 0.
    const bool pushed = queue.push(pixels + stride * (readback.height() - 1), -stride, static_cast<size_t>(stride),
                                   readback.height(), error);
    // Released only after the push, which reads from the mapped memory.
    readback.releaseOldest();
    return pushed;
}

}  // namespace

bool renderFrames(Demo& demo, const RenderPlan& plan, GLuint framebuffer, PixelReadback* readback,
                  FrameQueue* queue, const std::function<void(int64_t done)>& progress,
                  const std::atomic<bool>* stop, std::string& error) {
    const bool keep = readback != nullptr && queue != nullptr;
    for (int64_t frame = plan.prerollStart; frame < plan.endFrame; ++frame) {
        if (stop && stop->load()) {
            error = "interrupted";
            return false;
        }
        demo.render(frameInput(plan, frame, framebuffer));
        // Preroll frames are drawn but neither kept nor reported; frame firstFrame reports 1.
        if (frame < plan.firstFrame || !keep) {
            if (frame >= plan.firstFrame && progress) progress(frame - plan.firstFrame + 1);
            continue;
        }
        if (readback->full() && !passOldest(*readback, *queue, error)) return false;
        readback->issue(framebuffer);
        // Frames reach the queue `depth` frames late; report what was drawn.
        if (progress) progress(frame - plan.firstFrame + 1);
    }
    // Passes on the frames still in flight after the last draw.
    while (keep && !readback->empty()) {
        if (!passOldest(*readback, *queue, error)) return false;
    }
    // With no readback to wait on, this makes the GPU finish before returning.
    if (!keep) glFinish();
    return true;
}

}  // namespace capture
