// Pictures for scenes: every PNG and JPEG form comes out RGBA with its stored
// values, bottom row first; files cut short, corrupt, oversized or not
// pictures at all are refused with a reason. The fixtures are made by
// tests/support/make_test_pictures.sh, which holds the values below too.
#include "image/picture_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string kPictureDir = std::string(QUILLMOTH_SOURCE_DIR) + "/tests/support/pictures/";

std::vector<uint8_t> fixture(const std::string& name) {
    const std::string text = readFile(kPictureDir + name);
    return std::vector<uint8_t>(text.begin(), text.end());
}

using Rgba = std::array<int, 4>;
// A 4x3 fixture's pixels as made, top row first.
using Pixels4x3 = std::array<Rgba, 12>;

const Pixels4x3 kColour8 = {{
    {255, 0, 0, 255},
    {1, 2, 3, 255},
    {4, 5, 6, 255},
    {0, 255, 0, 255},  //
    {7, 8, 9, 255},
    {10, 11, 12, 128},
    {13, 14, 15, 64},
    {16, 17, 18, 255},  //
    {0, 0, 255, 255},
    {20, 40, 60, 102},
    {22, 23, 24, 255},
    {255, 255, 255, 204},
}};
const Pixels4x3 kGrey8 = {{
    {255, 255, 255, 255},
    {17, 17, 17, 255},
    {34, 34, 34, 255},
    {0, 0, 0, 255},  //
    {51, 51, 51, 200},
    {68, 68, 68, 150},
    {85, 85, 85, 100},
    {102, 102, 102, 50},  //
    {119, 119, 119, 255},
    {136, 136, 136, 255},
    {153, 153, 153, 255},
    {170, 170, 170, 128},
}};
const Pixels4x3 kColour16 = {{
    {65535, 0, 0, 65535},
    {4660, 22136, 39612, 65535},
    {1, 2, 3, 65535},
    {0, 65535, 0, 65535},  //
    {256, 257, 258, 32768},
    {4096, 8192, 12288, 65535},
    {65280, 65281, 65282, 1000},
    {30000, 40000, 50000, 65535},
    {0, 0, 65535, 65535},
    {7, 8, 9, 65534},
    {12345, 23456, 34567, 65535},
    {65535, 65535, 65535, 43690},
}};
const Pixels4x3 kGrey16 = {{
    {65535, 65535, 65535, 65535},
    {4660, 4660, 4660, 65535},
    {255, 255, 255, 65535},
    {0, 0, 0, 65535},  //
    {256, 256, 256, 65535},
    {1, 1, 1, 65535},
    {65534, 65534, 65534, 65535},
    {32768, 32768, 32768, 65535},  //
    {1000, 1000, 1000, 65535},
    {20000, 20000, 20000, 65535},
    {40000, 40000, 40000, 65535},
    {60000, 60000, 60000, 65535},
}};

// The pixel at x, y counted from the picture's top, as stored (bottom row first).
Rgba pixelFromTop(const Picture& picture, int x, int y) {
    const size_t bytes = static_cast<size_t>(picture.bitsPerChannel / 8);
    const size_t at = ((static_cast<size_t>(picture.height - 1 - y) * picture.width) + x) * 4 * bytes;
    Rgba rgba{};
    for (int c = 0; c < 4; ++c) {
        if (bytes == 2) {
            uint16_t value;
            std::memcpy(&value, &picture.pixels[at + c * 2], 2);
            rgba[c] = value;
        } else {
            rgba[c] = picture.pixels[at + c];
        }
    }
    return rgba;
}

std::string describe(const Rgba& rgba) {
    return "(" + std::to_string(rgba[0]) + "," + std::to_string(rgba[1]) + "," + std::to_string(rgba[2]) + "," +
           std::to_string(rgba[3]) + ")";
}

bool decodes(const std::vector<uint8_t>& bytes, Picture& picture) {
    std::string error;
    const bool ok = decodePicture(bytes.data(), bytes.size(), picture, error);
    EXPECT_TRUE(ok) << error;
    return ok;
}

