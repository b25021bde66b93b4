/*
 * Keeps what a scene remembers between frames: a pair of targets for each buffer and, if some pass
 * reads it, one for the scene's last frame. settleNeeds decides what is wanted, makeTargets makes
 * it, and then each frame calls drawBuffers before drawScene. Passes write one side of a pair and
 * read last frame's picture from the other; drawScene swaps the sides at its end. The free
 * functions find how far back a capture has to start and put a failure into words.
 */
#include "demo/scene_memory.h"

#include "demo/production.h"
#include "demo/scene_inputs.h"
#include "demo/scene_pass.h"

#include <algorithm>
#include <cstdio>

// Asks scenesAt once for each frame it steps back. Say frame is 10, scene 1 came on at 7 and scene
// 2 at 4: scene 1 drops out when frame 6 is looked at, scene 2 when frame 3 is, and the result is
// 4, the earliest of the two starts.
int64_t memoryStretchStart(int64_t frame, const std::function<std::vector<int>(int64_t)>& scenesAt) {
    std::vector<int> scenes = scenesAt(frame);
    int64_t start = frame;
    // Back while any of them is still on screen; each leaves the set at the
    // frame before its stretch began.
    while (!scenes.empty() && start > 0) {
        const std::vector<int> before = scenesAt(start - 1);
        // A scene that drops out is never put back, so an earlier showing before a gap doesn't
        // lengthen the stretch.
        scenes.erase(
            std::remove_if(scenes.begin(), scenes.end(),
                           [&](int scene) { return std::find(before.begin(), before.end(), scene) == before.end(); }),
            scenes.end());
        if (scenes.empty()) break;
        --start;
    }
    return start;
}

std::string glEnumName(GLenum value) {
    static const struct {
        GLenum value;
        const char* name;
    } kNames[] = {
        {GL_FRAMEBUFFER_UNDEFINED, "GL_FRAMEBUFFER_UNDEFINED"},
        {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT, "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT"},
        {GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT, "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT"},
        {GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER, "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER"},
        {GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER, "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER"},
        {GL_FRAMEBUFFER_UNSUPPORTED, "GL_FRAMEBUFFER_UNSUPPORTED"},
        {GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE, "GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE"},
        {GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS, "GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS"},
        {GL_INVALID_ENUM, "GL_INVALID_ENUM"},
        {GL_INVALID_VALUE, "GL_INVALID_VALUE"},
        {GL_INVALID_OPERATION, "GL_INVALID_OPERATION"},
        {GL_INVALID_FRAMEBUFFER_OPERATION, "GL_INVALID_FRAMEBUFFER_OPERATION"},
        {GL_OUT_OF_MEMORY, "GL_OUT_OF_MEMORY"},
    };
    for (const auto& entry : kNames)
        if (entry.value == value) return entry.name;
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(value));
    return hex;
}

std::string memoryTargetFailure(const std::string& scene, const TargetCheck& check, int width, int height) {
    // Empty text means success, so the caller can test the string itself.
    if (check.ok()) return "";
    // An error while making them (a size past the driver's, no memory left)
    // also leaves them incomplete: the error is the cause to name.
    if (check.error != GL_NO_ERROR)
        return scene + ": the 32-bit float targets the scene's memory needs can't be made at " + std::to_string(width) +
               "x" + std::to_string(height) + " (" + glEnumName(check.error) + ")";
    return scene +
           ": this driver can't draw into 32-bit float targets (framebuffer incomplete: " + glEnumName(check.status) +
           "); the scene's memory needs them";
}

void SceneMemory::settleNeeds(SceneInputs& inputs, const ShaderProgram& scene, const SceneEntry& entry) {
    MemoryNeeds needs = inputs.memoryNeeds(scene, entry.channels, entry.buffers);
    for (size_t i = 0; i < buffers.size(); ++i) {
        // A buffer has its own channels, but its names are looked up among all the scene's
        // buffers. entry.buffers must therefore match the programs in number and order.
        const MemoryNeeds buffer = inputs.memoryNeeds(buffers[i], entry.buffers[i].channels, entry.buffers);
        needs.previous = needs.previous || buffer.previous;
    }
    // A declared buffer is enough, even if no pass reads it, because it still needs a target to be
    // drawn into.
    active = needs.previous || !entry.buffers.empty();
    keepsPrevious = keepsPrevious || needs.previous;
}

