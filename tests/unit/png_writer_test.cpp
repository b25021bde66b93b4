#include "tools/png_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

uint32_t big32(const std::vector<uint8_t>& b, size_t at) {
    return (static_cast<uint32_t>(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}

// Bit-at-a-time CRC, independent of the writer's table.
uint32_t slowCrc(const uint8_t* data, size_t size) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        c ^= data[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

struct Chunk {
    std::string type;
    std::vector<uint8_t> body;
};

// Splits a PNG into chunks, checking each CRC on the way.
std::vector<Chunk> readChunks(const std::vector<uint8_t>& file) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<Chunk> chunks;
    EXPECT_GE(file.size(), 8u);
    if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0) {
        ADD_FAILURE() << "bad signature";
        return chunks;
    }
    size_t at = 8;
    while (at + 12 <= file.size()) {
        const uint32_t length = big32(file, at);
        if (at + 12 + length > file.size()) {
            ADD_FAILURE() << "chunk runs past the end";
            return chunks;
        }
        Chunk chunk{std::string(file.begin() + at + 4, file.begin() + at + 8),
                    std::vector<uint8_t>(file.begin() + at + 8, file.begin() + at + 8 + length)};
        EXPECT_EQ(big32(file, at + 8 + length), slowCrc(file.data() + at + 4, 4 + length)) << chunk.type;
        chunks.push_back(chunk);
        at += 12 + length;
    }
    EXPECT_EQ(at, file.size());
    return chunks;
}

// Undoes a zlib stream made of stored blocks only.
std::vector<uint8_t> inflateStored(const std::vector<uint8_t>& z, int* blocks) {
    std::vector<uint8_t> out;
    EXPECT_GE(z.size(), 6u);
    EXPECT_EQ(z[0] & 0x0F, 8);  // deflate
    EXPECT_EQ((z[0] * 256 + z[1]) % 31, 0);
    EXPECT_EQ(z[1] & 0x20, 0);  // no dictionary
    size_t at = 2;
    *blocks = 0;
    for (;;) {
        const uint8_t header = z.at(at);
        EXPECT_EQ(header & 0x06, 0) << "not a stored block";
        const uint32_t length = z.at(at + 1) | (z.at(at + 2) << 8);
        const uint32_t inverse = z.at(at + 3) | (z.at(at + 4) << 8);
        EXPECT_EQ(length ^ 0xFFFFu, inverse);
        at += 5;
        out.insert(out.end(), z.begin() + at, z.begin() + at + length);
        at += length;
        ++*blocks;
        if (header & 1) break;
    }
    EXPECT_EQ(big32(z, at), png::adler32(out.data(), out.size()));
    EXPECT_EQ(at + 4, z.size());
    return out;
}

TEST(PngWriter, ChecksumsMatchKnownValues) {
    const std::string digits = "123456789";
    const auto* d = reinterpret_cast<const uint8_t*>(digits.data());
    EXPECT_EQ(png::crc32(d, digits.size()), 0xCBF43926u);
    EXPECT_EQ(png::crc32(d + 4, 5, png::crc32(d, 4)), 0xCBF43926u);
    EXPECT_EQ(png::crc32(d, 0), 0u);
    const std::string wiki = "Wikipedia";
    EXPECT_EQ(png::adler32(reinterpret_cast<const uint8_t*>(wiki.data()), wiki.size()), 0x11E60398u);
    EXPECT_EQ(png::adler32(nullptr, 0), 1u);
    // Long runs of 0xFF push the sums past the modulus many times over.
    const std::vector<uint8_t> ones(100000, 0xFF);
    uint32_t a = 1, b = 0;
    for (uint8_t byte : ones) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    EXPECT_EQ(png::adler32(ones.data(), ones.size()), (b << 16) | a);
}

TEST(PngWriter, SmallImageDecodesToItsPixels) {
    png::RgbImage image(3, 2, 10, 20, 30);
    image.set(0, 0, 255, 0, 0);
    image.set(2, 1, 0, 0, 255);
    image.set(5, 5, 1, 2, 3);  // outside: ignored
    const std::vector<uint8_t> file = png::encodeRgb8(image);
    const std::vector<Chunk> chunks = readChunks(file);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[1].type, "IDAT");
    EXPECT_EQ(chunks[2].type, "IEND");
    EXPECT_TRUE(chunks[2].body.empty());
    const std::vector<uint8_t>& ihdr = chunks[0].body;
    ASSERT_EQ(ihdr.size(), 13u);
    EXPECT_EQ(big32(ihdr, 0), 3u);
    EXPECT_EQ(big32(ihdr, 4), 2u);
    EXPECT_EQ(std::vector<uint8_t>(ihdr.begin() + 8, ihdr.end()), (std::vector<uint8_t>{8, 2, 0, 0, 0}));
    int blocks = 0;
    const std::vector<uint8_t> raw = inflateStored(chunks[1].body, &blocks);
    EXPECT_EQ(blocks, 1);
    const std::vector<uint8_t> expected = {0, 255, 0, 0, 10, 20, 30, 10, 20, 30,
                                           0, 10, 20, 30, 10, 20, 30, 0, 0, 255};
    EXPECT_EQ(raw, expected);
}

TEST(PngWriter, LargeImageSpansSeveralStoredBlocks) {
    const int width = 300, height = 200;  // 180200 bytes of scanlines: three blocks
    png::RgbImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.set(x, y, static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x ^ y));
    const std::vector<Chunk> chunks = readChunks(png::encodeRgb8(image));
    ASSERT_EQ(chunks.size(), 3u);
    int blocks = 0;
    const std::vector<uint8_t> raw = inflateStored(chunks[1].body, &blocks);
    EXPECT_EQ(blocks, 3);
    ASSERT_EQ(raw.size(), static_cast<size_t>(height) * (width * 3 + 1));
    for (int y = 0; y < height; ++y) {
        const size_t row = static_cast<size_t>(y) * (width * 3 + 1);
        ASSERT_EQ(raw[row], 0);
        ASSERT_TRUE(std::equal(raw.begin() + row + 1, raw.begin() + row + 1 + width * 3,
                               image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * width * 3))
            << "row " << y;
    }
}

TEST(PngWriter, RefusesImpossibleSizes) {
    EXPECT_TRUE(png::encodeRgb8(0, 5, {}).empty());
    EXPECT_TRUE(png::encodeRgb8(2, 2, std::vector<uint8_t>(11)).empty());
    EXPECT_TRUE(png::encodeRgb8(-1, 1, std::vector<uint8_t>(3)).empty());
    std::string error;
    EXPECT_FALSE(png::writeRgb8(::testing::TempDir() + "empty.png", png::RgbImage(), error));
    EXPECT_FALSE(error.empty());
}

TEST(PngWriter, WritesTheFile) {
    const std::string path = ::testing::TempDir() + "png_writer_test.png";
    const png::RgbImage image(4, 4, 1, 2, 3);
    std::string error;
    ASSERT_TRUE(png::writeRgb8(path, image, error)) << error;
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::vector<uint8_t> bytes(4096);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    std::remove(path.c_str());
    EXPECT_EQ(bytes, png::encodeRgb8(image));
}

}  // namespace
