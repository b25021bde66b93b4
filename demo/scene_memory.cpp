#include "demo/scene_memory.h"

#include <algorithm>

int64_t memoryStretchStart(int64_t frame, const std::function<std::vector<int>(int64_t)>& scenesAt) {
    std::vector<int> scenes = scenesAt(frame);
    int64_t start = frame;
    // Back while any of them is still on screen; each leaves the set at the
    // frame before its stretch began.
    while (!scenes.empty() && start > 0) {
        const std::vector<int> before = scenesAt(start - 1);
        scenes.erase(
            std::remove_if(scenes.begin(), scenes.end(),
                           [&](int scene) { return std::find(before.begin(), before.end(), scene) == before.end(); }),
            scenes.end());
        if (scenes.empty()) break;
        --start;
    }
    return start;
}

void SceneMemory::makeTargets(int width, int height) {
    if (!active) return;
    while (bufferTargets.size() < buffers.size()) bufferTargets.emplace_back(width, height);
    if (keepsPrevious && !previous) previous.emplace(width, height);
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
    drawnFrame = -2;
}

void SceneMemory::swap() {
    for (TargetPair& pair : bufferTargets) pair.swap();
    if (previous) previous->swap();
}

size_t SceneMemory::targetBytes() const {
    size_t bytes = 0;
    const auto pairBytes = [](const TargetPair& pair) {
        return 2 * static_cast<size_t>(pair.read.width()) * static_cast<size_t>(pair.read.height()) * 16;
    };
    for (const TargetPair& pair : bufferTargets) bytes += pairBytes(pair);
    if (previous) bytes += pairBytes(*previous);
    return bytes;
}
