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

#include "gpu/pass_timer.h"
#include "gpu/render_target.h"
#include "shader/shader_program.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class FullscreenQuad;
class SceneInputs;
struct SceneEntry;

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

// How the making of a scene's memory targets went: the first framebuffer
// status that was not complete, and the first GL error the making raised.
struct TargetCheck {
    GLenum status = GL_FRAMEBUFFER_COMPLETE;
    GLenum error = GL_NO_ERROR;
    bool ok() const { return status == GL_FRAMEBUFFER_COMPLETE && error == GL_NO_ERROR; }
};

// The one line that says why scene `scene` can't have its memory, empty when
// `check` is fine: a GL error while making them (their size said, the likely
// cause), else an incomplete framebuffer (float targets the driver can't draw
// into).
std::string memoryTargetFailure(const std::string& scene, const TargetCheck& check, int width, int height);

// A GL constant's name, e.g. "GL_FRAMEBUFFER_UNSUPPORTED"; its number in hex
// for one this list lacks.
std::string glEnumName(GLenum value);

// A target this frame writes and the one the last frame wrote.
struct TargetPair {
    RenderTarget read;
    RenderTarget write;

    TargetPair(int width, int height, const AttachmentSpec& attachment = kMemoryAttachment)
        : read(width, height, {attachment}, 0, 0, false), write(width, height, {attachment}, 0, 0, false) {}
    void swap() { std::swap(read, write); }
    GLenum status() const { return read.status() != GL_FRAMEBUFFER_COMPLETE ? read.status() : write.status(); }
};

// What one draw of a scene with memory is given: its time and size, as
// drawScene takes them.
struct MemoryDraw {
    ShaderProgram* scene = nullptr;
    const SceneEntry* entry = nullptr;
    const FullscreenQuad* quad = nullptr;
    SceneInputs* inputs = nullptr;
    double row = 0.0;
    float time = 0.0f;
    int width = 0;
    int height = 0;
    float timeStep = 0.0f;
    int frame = 0;
};

struct SceneMemory {
    std::vector<ShaderProgram> buffers;  // the programs, in file order; made once, never moved
    bool active = false;                 // the scene asks for memory
    bool keepsPrevious = false;          // a pass reads the scene's last frame
    bool failed = false;                 // its targets could not be made: drawn without memory
    std::vector<TargetPair> bufferTargets;
    std::optional<TargetPair> previous;
    // One for each buffer, in order: GL_TIME_ELAPSED queries don't nest, so
    // each buffer is timed before its scene's own pass, not inside it.
    std::vector<PassTimer> bufferTimers;
    int64_t drawnFrame = -2;  // the frame serial that drew it last
    // What the targets are made of (a test gives one a driver can't draw into).
    AttachmentSpec attachment = kMemoryAttachment;

    // Whether the scene (the program `scene` of `entry`) and its buffers ask
    // for memory and for its last frame; once asked, the last frame stays.
    void settleNeeds(SceneInputs& inputs, const ShaderProgram& scene, const SceneEntry& entry);
    // Targets for what the scene asks, of the given size; made once. How
    // their making went (pending GL errors before it are dropped as not
    // theirs).
    TargetCheck makeTargets(int width, int height);
    // It asked for memory and its targets could be made.
    bool drawsWithMemory() const { return active && !failed; }
    bool made() const { return bufferTargets.size() == buffers.size() && (!keepsPrevious || previous); }
    // The frame's buffers in order, each into its write target, each timed
    // on its own when `timed`; then the scene into `target`, its last frame
    // kept, and the pairs swapped. Expects made().
    void drawBuffers(const MemoryDraw& draw, bool timed);
    void drawScene(const MemoryDraw& draw, const RenderTarget& target);
    void resize(int width, int height);
    void clear();
    void swap();
    // The GPU memory its targets take, in bytes.
    size_t targetBytes() const;
};
