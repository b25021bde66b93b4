// 16-bit PCM WAV: building, writing and reading the RIFF container. The one
// WAV reader of the system: the synth's output, the exact-seek source, the
// capture's audio and the tools all go through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A RIFF file is at most its 8-byte tag and size plus a 32-bit length.
constexpr uint64_t kMaxWavFileBytes = 8ull + 0xFFFFFFFFull;

struct WavAudio {
    int sampleRate = 0;
    int channels = 0;
    std::vector<int16_t> samples;  // interleaved
};

constexpr uint32_t kWavPcm = 1;
constexpr uint32_t kWavFloat = 3;

// What a WAV header says and where the file keeps its samples.
struct WavLayout {
    uint32_t encoding = kWavPcm;  // kWavPcm or kWavFloat, an extensible header's sub-format resolved
    uint32_t sampleRate = 0;
    uint32_t channels = 0;
    uint32_t bitsPerSample = 0;
    uint32_t blockAlign = 0;  // bytes of one frame, all channels
    uint64_t dataStart = 0;   // offset of the first sample byte
    uint64_t dataSize = 0;
};

// The whole file image: RIFF header, "fmt " chunk (PCM, 16 bit) and "data".
std::vector<uint8_t> encodeWav(const std::vector<int16_t>& interleaved, int sampleRate, int channels);

// Writes through a temporary file and a rename, so a failed run never leaves
// a half-written file behind. On failure `error` says why.
bool writeWavFile(const std::string& path, const std::vector<int16_t>& interleaved, int sampleRate, int channels,
                  std::string& error);

// Reads the layout from the first `size` bytes of a file of `fileSize` bytes:
// RIFF/WAVE, a PCM or float "fmt " chunk (plain or extensible) of any sample
// width and the "data" chunk's start, skipping other chunks. The data's size
// is clamped to the bytes the file has; a size of 0 (a writer that never came
// back to fill it in) is taken as the rest of the file. False for anything
// else, with `error` saying why.
bool readWavLayout(const unsigned char* bytes, size_t size, uint64_t fileSize, WavLayout& layout, std::string& error);

// Parses a 16-bit PCM WAV image. A data chunk longer than the image (a stream
// cut short) keeps the samples that are there.
bool decodeWav(const std::vector<uint8_t>& bytes, WavAudio& audio, std::string& error);
// The same from a file, which must be a regular file (a FIFO or device in its
// place is refused at once, never waited on).
bool readWavFile(const std::string& path, WavAudio& audio, std::string& error);
