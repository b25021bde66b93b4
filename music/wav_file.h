// 16-bit PCM WAV: building, writing and reading the RIFF container.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace synth {

struct WavAudio {
    int sampleRate = 0;
    int channels = 0;
    std::vector<int16_t> samples;  // interleaved
};

// The whole file image: RIFF header, "fmt " chunk (PCM, 16 bit) and "data".
std::vector<uint8_t> encodeWav(const std::vector<int16_t>& interleaved, int sampleRate, int channels);

// Writes through a temporary file and a rename, so a failed run never leaves
// a half-written file behind. On failure `error` says why.
bool writeWavFile(const std::string& path, const std::vector<int16_t>& interleaved, int sampleRate, int channels,
                  std::string& error);

// Parses a 16-bit PCM WAV image, skipping chunks it does not need.
bool decodeWav(const std::vector<uint8_t>& bytes, WavAudio& audio, std::string& error);
bool readWavFile(const std::string& path, WavAudio& audio, std::string& error);

}  // namespace synth
