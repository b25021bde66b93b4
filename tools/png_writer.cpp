/*
 * Turns an RGB pixel buffer into a PNG held in memory and, on request, writes it to disk.
 * writeRgb8 encodes first and touches the disk only when that yields bytes. encodeRgb8 lays out
 * the scanlines, zlibStore wraps them without compressing, and putChunk frames the pieces. The CRC
 * covers a chunk's type and body, while the Adler-32 covers the scanlines as they were before
 * wrapping. The CRC table is the one piece of shared state, constant once built.
 */
#include "tools/png_writer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>

namespace png {
namespace {

// Entry n is the CRC register after byte n has been shifted out bit by bit, which lets crc32 take
// a byte per step. The local static is built once, even when several threads call first.
const std::array<uint32_t, 256>& crcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

void putBig32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The length counts the body alone, so an empty IEND has length 0 but still a CRC over its four
// type bytes. typeAt is an index because the inserts may move the buffer.
void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
    putBig32(out, static_cast<uint32_t>(body.size()));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    putBig32(out, crc32(out.data() + typeAt, 4 + body.size()));
}

}  // namespace

// Negative sizes become 0 and give an empty image, which encodeRgb8 refuses. The pixel count uses
// the clamped members, so they must stay declared before pixels.
RgbImage::RgbImage(int w, int h, uint8_t r, uint8_t g, uint8_t b)
    : width(std::max(w, 0)), height(std::max(h, 0)), pixels(static_cast<size_t>(width) * height * 3) {
    fillRect(0, 0, width, height, r, g, b);
}

void RgbImage::set(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
    p[0] = r;
    p[1] = g;
    p[2] = b;
}

void RgbImage::fillRect(int x, int y, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    // Clipping first keeps the loops inside the image: x = -5 with w = 10 fills columns 0 to 4.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, width), y1 = std::min(y + h, height);
    for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx) set(xx, yy, r, g, b);
}

uint32_t crc32(const uint8_t* data, size_t size, uint32_t previous) {
    const auto& table = crcTable();
    // This undoes the final inversion of the previous result so that a run can continue; with
    // previous 0 it sets all the bits a new run starts from.
    uint32_t c = previous ^ 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

uint32_t adler32(const uint8_t* data, size_t size) {
    constexpr uint32_t kMod = 65521;
    uint32_t a = 1, b = 0;
    while (size > 0) {
        // 5552 bytes is the most that cannot overflow b before the modulo.
        const size_t run = std::min<size_t>(size, 5552);
        for (size_t i = 0; i < run; ++i) {
            a += data[i];
            b += a;
        }
        a %= kMod;
        b %= kMod;
        data += run;
        size -= run;
    }
    return (b << 16) | a;
}

std::vector<uint8_t> zlibStore(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out;
    out.reserve(data.size() + data.size() / 65535 * 5 + 16);
    out.push_back(0x78);  // deflate, 32 KiB window
    out.push_back(0x01);  // no preset dictionary, lowest level; 0x7801 % 31 == 0
    size_t position = 0;
    // The body runs once even for empty data, since the stream needs a final block. 70000 bytes
    // give blocks of 65535 and 4465, and only the second is marked last.
    do {
        const size_t length = std::min<size_t>(data.size() - position, 65535);
        const bool last = position + length == data.size();
        out.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00 (stored)
        out.push_back(static_cast<uint8_t>(length & 0xFF));
        out.push_back(static_cast<uint8_t>(length >> 8));
        // A stored block repeats its length as a 16-bit complement, low byte first: 65535 is
        // followed by two zero bytes.
        out.push_back(static_cast<uint8_t>(~length & 0xFF));
        out.push_back(static_cast<uint8_t>((~length >> 8) & 0xFF));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(position),
                   data.begin() + static_cast<std::ptrdiff_t>(position + length));
        position += length;
    } while (position < data.size());
    putBig32(out, adler32(data.data(), data.size()));
    return out;
}

std::vector<uint8_t> encodeRgb8(int width, int height, const std::vector<uint8_t>& pixels) {
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height * 3) return {};
    // Each scanline starts with its filter type, 0 (none).
    const size_t stride = static_cast<size_t>(width) * 3;
    std::vector<uint8_t> raw;
    raw.reserve((stride + 1) * height);
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), pixels.begin() + static_cast<std::ptrdiff_t>(y * stride),
                   pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride));
    }
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putBig32(header, static_cast<uint32_t>(width));
    putBig32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter set, no interlace
    putChunk(out, "IHDR", header);
    putChunk(out, "IDAT", zlibStore(raw));
    putChunk(out, "IEND", {});
    return out;
}

std::vector<uint8_t> encodeRgb8(const RgbImage& image) { return encodeRgb8(image.width, image.height, image.pixels); }

bool writeRgb8(const std::string& path, const RgbImage& image, std::string& error) {
    const std::vector<uint8_t> bytes = encodeRgb8(image);
    if (bytes.empty()) {
        error = "image has no pixels or a wrong pixel count";
        return false;
    }
    // Pictures go into a folder such as out/ that a fresh checkout lacks.
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A failure here needs no report of its own, because fopen then fails and sets the error.
    std::error_code ignored;
    if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot open " + path + " for writing";
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the test so that the file is closed after a short write too. Its
    // result counts because buffered bytes may reach the disk only then.
    if (std::fclose(file) != 0 || !written) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace png