TEST(PictureFile, EveryPngFormKeepsItsStoredValuesBottomRowFirst) {
    const struct {
        const char* file;
        // The form, as the file's header says it: checked, so a fixture
        // made again can't quietly become another form.
        int bitDepth;
        int colourType;  // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
        int interlace;
        const Pixels4x3& made;
        bool alpha;  // false: the made alpha is not in the file and comes out opaque
    } cases[] = {
        {"rgb8.png", 8, 2, 0, kColour8, false},    {"rgba8.png", 8, 6, 0, kColour8, true},
        {"grey8.png", 8, 0, 0, kGrey8, false},     {"grey_alpha8.png", 8, 4, 0, kGrey8, true},
        {"palette8.png", 8, 3, 0, kColour8, true}, {"interlaced8.png", 8, 6, 1, kColour8, true},
        {"rgb16.png", 16, 2, 0, kColour16, false}, {"rgba16.png", 16, 6, 0, kColour16, true},
        {"grey16.png", 16, 0, 0, kGrey16, false},  {"grey4.png", 4, 0, 0, kGrey8, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> bytes = fixture(c.file);
        ASSERT_GT(bytes.size(), 29u);
        EXPECT_EQ(bytes[24], c.bitDepth);
        EXPECT_EQ(bytes[25], c.colourType);
        EXPECT_EQ(bytes[28], c.interlace);
        Picture picture;
        if (!decodes(bytes, picture)) continue;
        EXPECT_EQ(picture.width, 4);
        EXPECT_EQ(picture.height, 3);
        // Fewer than 8 bits are widened to 8.
        const int bits = c.bitDepth == 16 ? 16 : 8;
        EXPECT_EQ(picture.bitsPerChannel, bits);
        ASSERT_EQ(picture.pixels.size(), 4u * 3 * 4 * (bits / 8));
        const int opaque = bits == 16 ? 65535 : 255;
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x) {
                Rgba expected = c.made[y * 4 + x];
                if (!c.alpha) expected[3] = opaque;
                EXPECT_EQ(describe(pixelFromTop(picture, x, y)), describe(expected)) << "at " << x << "," << y;
            }
        }
    }
}

TEST(PictureFile, TheFirstPixelIsTheBottomLeftCorner) {
    Picture picture;
    ASSERT_TRUE(decodes(fixture("rgba8.png"), picture));
    const std::vector<uint8_t> first(picture.pixels.begin(), picture.pixels.begin() + 4);
    const std::vector<uint8_t> last(picture.pixels.end() - 4, picture.pixels.end());
    EXPECT_EQ(first, (std::vector<uint8_t>{0, 0, 255, 255}));  // blue, bottom left
    EXPECT_EQ(last, (std::vector<uint8_t>{0, 255, 0, 255}));   // green, top right
}

