// Music files: decoding any bytes never crashes, hangs or grows past its
// limit, and whatever it accepts is music every program can take.
#include "music/music_decoder.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Small enough that a stream which decodes to far more than its size (a
// run of silent FLAC frames) stays quick.
constexpr int64_t kFuzzSamples = int64_t{1} << 22;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DecodedMusic music;
    std::string error;
    if (!decodeMusic(data, size, music, error, kFuzzSamples)) {
        if (error.empty() || !music.samples.empty()) std::abort();
        return 0;
    }
    const MusicInfo& info = music.info;
    if (info.sampleRate < kMinMusicRate || info.sampleRate > kMaxMusicRate) std::abort();
    if (info.channels < 1 || info.channels > kMaxMusicChannels) std::abort();
    if (music.samples.size() % static_cast<size_t>(info.channels) != 0) std::abort();
    if (static_cast<int64_t>(music.samples.size()) > kFuzzSamples) std::abort();
    for (float sample : music.samples)
        if (!std::isfinite(sample)) std::abort();
    return 0;
}
