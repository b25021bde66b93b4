/*
 * Draws a range of frames and carries their pixels from the GPU to a media file. captureToFile
 * sets up the output, writer, readback and queue, and renderFrames drives them: each kept frame is
 * issued to the readback, later mapped and copied into the queue, whose worker thread passes it to
 * the writer. The queue must be finished before the writer is finished or abandoned, because until
 * then the worker may still be writing.
 */
#include "capture/capture_run.h"

#include "capture/capture_options.h"
#include "capture/frame_queue.h"
#include "capture/readback.h"
#include "demo/demo.h"
#include "gpu/render_target.h"

namespace capture {

namespace {

// Frames waiting for the encoder, and frames in flight on the GPU: enough to
// keep both busy, few enough to bound memory (a 4K RGBA frame is 33 MB).
const int kQueueDepth = 4;
const int kReadbackDepth = 3;

// Time, row and step come from the frame number and the plan, never from a clock, so slow
// rendering doesn't change what a frame shows.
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
        // The slot is released even when mapping failed, as on the normal path below.
        readback.releaseOldest();
        return false;
    }
    const ptrdiff_t stride = static_cast<ptrdiff_t>(readback.width()) * 4;
    // Starting at the last row with a negative stride flips the picture. At 1920x1080 the stride
    // is 7680, so copying begins at byte 7680 * 1079 and steps back to 0.
    const bool pushed = queue.push(pixels + stride * (readback.height() - 1), -stride, static_cast<size_t>(stride),
                                   readback.height(), error);
    // push() has copied the pixels or failed by now, so the mapped memory is no longer needed.
    readback.releaseOldest();
    return pushed;
}

}  // namespace

bool renderFrames(Demo& demo, const RenderPlan& plan, GLuint framebuffer, PixelReadback* readback, FrameQueue* queue,
                  const std::function<void(int64_t done)>& progress, const std::atomic<bool>* stop,
                  std::string& error) {
    const bool keep = readback != nullptr && queue != nullptr;
    for (int64_t frame = plan.prerollStart; frame < plan.endFrame; ++frame) {
        if (stop && stop->load()) {
            error = "interrupted";
            return false;
        }
        demo.render(frameInput(plan, frame, framebuffer));
        if (frame < plan.firstFrame || !keep) {
            if (frame >= plan.firstFrame && progress) progress(frame - plan.firstFrame + 1);
            continue;
        }
        // Mapping is put off until every slot is taken, which gives the GPU time to finish the
        // oldest frame; passing it on makes room for the next issue().
        if (readback->full() && !passOldest(*readback, *queue, error)) return false;
        readback->issue(framebuffer);
        // Frames reach the queue `depth` frames late; report what was drawn.
        if (progress) progress(frame - plan.firstFrame + 1);
    }
    // The last frames are still in the readback when the loop ends and would be missing from the
    // file without this.
    while (keep && !readback->empty()) {
        if (!passOldest(*readback, *queue, error)) return false;
    }
    // With no readback nothing else here waits for the GPU, so a measurement would otherwise end
    // before the drawing did.
    if (!keep) glFinish();
    return true;
}

bool captureToFile(Demo& demo, const CaptureJob& job, const std::function<void(int64_t done)>& progress,
                   const std::atomic<bool>* stop, std::string& error) {
    const int width = job.settings.width;
    const int height = job.settings.height;
    const AttachmentSpec rgba8 = {GL_RGBA8,   GL_RGBA,          GL_UNSIGNED_BYTE, GL_NEAREST,
                                  GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
    RenderTarget output(width, height, {rgba8});

    MediaWriter writer;
    if (!writer.open(job.out, job.settings, job.audio, job.plan.firstFrame, error)) return false;
    PixelReadback readback(width, height, kReadbackDepth);
    // Declared after the writer so that it is destroyed first: its destructor joins the worker,
    // whose sink holds a reference to the writer.
    FrameQueue queue;
    const auto sink = [&writer, width](const QueuedFrame& frame, std::string& sinkError) {
        return writer.writeFrame(frame.bytes.data(), static_cast<ptrdiff_t>(width) * 4, sinkError);
    };
    if (!queue.start(kQueueDepth, readback.frameBytes(), sink, error)) return false;

    const bool rendered = renderFrames(demo, job.plan, output.framebuffer(), &readback, &queue, progress, stop, error);
    std::string queueError;
    // Called even when rendering failed, since the worker has to be joined before this thread
    // touches the writer again.
    const bool drained = queue.finish(queueError);
    // After a failed render, error already holds the reason and is kept.
    if (rendered && !drained) error = queueError;
    if (rendered && drained && writer.finish(error)) return true;
    writer.abandon();
    return false;
}

}  // namespace capture
