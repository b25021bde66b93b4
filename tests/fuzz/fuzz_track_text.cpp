// The track text form: parsing any text never crashes, and whatever it
// accepts, like any keys, formats to text that parses back to the same bits.
#include "sync/track_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void roundTrip(const std::vector<SyncKey>& keys) {
    std::vector<SyncKey> again;
    std::string error;
    if (!parseTrackText(formatTrackText(keys), "fuzz", again, error) || !sameKeyBits(keys, again)) std::abort();
}

// Keys made straight from the bytes, 9 to a key, rows sorted and unique as
// the text form wants them.
std::vector<SyncKey> keysFromBytes(const uint8_t* data, size_t size) {
    std::vector<SyncKey> keys;
    for (size_t at = 0; at + 9 <= size; at += 9) {
        SyncKey key;
        std::memcpy(&key.row, data + at, 4);
        std::memcpy(&key.value, data + at + 4, 4);
        key.interpolation = static_cast<int8_t>(data[at + 8]);
        keys.push_back(key);
    }
    std::stable_sort(keys.begin(), keys.end(), [](const SyncKey& a, const SyncKey& b) { return a.row < b.row; });
    keys.erase(std::unique(keys.begin(), keys.end(), [](const SyncKey& a, const SyncKey& b) { return a.row == b.row; }),
               keys.end());
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;

    std::vector<SyncKey> keys;
    if (parseTrackText(text, "fuzz", keys, error)) {
        roundTrip(keys);
    } else if (!keys.empty() || error.rfind("fuzz:", 0) != 0) {
        std::abort();
    }

    std::vector<NamedTrack> tracks;
    if (parseTrackSet(text, "fuzz", tracks, error)) {
        std::vector<NamedTrack> again;
        if (!parseTrackSet(formatTrackSet(tracks), "fuzz", again, error) || again.size() != tracks.size()) std::abort();
        for (size_t i = 0; i < tracks.size(); ++i) {
            if (again[i].name != tracks[i].name || !sameKeyBits(again[i].keys, tracks[i].keys)) std::abort();
        }
    }

    float value = 0.0f;
    if (parseTrackValue(text, value)) {
        float again = 0.0f;
        if (!parseTrackValue(formatTrackValue(value), again) || std::memcmp(&value, &again, sizeof value) != 0)
            std::abort();
    }

    roundTrip(keysFromBytes(data, size));
    return 0;
}
