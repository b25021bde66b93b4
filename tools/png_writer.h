// A small PNG writer for tools: 8-bit RGB, no filtering, the image data in
// stored (uncompressed) deflate blocks. Large files, but no dependencies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace png {

// An RGB8 image, rows top to bottom.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 3

    RgbImage() = default;
    RgbImage(int w, int h, uint8_t r = 0, uint8_t g = 0, uint8_t b = 0);
    // Pixels outside the image are ignored.
    void set(int x, int y, uint8_t r, uint8_t g, uint8_t b);
    void fillRect(int x, int y, int w, int h, uint8_t r, uint8_t g, uint8_t b);
};

// CRC-32 as PNG and zip use it (reflected, polynomial 0xEDB88320); pass the
// previous result to continue over more bytes.
uint32_t crc32(const uint8_t* data, size_t size, uint32_t previous = 0);

// Adler-32 as zlib uses it.
uint32_t adler32(const uint8_t* data, size_t size);

// A zlib stream holding `data` in stored deflate blocks of at most 65535 bytes.
std::vector<uint8_t> zlibStore(const std::vector<uint8_t>& data);

// The PNG file image; empty when the size is not positive or the pixel count
// does not match.
std::vector<uint8_t> encodeRgb8(int width, int height, const std::vector<uint8_t>& pixels);
std::vector<uint8_t> encodeRgb8(const RgbImage& image);

// On failure `error` says why.
bool writeRgb8(const std::string& path, const RgbImage& image, std::string& error);

}  // namespace png
