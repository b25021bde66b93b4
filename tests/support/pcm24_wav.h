// A 24-bit PCM WAV image from integer samples, for the tests of what reads
// music deeper than 16 bits (the program's own WAV writer makes 16-bit only).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Interleaved samples, each within -2^23 .. 2^23 - 1.
inline std::string pcm24Wav(const std::vector<int32_t>& interleaved, uint32_t sampleRate, uint32_t channels) {
    const uint32_t bytesPerFrame = 3 * channels;
    const uint32_t dataSize = static_cast<uint32_t>(interleaved.size()) * 3;
    std::string bytes;
    const auto put = [&bytes](uint32_t value, int count) {
        for (int i = 0; i < count; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    bytes += "RIFF";
    put(36 + dataSize, 4);
    bytes += "WAVEfmt ";
    put(16, 4);
    put(1, 2);  // PCM
    put(channels, 2);
    put(sampleRate, 4);
    put(sampleRate * bytesPerFrame, 4);
    put(bytesPerFrame, 2);
    put(24, 2);
    bytes += "data";
    put(dataSize, 4);
    for (const int32_t sample : interleaved) put(static_cast<uint32_t>(sample), 3);
    return bytes;
}

// Stereo test music: noise over the whole 24-bit range, so nearly every
// sample has low bits a 16-bit reading would lose, and neighbours and the
// two channels differ.
inline std::vector<int32_t> distinct24BitSamples(int64_t frames) {
    std::vector<int32_t> samples(static_cast<size_t>(frames) * 2);
    uint32_t state = 2463534242u;
    for (size_t i = 0; i < samples.size(); ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        samples[i] = static_cast<int32_t>(state & 0xFFFFFF) - 0x800000;
    }
    return samples;
}
