// PNG files for tools, through libpng: 8-bit RGB or RGBA pictures written
// from a caller's rows, and read back for checks.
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

// Writes a width x height picture of `channels` (3: RGB, 4: RGBA) 8-bit
// samples. `firstRow` is the picture's top row; each next row starts
// `strideBytes` further on, so a negative stride walks a bottom-up buffer
// (as glReadPixels fills it) from its last row. The file is written under a
// temporary name in the same folder and renamed when complete: a failure never
// leaves a partial file under `path`. Missing folders are created. On failure
// `error` says why.
bool writePng(const std::string& path, int width, int height, int channels, const uint8_t* firstRow,
              std::ptrdiff_t strideBytes, std::string& error);

bool writeRgb8(const std::string& path, const RgbImage& image, std::string& error);

// A decoded PNG: 8-bit samples, rows top to bottom, no padding.
struct Picture {
    int width = 0;
    int height = 0;
    int channels = 0;             // 3: RGB, 4: RGBA
    std::vector<uint8_t> pixels;  // width * height * channels
};

// Reads any PNG as 8-bit RGB, or RGBA when it has transparency: palettes and
// grey are expanded, 16-bit samples keep their high byte. On failure
// `picture` is empty and `error` says why.
bool readPng(const std::string& path, Picture& picture, std::string& error);

}  // namespace png
