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

// The value at a fractional row of keys in ascending row order; 0 without
// keys. The one evaluation: tracks, the editor's curves and the tools use it.
// Allocates nothing.
double valueAtRow(const SyncKey* keys, int32_t count, double row);
inline double valueAtRow(const std::vector<SyncKey>& keys, double row) {
    return valueAtRow(keys.data(), static_cast<int32_t>(keys.size()), row);
}

// The same keys bit for bit: a NaN value equals itself, -0 differs from 0.
bool sameKeyBits(const std::vector<SyncKey>& a, const std::vector<SyncKey>& b);

struct SyncTrack {
    std::string name;
    std::vector<SyncKey> keys;  // ascending rows, in file order

    int32_t keyCount() const { return static_cast<int32_t>(keys.size()); }

    // The track's value at a fractional row; 0 for a track without keys.
    // Allocates nothing.
    double valueAt(double row) const { return valueAtRow(keys, row); }
};
