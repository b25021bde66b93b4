// Whole numbers read from bytes in a file's own order, whatever the
// machine's: the little-endian fields of WAV and Ogg, the big-endian ones of
// PNG and JPEG.
#pragma once

#include <cstdint>

inline uint32_t readLittle16(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8);
}
inline uint32_t readLittle32(const uint8_t* p) { return readLittle16(p) | (readLittle16(p + 2) << 16); }
inline uint32_t readBig16(const uint8_t* p) { return (static_cast<uint32_t>(p[0]) << 8) | static_cast<uint32_t>(p[1]); }
inline uint32_t readBig32(const uint8_t* p) { return (readBig16(p) << 16) | readBig16(p + 2); }
