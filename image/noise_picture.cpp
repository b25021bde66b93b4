/*
 * Fills a square RGBA picture with pseudo-random bytes by stepping a 64-bit generator from a fixed
 * seed. The state is local, so each call starts over.
 */
#include "image/noise_picture.h"

#include <cstddef>

namespace {

constexpr uint64_t kNoiseSeed = 0x7175696C6C6D6F74u;

uint64_t splitMix64(uint64_t& state) {
    state += 0x9E3779B97F4A7C15u;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

}  // namespace

Picture noisePicture() {
    Picture picture;
    picture.width = kNoiseSide;
    picture.height = kNoiseSide;
    picture.bitsPerChannel = 8;
    picture.pixels.resize(static_cast<size_t>(kNoiseSide) * kNoiseSide * 4);
    uint64_t state = kNoiseSeed;
    uint64_t word = 0;
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        // Shifts, not a copy of the word's memory: the same bytes on either byte order.
        if (i % 8 == 0) word = splitMix64(state);
        // For i = 10 the word is the second output, drawn at i = 8, and the shift by 16 picks its
        // third-lowest byte.
        picture.pixels[i] = static_cast<uint8_t>(word >> (8 * (i % 8)));
    }
    return picture;
}