// Adds only what is missing, so it can be called again after settleNeeds finds a new need. Targets
// already there keep their size, whatever is passed; resize() changes that.
TargetCheck SceneMemory::makeTargets(int width, int height) {
    TargetCheck check;
    if (!active) return check;
    // Bounded: a lost context may report errors without end.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {}
    const auto note = [&check](const TargetPair& pair) {
        // Written only while the status is still complete, so the first failure is kept and later
        // pairs can't hide it.
        if (check.status == GL_FRAMEBUFFER_COMPLETE) check.status = pair.status();
    };
    while (bufferTargets.size() < buffers.size()) note(bufferTargets.emplace_back(width, height, attachment));
    if (keepsPrevious && !previous) note(previous.emplace(width, height, attachment));
    while (bufferTimers.size() < buffers.size()) bufferTimers.emplace_back(kPassTimerSamples);
    // Read after all the making, so an error raised by a target or a timer shows up here.
    check.error = glGetError();
    return check;
}

// What pass `pass` (a buffer's place, or the buffer count for the scene)
// reads of the memory, as the order rule says.
static PassMemory passMemoryFor(const SceneMemory& memory, size_t pass, const RenderTarget& target) {
    PassMemory passMemory;
    passMemory.width = target.width();
    passMemory.height = target.height();
    // The read side holds the last frame's picture, since the swap comes after the copy.
    passMemory.previous = memory.previous ? memory.previous->read.textures()[0] : 0;
    for (size_t buffer = 0; buffer < memory.bufferTargets.size(); ++buffer) {
        const TargetPair& pair = memory.bufferTargets[buffer];
        // With three buffers, pass 1 reads buffer 0 from its write side and buffers 1 and 2 from
        // their read sides; the scene, as pass 3, reads all three write sides. A pass thus never
        // samples the target it is drawing into.
        passMemory.buffers[buffer] = (readsThisFramesPicture(pass, buffer) ? pair.write : pair.read).textures()[0];
    }
    return passMemory;
}

// Leaves the pairs unswapped, because the scene's own pass still has to read this frame's pictures
// from the write sides. drawScene has to follow.
void SceneMemory::drawBuffers(const MemoryDraw& draw, bool timed) {
    for (size_t pass = 0; pass < buffers.size(); ++pass) {
        const RenderTarget& target = bufferTargets[pass].write;
        const PassMemory passMemory = passMemoryFor(*this, pass, target);
        if (timed) bufferTimers[pass].start();
        ::drawScene(buffers[pass], target, *draw.quad, *draw.inputs, draw.entry->buffers[pass].channels, draw.row,
                    draw.time, draw.width, draw.height, draw.timeStep, draw.frame, draw.entry->buffers, &passMemory);
        if (timed) bufferTimers[pass].end();
    }
}

void SceneMemory::drawScene(const MemoryDraw& draw, const RenderTarget& target) {
    const PassMemory passMemory = passMemoryFor(*this, buffers.size(), target);
    ::drawScene(*draw.scene, target, *draw.quad, *draw.inputs, draw.entry->channels, draw.row, draw.time, draw.width,
                draw.height, draw.timeStep, draw.frame, draw.entry->buffers, &passMemory);
    // Copied before the swap, which turns this picture into the one the next frame reads.
    if (previous) copyPicture(target, previous->write);
    swap();
}

void SceneMemory::resize(int width, int height) {
    for (TargetPair& pair : bufferTargets) {
        pair.read.resize(width, height);
        pair.write.resize(width, height);
    }
    if (previous) {
        previous->read.resize(width, height);
        previous->write.resize(width, height);
    }
    // A new size starts from black, and the scene counts as not drawn yet.
    clear();
}

void SceneMemory::clear() {
    for (TargetPair& pair : bufferTargets) {
        pair.read.clear();
        pair.write.clear();
    }
    if (previous) {
        previous->read.clear();
        previous->write.clear();
    }
    // Back to the value it starts with, so no earlier draw is taken for the last one.
    drawnFrame = -2;
}

// Swapping twice restores the pairs, which gives a frame its old memory back on the read sides.
void SceneMemory::swap() {
    for (TargetPair& pair : bufferTargets) pair.swap();
    if (previous) previous->swap();
}

size_t SceneMemory::targetBytes() const {
    size_t bytes = 0;
    const auto pairBytes = [](const TargetPair& pair) {
        // Both sides have the same size, so one is measured and doubled: at 1920x1080 a pair takes
        // 2 * 1920 * 1080 * 16 = 66,355,200 bytes. The casts come first so that the product is
        // worked out in size_t, not int.
        return 2 * static_cast<size_t>(pair.read.width()) * static_cast<size_t>(pair.read.height()) * 16;
    };
    for (const TargetPair& pair : bufferTargets) bytes += pairBytes(pair);  // RGBA, 4 bytes a channel
    if (previous) bytes += pairBytes(*previous);
    return bytes;
}
