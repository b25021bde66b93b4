// A scene's memory: its buffer passes (programs drawn before it each frame,
// each into a float target pair of its own) and its last frame. Only a scene
// that asks for memory (a buffer, tPrevious or `previous` in a channel) gets
// targets. The rules of time are pure and beside it:
//   - a pass reads a buffer drawn before it in the frame as this frame's
//     picture, itself and the buffers after it as the last frame's;
//   - memory starts black: at start, after a seek, a loop, a size change, and
//     when the scene comes back on screen (it draws nothing while it is off);
//   - a frame drawn again at the same time (a paused studio) draws from the
//     memory that frame had, so it shows the same picture.
#pragma once

#include "gpu/render_target.h"
#include "shader/shader_program.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// 32-bit float: accumulation over many frames keeps its steps.
inline constexpr AttachmentSpec kMemoryAttachment = {GL_RGBA32F, GL_RGBA,          GL_FLOAT,        GL_LINEAR,
                                                     GL_LINEAR,  GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};

// Whether the pass at `reader` (a buffer's place, or the buffer count for the
// scene itself) reads buffer `buffer` as drawn this frame.
inline bool readsThisFramesPicture(size_t reader, size_t buffer) { return buffer < reader; }

// The first frame of the stretch in which every scene with memory that is on
// screen at `frame` has been on screen without a break: what a capture that
// starts at `frame` must render first to give the frames of a whole one.
// `scenesAt` gives the scenes with memory on screen at a frame. `frame` when
// none is.
int64_t memoryStretchStart(int64_t frame, const std::function<std::vector<int>(int64_t)>& scenesAt);

// A target this frame writes and the one the last frame wrote.
struct TargetPair {
    RenderTarget read;
    RenderTarget write;

    TargetPair(int width, int height)
        : read(width, height, {kMemoryAttachment}), write(width, height, {kMemoryAttachment}) {}
    void swap() { std::swap(read, write); }
};

struct SceneMemory {
    std::vector<ShaderProgram> buffers;  // the programs, in file order; made once, never moved
    bool active = false;                 // the scene asks for memory
    bool keepsPrevious = false;          // a pass reads the scene's last frame
    std::vector<TargetPair> bufferTargets;
    std::optional<TargetPair> previous;
    int64_t drawnFrame = -2;  // the frame serial that drew it last

    // Targets for what the scene asks, of the given size; made once.
    void makeTargets(int width, int height);
    void resize(int width, int height);
    void clear();
    void swap();
    // The GPU memory its targets take, in bytes.
    size_t targetBytes() const;
};
