// Pictures that scenes sample: PNG and JPEG files decoded into plain pixel
// records, ready for a texture upload. No GL: the GPU layer uploads them.
//
// What comes out: RGBA, every form widened to four channels (grey g gives
// g,g,g,max; grey and alpha g,a gives g,g,g,a; no alpha gives the maximum),
// each stored value kept as it is in the file: no gamma, no colour profile,
// no premultiplication. Rows run bottom to top, GL's order, so texture
// coordinate (0,0) is the picture's lower-left corner.
//
// Read: PNG of 1, 2, 4, 8 or 16 bits (grey, grey and alpha, RGB, RGBA,
// palette; interlaced or not); JPEG, baseline and progressive. A 16-bit PNG
// keeps its 16 bits; everything else comes out 8-bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Picture {
    int width = 0;
    int height = 0;
    int bitsPerChannel = 8;       // 8, or 16 for a 16-bit PNG
    std::vector<uint8_t> pixels;  // RGBA, bottom row first (GL's order); 16-bit channels as native uint16_t
};

// The largest side taken, and the most pixel memory a picture may take once
// decoded (256 MiB: 8192x8192 RGBA8, or 8192x4096 with 16-bit channels).
// Both are checked from the file's header before any pixel memory is
// allocated, so a file that claims a vast picture costs nothing. Decoding
// takes about twice the pixel memory for a moment (three and a half times for
// a progressive JPEG), besides the file's bytes.
inline constexpr int kMaxPictureSide = 16384;
inline constexpr uint64_t kMaxPictureBytes = uint64_t{256} << 20;
// The largest file read: an uncompressed PNG of the largest picture, with
// room to spare for its other chunks.
inline constexpr uint64_t kMaxPictureFileBytes = kMaxPictureBytes + (uint64_t{16} << 20);

// A PNG or JPEG file image. False with `error` saying why, in words that
// follow "FILE: " on one line ("is cut short", "is not a PNG or JPEG
// picture", ...), and `picture` empty. A file cut short, or a PNG whose
// chunks fail their checksums, is refused rather than shown half or wrong.
// Several threads may decode at once: nothing is shared between calls (the
// decoder keeps its failure reason per thread).
bool decodePicture(const uint8_t* bytes, size_t size, Picture& picture, std::string& error);

// The same from a file: a regular file of at most kMaxPictureFileBytes (a
// FIFO or a device in its place is refused at once).
bool readPictureFile(const std::string& path, Picture& picture, std::string& error);
