#include "sync/sync_track.h"

#include <cmath>
#include <cstring>
#include <limits>

double valueAtRow(const SyncKey* k, int32_t count, double row) {
    if (count <= 0) {
        return 0.0;
    }

    // Rows that have no int32 floor would make the conversion undefined:
    // NaN and rows below the int32 range sit before the first key, rows above
    // it after the last key.
    if (std::isnan(row)) {
        return k[0].value;
    }
    const double floored = std::floor(row);
    if (floored < static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return k[0].value;
    }
    if (floored > static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return k[count - 1].value;
    }
    const int32_t r = static_cast<int32_t>(floored);

    int32_t lo = 0;
    int32_t hi = count;
    int32_t found = -1;
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (k[mid].row < r) {
            lo = mid + 1;
        } else if (k[mid].row > r) {
            hi = mid;
        } else {
            found = mid;
            break;
        }
    }
    const int32_t index = found >= 0 ? found : lo - 1;
    if (index < 0) {
        return k[0].value;
    }
    if (index >= count - 1) {
        return k[count - 1].value;
    }

    const SyncKey& a = k[index];
    const SyncKey& b = k[index + 1];
    // The row span is taken in 64 bits: the same as a 32-bit difference
    // wherever that one is defined, and still right for spans past INT32_MAX.
    const double span = static_cast<double>(static_cast<int64_t>(b.row) - static_cast<int64_t>(a.row));
    const double t = (row - static_cast<double>(a.row)) / span;
    const float deltaSingle = b.value - a.value;  // single precision on purpose
    const double d = static_cast<double>(deltaSingle);
    const double av = static_cast<double>(a.value);

    switch (a.interpolation) {
    case static_cast<int32_t>(KeyInterpolation::Step): return av;
    case static_cast<int32_t>(KeyInterpolation::Linear): return av + t * d;
    case static_cast<int32_t>(KeyInterpolation::Smooth): return ((3.0 - (t + t)) * (t * t)) * d + av;
    case static_cast<int32_t>(KeyInterpolation::Ramp): return std::pow(t, 2.0) * d + av;
    default: return 0.0;
    }
}

bool sameKeyBits(const std::vector<SyncKey>& a, const std::vector<SyncKey>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].row != b[i].row || a[i].interpolation != b[i].interpolation ||
            std::memcmp(&a[i].value, &b[i].value, sizeof a[i].value) != 0)
            return false;
    }
    return true;
}
