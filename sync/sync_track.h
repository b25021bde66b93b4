// A keyframed curve over music rows and its evaluation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class KeyInterpolation : int32_t { Step = 0, Linear = 1, Smooth = 2, Ramp = 3 };

struct SyncKey {
    int32_t row;
    float value;
    int32_t interpolation;  // a KeyInterpolation, or any other number as read from the file
};

struct SyncTrack {
    std::string name;
    std::vector<SyncKey> keys;  // ascending rows, in file order

    int32_t keyCount() const { return static_cast<int32_t>(keys.size()); }

    // The track's value at a fractional row; 0 for a track without keys.
    // Allocates nothing.
    double valueAt(double row) const;
};
