// The binary track reader on any bytes: it never keeps more keys than the
// bytes hold, and a file it reads whole encodes back to the same bytes.
#include "sync/track_file.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const uint8_t* gData = nullptr;
size_t gSize = 0;
size_t gAt = 0;

// Reads from the input instead of a file; the FILE* is never used.
size_t readInput(void* buffer, size_t size, size_t count, FILE*) {
    const size_t want = size * count;
    const size_t got = want < gSize - gAt ? want : gSize - gAt;
    if (got > 0) std::memcpy(buffer, gData + gAt, got);
    gAt += got;
    return size == 0 ? 0 : got / size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gData = data;
    gSize = size;
    gAt = 0;
    std::vector<SyncKey> keys;
    const TrackFileRead read = readTrackKeys(nullptr, readInput, keys);
    if (keys.size() > (size < 4 ? 0 : (size - 4) / 9)) std::abort();
    if (keys.size() > static_cast<size_t>(read.declaredCount)) std::abort();
    if (read.status == TrackFileStatus::Ok) {
        // Every field survives: rows, value bits (NaN payloads too) and the
        // interpolation byte.
        const std::vector<unsigned char> encoded = encodeTrackFile(keys);
        if (encoded.size() > size || std::memcmp(encoded.data(), data, encoded.size()) != 0) std::abort();
    }
    return 0;
}