TEST(PictureFile, JpegBlocksComeOutNearTheirColoursBottomRowFirst) {
    // Lossy, so within a few steps: flat blocks of one colour each keep close.
    const int kTolerance = 6;
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
    const Rgba dark{51, 51, 51, 255}, light{204, 204, 204, 255};
    const struct {
        const char* file;
        uint8_t frameMarker;  // 0xC0 baseline, 0xC2 progressive
        int width, height;
        // Points counted from the top, with the colour there.
        std::vector<std::pair<std::array<int, 2>, Rgba>> points;
    } cases[] = {
        {"baseline.jpg",
         0xC0,
         32,
         32,
         {{{0, 0}, red}, {{31, 0}, green}, {{0, 31}, blue}, {{31, 31}, white}, {{8, 8}, red}, {{24, 24}, white}}},
        {"progressive.jpg",
         0xC2,
         32,
         32,
         {{{0, 0}, red}, {{31, 0}, green}, {{0, 31}, blue}, {{31, 31}, white}, {{24, 8}, green}, {{8, 24}, blue}}},
        {"grey.jpg", 0xC0, 16, 8, {{{0, 0}, dark}, {{0, 7}, dark}, {{15, 0}, light}, {{15, 7}, light}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> bytes = fixture(c.file);
        const uint8_t marker[2] = {0xFF, c.frameMarker};
        EXPECT_NE(std::search(bytes.begin(), bytes.end(), marker, marker + 2), bytes.end());
        Picture picture;
        if (!decodes(bytes, picture)) continue;
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
        EXPECT_EQ(picture.bitsPerChannel, 8);
        ASSERT_EQ(picture.pixels.size(), static_cast<size_t>(c.width) * c.height * 4);
        for (const auto& point : c.points) {
            const Rgba got = pixelFromTop(picture, point.first[0], point.first[1]);
            for (int channel = 0; channel < 4; ++channel)
                EXPECT_LE(std::abs(got[channel] - point.second[channel]), kTolerance)
                    << describe(got) << " at " << point.first[0] << "," << point.first[1];
        }
    }
}

// ISO 3309's CRC, bit by bit: the PNG chunks' checksum.
uint32_t chunkCrc(const uint8_t* bytes, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void putBe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// The chunk at `at` (its length field) with its checksum made right again.
void fixChunkCrc(std::vector<uint8_t>& bytes, size_t at) {
    const uint32_t length =
        (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) | (uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
    putBe32(bytes, at + 8 + length, chunkCrc(&bytes[at + 4], length + 4));
}

// rgba8.png with its header claiming another size and depth, checksum right.
std::vector<uint8_t> pngClaiming(uint32_t width, uint32_t height, uint8_t bitDepth = 8) {
    std::vector<uint8_t> bytes = fixture("rgba8.png");
    putBe32(bytes, 16, width);
    putBe32(bytes, 20, height);
    bytes[24] = bitDepth;
    fixChunkCrc(bytes, 8);
    return bytes;
}

// baseline.jpg with its frame header claiming another size.
std::vector<uint8_t> jpegClaiming(uint16_t width, uint16_t height) {
    std::vector<uint8_t> bytes = fixture("baseline.jpg");
    const uint8_t marker[2] = {0xFF, 0xC0};
    const size_t at = std::search(bytes.begin(), bytes.end(), marker, marker + 2) - bytes.begin();
    bytes[at + 5] = static_cast<uint8_t>(height >> 8);
    bytes[at + 6] = static_cast<uint8_t>(height);
    bytes[at + 7] = static_cast<uint8_t>(width >> 8);
    bytes[at + 8] = static_cast<uint8_t>(width);
    return bytes;
}

std::vector<uint8_t> firstBytes(const std::vector<uint8_t>& bytes, size_t count) {
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + count);
}

std::vector<uint8_t> text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(PictureFile, RefusesWhatIsNoWholePictureWithAReason) {
    const std::vector<uint8_t> png = fixture("rgba8.png");
    const std::vector<uint8_t> jpeg = fixture("baseline.jpg");
    const std::vector<uint8_t> progressive = fixture("progressive.jpg");
    // The IDAT chunk starts at 33 (its data at 41) in rgba8.png.
    ASSERT_EQ(std::string(png.begin() + 37, png.begin() + 41), "IDAT");
    std::vector<uint8_t> flippedBit = png;
    flippedBit[50] ^= 0x10;
    std::vector<uint8_t> badZlib = png;
    badZlib[41] = 0x00;  // no deflate method in the stream's header
    fixChunkCrc(badZlib, 33);
    // baseline.jpg's one scan has its data from 285 to its end marker at
    // 307; progressive.jpg's first scan starts at 227 and ends at the
    // tables of the next, at 258. Cut there, the decoder would show them.
    ASSERT_EQ(jpeg[271] * 256 + jpeg[272], 0xFFDA);
    ASSERT_EQ(jpeg[307] * 256 + jpeg[308], 0xFFD9);
    ASSERT_EQ(progressive[227] * 256 + progressive[228], 0xFFDA);
    ASSERT_EQ(progressive[258] * 256 + progressive[259], 0xFFC4);
    // An end-of-image marker inside a comment, then the file cut: the
    // marker is no end because it is inside a segment.
    std::vector<uint8_t> commentedEnd = firstBytes(jpeg, 2);
    for (uint8_t b : {0xFF, 0xFE, 0x00, 0x04, 0xFF, 0xD9}) commentedEnd.push_back(b);
    commentedEnd.insert(commentedEnd.end(), jpeg.begin() + 2, jpeg.begin() + 296);

    // A table of more than the 256 codes a JPEG may hold (its first DHT's
    // counts from 182), scans using Huffman tables 3 that nothing defined
    // (its scan's selectors at 277), a component using quantization table 3
    // that nothing defined (its frame's at 170): the decoder trusts all three.
    ASSERT_EQ(jpeg[177] * 256 + jpeg[178], 0xFFC4);
    ASSERT_EQ(jpeg[158] * 256 + jpeg[159], 0xFFC0);
    std::vector<uint8_t> tooManyCodes = jpeg;
    tooManyCodes[196] = 200;
    tooManyCodes[197] = 200;
    std::vector<uint8_t> undefinedHuffman = jpeg;
    undefinedHuffman[277] = 0x33;
    std::vector<uint8_t> undefinedQuantization = jpeg;
    undefinedQuantization[170] = 3;
    // No scan at all, and a progressive JPEG whose first scan (of DC values,
    // the only one for them) leaves out its third component (its count at
    // 231, that component's id and tables at 236): the decoder would show
    // memory it never set for them.
    std::vector<uint8_t> noScan = firstBytes(jpeg, 271);
    noScan.push_back(0xFF);
    noScan.push_back(0xD9);
    ASSERT_EQ(progressive[231], 3);
    ASSERT_EQ(progressive[236], 3);
    std::vector<uint8_t> missingComponent = firstBytes(progressive, 229);
    for (uint8_t b : {0x00, 0x0A, 0x02}) missingComponent.push_back(b);
    missingComponent.insert(missingComponent.end(), progressive.begin() + 232, progressive.begin() + 236);
    missingComponent.insert(missingComponent.end(), progressive.begin() + 238, progressive.end());
    // A quantization table's segment a byte short (its length at 22): the
    // decoder refuses it without a reason of its own.
    ASSERT_EQ(jpeg[20] * 256 + jpeg[21], 0xFFDB);
    std::vector<uint8_t> shortSegment = jpeg;
    shortSegment[23] -= 1;

    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string error;
    } cases[] = {
        {"empty", {}, "is empty"},
        {"text", text("uniform sampler2D tLogo;\n"), "is not a PNG or JPEG picture"},
        {"a GIF", text("GIF89a\x04\x00\x03\x00"), "is not a PNG or JPEG picture"},
        {"the PNG signature alone", firstBytes(png, 8), "is cut short"},
        {"a PNG cut in its header", firstBytes(png, 20), "is cut short"},
        {"a PNG cut in its pixels", firstBytes(png, 60), "is cut short"},
        {"a PNG without its end chunk", firstBytes(png, png.size() - 12), "is cut short"},
        {"a PNG short of its last byte", firstBytes(png, png.size() - 1), "is cut short"},
        {"a PNG with a bit flipped", flippedBit, "is corrupt (its IDAT chunk fails its checksum)"},
        {"a PNG whose pixels are no deflate stream", badZlib, "can't be decoded (bad zlib header)"},
        {"a JPEG cut in its tables", firstBytes(jpeg, 200), "is cut short"},
        {"a JPEG cut in its scan", firstBytes(jpeg, 296), "is cut short"},
        {"a JPEG without its end marker", firstBytes(jpeg, 307), "is cut short"},
        {"a progressive JPEG cut after its first scan", firstBytes(progressive, 258), "is cut short"},
        {"a JPEG cut, an end marker in its comment", commentedEnd, "is cut short"},
        {"a JPEG with too many codes", tooManyCodes, "is corrupt (a Huffman table holds more than 256 codes)"},
        {"a JPEG using an undefined Huffman table", undefinedHuffman,
         "is corrupt (a scan uses a table that was never defined)"},
        {"a JPEG using an undefined quantization table", undefinedQuantization,
         "is corrupt (a scan uses a table that was never defined)"},
        {"a JPEG without a scan", noScan, "is corrupt (a colour channel has no image data)"},
        {"a JPEG leaving a component out", missingComponent, "is corrupt (a colour channel has no image data)"},
        {"a JPEG segment a byte short", shortSegment, "can't be decoded"},
        {"a PNG 20000 wide", pngClaiming(20000, 10), "is 20000x10, larger than 16384x16384"},
        {"a JPEG 20000 high", jpegClaiming(10, 20000), "is 10x20000, larger than 16384x16384"},
        {"a PNG 0 wide", pngClaiming(0, 3), "is 0x3, a picture without pixels"},
        {"a JPEG 0 high", jpegClaiming(32, 0), "is 32x0, a picture without pixels"},
        {"a PNG of 16-bit channels, too many bytes", pngClaiming(16384, 16384, 16),
         "is 16384x16384 with 16-bit channels, 2048 MiB of pixels, over the limit of 256 MiB"},
        {"a PNG a row past the bytes allowed", pngClaiming(8192, 8193),
         "is 8192x8193, 257 MiB of pixels, over the limit of 256 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Picture picture;
        picture.width = 7;  // anything left from before goes
        std::string error;
        EXPECT_FALSE(decodePicture(c.bytes.data(), c.bytes.size(), picture, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(picture.width, 0);
        EXPECT_TRUE(picture.pixels.empty());
    }
}

TEST(PictureFile, APictureOfTheMostBytesAllowedPassesTheSizeCheck) {
    // 16384x4096 RGBA8 is 256 MiB, the limit: refused only because its
    // pixels aren't there.
    const std::vector<uint8_t> bytes = pngClaiming(16384, 4096);
    Picture picture;
    std::string error;
    EXPECT_FALSE(decodePicture(bytes.data(), bytes.size(), picture, error));
    EXPECT_EQ(error.rfind("can't be decoded (", 0), 0u) << error;
}

TEST(PictureFile, ReadsARegularFileAndRefusesAnythingElse) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    Picture picture;
    std::string error;
    EXPECT_TRUE(readPictureFile(kPictureDir + "palette8.png", picture, error)) << error;
    EXPECT_EQ(picture.width, 4);
    EXPECT_EQ(picture.height, 3);

    EXPECT_FALSE(readPictureFile(dir.path(), picture, error));
    EXPECT_EQ(error, "is a directory, not a regular file");
    EXPECT_TRUE(picture.pixels.empty());

    EXPECT_FALSE(readPictureFile(dir.path() + "/missing.png", picture, error));
    EXPECT_EQ(error.rfind("cannot open", 0), 0u) << error;

    writeFile(dir.path() + "/empty.png", std::string());
    EXPECT_FALSE(readPictureFile(dir.path() + "/empty.png", picture, error));
    EXPECT_EQ(error, "is empty");
}

}  // namespace
