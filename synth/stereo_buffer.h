// A pair of float channels and mixing into them at a frame offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace synth {

struct StereoBuffer {
    std::vector<float> left;
    std::vector<float> right;

    explicit StereoBuffer(size_t frames = 0) : left(frames, 0.0f), right(frames, 0.0f) {}
    size_t frames() const { return left.size(); }

    // Adds `source` scaled by the gains, starting at `offset`; whatever falls
    // outside this buffer is dropped.
    void mix(const StereoBuffer& source, int64_t offset, float gainLeft, float gainRight) {
        const int64_t size = static_cast<int64_t>(frames());
        const int64_t count = static_cast<int64_t>(source.frames());
        int64_t begin = offset < 0 ? -offset : 0;
        int64_t end = count;
        if (offset + end > size) end = size - offset;
        for (int64_t i = begin; i < end; ++i) {
            left[static_cast<size_t>(offset + i)] += source.left[static_cast<size_t>(i)] * gainLeft;
            right[static_cast<size_t>(offset + i)] += source.right[static_cast<size_t>(i)] * gainRight;
        }
    }
    void mix(const StereoBuffer& source, int64_t offset, float gain) { mix(source, offset, gain, gain); }
};

}  // namespace synth
