// The capture's render loop: frames from a counter through the demo's pass
// graph into an off-screen output, read back and queued for encoding.
#pragma once

#include "capture/media_writer.h"
#include "gl/gl.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class Demo;

namespace capture {

class FrameQueue;
class PixelReadback;

struct RenderPlan {
    int64_t prerollStart = 0;  // frames [prerollStart, firstFrame) are drawn but not kept
    int64_t firstFrame = 0;
    int64_t endFrame = 0;
    int fps = 60;
    float rowsPerSecond = 0.0f;
    int width = 0;
    int height = 0;
};

// Renders the plan's frames into `framebuffer`. With `readback` and `queue`,
// every kept frame is read back and pushed to the queue in order; without
// them frames are only drawn (for measuring). `progress` is called after each
// kept frame with the number done. Stops early, giving false with
// `error` "interrupted", once `stop` is set; false with the queue's error
// when encoding failed.
bool renderFrames(Demo& demo, const RenderPlan& plan, GLuint framebuffer, PixelReadback* readback, FrameQueue* queue,
                  const std::function<void(int64_t done)>& progress, const std::atomic<bool>* stop, std::string& error);

// One capture: where, how, which frames, and the music for them.
struct CaptureJob {
    std::string out;
    MediaSettings settings;
    const AudioSpan* audio = nullptr;  // null: no audio
    RenderPlan plan;
};

// Renders the job's frames into an off-screen RGBA8 output, reads them back
// and encodes them on a worker thread; the file appears only when all went
// well (otherwise it is abandoned and `error` says why, "interrupted" after
// `stop`).
bool captureToFile(Demo& demo, const CaptureJob& job, const std::function<void(int64_t done)>& progress,
                   const std::atomic<bool>* stop, std::string& error);

}  // namespace capture
