/*
 * Writes small patterned pictures with the PNG writer, decodes them again and compares the pixels
 * byte for byte with values computed separately. The main path runs from layOut, which places the
 * pattern in a caller-style buffer, through png::writePng to png::readPng, whose result must equal
 * expectedPixels. Where ffmpeg is present it serves as a second decoder and as a source of layouts
 * the writer does not produce, and libpng is called directly for an interlaced file. The failure
 * cases also check the error text, the output fields and which files are left in the temporary
 * folder.
 */
#include "image/png_writer.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A sample that differs between neighbouring pixels, rows and channels, so a
// misplaced row or swapped channel shows.
uint8_t sample(int x, int y, int c) { return static_cast<uint8_t>(x * 37 + y * 101 + c * 71 + (x * y) % 13); }

// The picture as it should decode: top to bottom, no padding.
std::vector<uint8_t> expectedPixels(int width, int height, int channels) {
    // The byte for channel c of pixel (x, y) ends up at (y * width + x) * channels + c, the order
    // a decoded Picture is compared in.
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) pixels.push_back(sample(x, y, c));
    return pixels;
}

// The same picture laid out in a caller's buffer: each row `stride` bytes
// apart (padding holds junk), bottom row first when `bottomUp`.
struct Buffer {
    std::vector<uint8_t> bytes;
    // Points into bytes at the picture's top row, which is the last row in memory when bottom up.
    // Moving a Buffer keeps it valid, but a copy would still point into the source's bytes.
    const uint8_t* firstRow;
    // Signed distance in bytes from one picture row to the next one down, negative for a bottom-up
    // buffer.
    std::ptrdiff_t stride;
};

Buffer layOut(int width, int height, int channels, int padding, bool bottomUp) {
    // With width 19, 3 channels and padding 7, a row takes 64 bytes. For 7 rows bottom up, picture
    // row 0 then sits at 6 * 64 = 384 and row 6 at 0, so firstRow is bytes + 384 and stride is
    // -64.
    const int rowBytes = width * channels + padding;
    // Filled with 0xEE first and overwritten only where there are pixels, so a writer that ran
    // into the padding would produce pixels that don't match.
    Buffer buffer{std::vector<uint8_t>(static_cast<size_t>(rowBytes) * height, 0xEE), nullptr, 0};
    for (int y = 0; y < height; ++y) {
        const int at = (bottomUp ? height - 1 - y : y) * rowBytes;
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) buffer.bytes[at + x * channels + c] = sample(x, y, c);
    }
    // Taken once the vector has its final size, since a later reallocation would leave the pointer
    // dangling.
    buffer.firstRow = buffer.bytes.data() + (bottomUp ? static_cast<size_t>(rowBytes) * (height - 1) : 0);
    buffer.stride = bottomUp ? -rowBytes : rowBytes;
    return buffer;
}

// Everything a command prints on stdout. ffmpeg is the build machine's: the
// Windows build's tests, run under wine, have none and skip its cases.
#ifdef _WIN32
constexpr bool kHaveFfmpeg = false;
// Needed although the tests skip before calling it: kHaveFfmpeg is an ordinary constant, so the
// test bodies are still compiled here.
bool runForOutput(const std::string&, std::string&) { return false; }
#else
constexpr bool kHaveFfmpeg = true;
bool runForOutput(const std::string& command, std::string& out) {
    // Cleared before popen so that a failed start leaves no output from an earlier command.
    out.clear();
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    // The output is binary, so chunks are appended with their length; zero bytes are kept and a
    // short read adds only what arrived.
    char chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, got);
    // Success means the command exited with status 0. On failure, out still holds whatever was
    // printed before.
    return pclose(pipe) == 0;
}
#endif

TEST(PngWriter, RowsInAnyLayoutReadBackTopToBottom) {
    const struct {
        int channels;
        int padding;
        bool bottomUp;
    } cases[] = {
        {3, 0, false}, {3, 5, false}, {3, 0, true}, {3, 7, true},
        {4, 0, false}, {4, 3, false}, {4, 0, true}, {4, 16, true},
    };
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const int width = 19, height = 7;
    // The cases share one path, so from the second on the write also has to replace the previous
    // picture.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, padding " << c.padding
                                        << (c.bottomUp ? ", bottom up" : ", top down"));
        const Buffer buffer = layOut(width, height, c.channels, c.padding, c.bottomUp);
        const std::string path = dir.path() + "/picture.png";
        std::string error;
        ASSERT_TRUE(png::writePng(path, width, height, c.channels, buffer.firstRow, buffer.stride, error)) << error;
        png::Picture picture;
        ASSERT_TRUE(png::readPng(path, picture, error)) << error;
        EXPECT_EQ(picture.width, width);
        EXPECT_EQ(picture.height, height);
        EXPECT_EQ(picture.channels, c.channels);
        EXPECT_EQ(picture.pixels, expectedPixels(width, height, c.channels));
    }
}

TEST(PngWriter, RgbImageReadsBackAsDrawn) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    png::RgbImage image(3, 2, 10, 20, 30);
    image.set(0, 0, 255, 0, 0);
    image.set(2, 1, 0, 0, 255);
    image.set(5, 5, 1, 2, 3);              // outside: ignored
    // The rectangle covers rows -4 to 0 of column 1, so only pixel (1, 0) changes.
    image.fillRect(1, -4, 1, 5, 7, 8, 9);  // clipped to its first row
    const std::string path = dir.path() + "/image.png";
    std::string error;
    ASSERT_TRUE(png::writeRgb8(path, image, error)) << error;
    png::Picture picture;
    ASSERT_TRUE(png::readPng(path, picture, error)) << error;
    EXPECT_EQ(picture.width, 3);
    EXPECT_EQ(picture.height, 2);
    EXPECT_EQ(picture.channels, 3);
    // Top row: the red pixel, the filled rectangle, background. Bottom row: two background pixels,
    // then the blue one at (2, 1).
    const std::vector<uint8_t> expected = {255, 0,  0,  7,  8,  9,  10, 20, 30,  //
                                           10,  20, 30, 10, 20, 30, 0,  0,  255};
    EXPECT_EQ(picture.pixels, expected);
}

TEST(PngWriter, AnotherDecoderSeesTheSamePixels) {
    if (!kHaveFfmpeg) GTEST_SKIP() << "no ffmpeg beside these tests";
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // Large enough for every filter type and several compressed blocks.
    const int width = 300, height = 200;
    for (const int channels : {3, 4}) {
        SCOPED_TRACE(channels);
        const Buffer buffer = layOut(width, height, channels, 0, true);
        const std::string path = dir.path() + "/big.png";
        std::string error;
        ASSERT_TRUE(png::writePng(path, width, height, channels, buffer.firstRow, buffer.stride, error)) << error;
        std::string raw;
        // The output format follows the channel count, so ffmpeg neither drops nor adds alpha and
        // its bytes can be compared directly. For 3 channels that is 300 * 200 * 3 = 180000 bytes.
        ASSERT_TRUE(runForOutput(
            "ffmpeg -v error -i '" + path + "' -f rawvideo -pix_fmt " + (channels == 4 ? "rgba" : "rgb24") + " -",
            raw));
        const std::vector<uint8_t> expected = expectedPixels(width, height, channels);
        // Compared inside EXPECT_TRUE so that a mismatch doesn't print both binary buffers.
        EXPECT_TRUE(raw == std::string(expected.begin(), expected.end()));
    }
}

TEST(PngWriter, RefusesBadPicturesAndLeavesAnOldFileAlone) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.path() + "/kept.png";
    writeFile(path, "old");
    // Long enough for the widest case below, 1000001 RGB pixels, so that case describes readable
    // memory and fails on its width alone.
    const std::vector<uint8_t> row(3 * 1000001, 1);
    // Four RGB pixels need 12 bytes, so a stride of 11 makes two rows share a byte. The bottom-up
    // case starts at byte 11 so that its second row lands at byte 0, still inside the buffer.
    const struct {
        const char* what;
        int width, height, channels;
        const uint8_t* firstRow;
        std::ptrdiff_t stride;
    } cases[] = {
        {"no width", 0, 1, 3, row.data(), 3},
        {"negative height", 1, -1, 3, row.data(), 3},
        {"two channels", 1, 1, 2, row.data(), 2},
        {"five channels", 1, 1, 5, row.data(), 5},
        {"no rows", 1, 1, 3, nullptr, 3},
        {"overlapping rows", 4, 2, 3, row.data(), 11},
        {"overlapping bottom-up rows", 4, 2, 3, row.data() + 11, -11},
        {"zero stride", 1, 1, 3, row.data(), 0},
        {"wider than libpng accepts", 1000001, 1, 3, row.data(), 3 * 1000001},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(png::writePng(path, c.width, c.height, c.channels, c.firstRow, c.stride, error)) << c.what;
        EXPECT_NE(error.find(path), std::string::npos) << c.what << ": " << error;
    }
    // Keeps its 2 by 2 size but holds 11 bytes instead of 12, so size and pixel data disagree.
    const png::RgbImage wrongCount = [] {
        png::RgbImage image(2, 2);
        image.pixels.pop_back();
        return image;
    }();
    for (const png::RgbImage& image : {png::RgbImage(), wrongCount}) {
        std::string error;
        EXPECT_FALSE(png::writeRgb8(path, image, error));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(readFile(path), "old");
    // The exact listing also rules out a partial or temporary file left beside the old one.
    EXPECT_EQ(listFiles(dir.path()), std::vector<std::string>{"kept.png"});
}

TEST(PngWriter, UnwritablePathIsAnErrorAndLeavesNoFile) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    writeFile(dir.path() + "/plain", "a file, not a folder");
    writeFile(dir.path() + "/folder/inside", "x");
    const png::RgbImage image(2, 2, 9, 9, 9);
    // In turn: a parent that is a plain file, a folder that would have to be created beneath that
    // file, a target that is itself a folder, and an empty path.
    for (const std::string& path :
         {dir.path() + "/plain/x.png", dir.path() + "/plain/deeper/x.png", dir.path() + "/folder", std::string()}) {
        std::string error;
        EXPECT_FALSE(png::writeRgb8(path, image, error)) << path;
        EXPECT_FALSE(error.empty()) << path;
    }
    EXPECT_EQ(readFile(dir.path() + "/plain"), "a file, not a folder");
    EXPECT_EQ(listFiles(dir.path()), (std::vector<std::string>{"folder", "folder/inside", "plain"}));
}

TEST(PngWriter, CreatesFoldersAndReplacesAWholeFile) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // Neither out nor sheets exists yet; the first write has to create both.
    const std::string path = dir.path() + "/out/sheets/sheet.png";
    std::string error;
    ASSERT_TRUE(png::writeRgb8(path, png::RgbImage(64, 64, 1, 2, 3), error)) << error;
    // A smaller picture over a larger file: nothing of the old one may remain.
    const std::string before = readFile(path);
    ASSERT_TRUE(png::writeRgb8(path, png::RgbImage(1, 1, 4, 5, 6), error)) << error;
    // A PNG decoder can stop at the end chunk and never notice leftover bytes after it, so the
    // file size is checked as well as the pixels.
    EXPECT_LT(readFile(path).size(), before.size());
    png::Picture picture;
    ASSERT_TRUE(png::readPng(path, picture, error)) << error;
    EXPECT_EQ(picture.pixels, (std::vector<uint8_t>{4, 5, 6}));
    EXPECT_EQ(listFiles(dir.path()), (std::vector<std::string>{"out", "out/sheets", "out/sheets/sheet.png"}));
}

// Raw samples in ffmpeg's pixel format `format`, encoded by ffmpeg as PNG.
bool ffmpegPng(const std::string& folder, const char* format, int width, int height,
               const std::vector<uint8_t>& samples, const std::string& png) {
    const std::string raw = folder + "/samples.raw";
    writeFile(raw, samples);
    std::string ignored;
    // Input and output use the same pixel format, so ffmpeg stores the samples without converting
    // them. The option -y lets it overwrite an existing file without asking.
    return runForOutput("ffmpeg -v error -y -f rawvideo -pix_fmt " + std::string(format) + " -s " +
                            std::to_string(width) + "x" + std::to_string(height) + " -i '" + raw + "' -pix_fmt " +
                            format + " '" + png + "'",
                        ignored);
}

TEST(PngReader, ExpandsOtherLayoutsToRgbOrRgba) {
    if (!kHaveFfmpeg) GTEST_SKIP() << "no ffmpeg beside these tests";
    // Gray is repeated into three channels, and an alpha sample makes it four: ya8 0x10, 0x80
    // becomes 0x10, 0x10, 0x10, 0x80. Sixteen-bit samples are given high byte first and come back
    // as that byte, so 0x12, 0x34 reads as 0x12.
    const struct {
        const char* format;
        std::vector<uint8_t> samples;  // two pixels
        int channels;
        std::vector<uint8_t> expected;
    } cases[] = {
        {"gray", {0x10, 0xF0}, 3, {0x10, 0x10, 0x10, 0xF0, 0xF0, 0xF0}},
        {"ya8", {0x10, 0x80, 0xF0, 0xFF}, 4, {0x10, 0x10, 0x10, 0x80, 0xF0, 0xF0, 0xF0, 0xFF}},
        {"gray16be", {0x12, 0x34, 0xAB, 0xCD}, 3, {0x12, 0x12, 0x12, 0xAB, 0xAB, 0xAB}},
        {"rgb48be", {1, 0, 2, 0, 3, 0, 4, 9, 5, 9, 6, 9}, 3, {1, 2, 3, 4, 5, 6}},
        {"rgba64be", {1, 0, 2, 0, 3, 0, 4, 0, 5, 9, 6, 9, 7, 9, 8, 9}, 4, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string path = dir.path() + "/" + c.format + ".png";
        ASSERT_TRUE(ffmpegPng(dir.path(), c.format, 2, 1, c.samples, path));
        png::Picture picture;
        std::string error;
        ASSERT_TRUE(png::readPng(path, picture, error)) << error;
        EXPECT_EQ(picture.width, 2);
        EXPECT_EQ(picture.height, 1);
        EXPECT_EQ(picture.channels, c.channels);
        EXPECT_EQ(picture.pixels, c.expected);
    }
}

// An interlaced RGB picture, which neither the writer nor ffmpeg makes.
bool writeInterlaced(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Errors in the libpng calls below jump back here. The branch uses only png, info and file,
    // which are set before setjmp and not changed before a possible jump, so their values are
    // still defined.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Adam7 takes seven passes. Full rows are handed over in each one, and libpng picks out the
    // pixels that belong to the current pass.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < height; ++y) png_write_row(png, pixels.data() + static_cast<size_t>(y) * width * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered data, so a late write failure shows up here.
    return std::fclose(file) == 0;
}

TEST(PngReader, ReadsInterlacedPictures) {
    if (!kHaveFfmpeg) GTEST_SKIP() << "no ffmpeg beside these tests";
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const int width = 13, height = 11;  // not a multiple of the 8x8 pattern
    const std::vector<uint8_t> pixels = expectedPixels(width, height, 3);
    const std::string path = dir.path() + "/interlaced.png";
    ASSERT_TRUE(writeInterlaced(path, width, height, pixels));
    png::Picture picture;
    std::string error;
    ASSERT_TRUE(png::readPng(path, picture, error)) << error;
    EXPECT_EQ(picture.width, width);
    EXPECT_EQ(picture.height, height);
    EXPECT_EQ(picture.pixels, pixels);
}

TEST(PngReader, RefusesMissingAndBrokenFiles) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string good = dir.path() + "/good.png";
    const Buffer buffer = layOut(40, 30, 3, 0, false);
    std::string error;
    ASSERT_TRUE(png::writePng(good, 40, 30, 3, buffer.firstRow, buffer.stride, error)) << error;
    const std::string bytes = readFile(good);
    // Ensures that the halfway point used below lies beyond the 8-byte signature and the 25-byte
    // header chunk.
    ASSERT_GT(bytes.size(), 100u);
    std::string flipped = bytes;
    flipped[flipped.size() / 2] ^= 0x40;  // inside the image data: its CRC no longer matches
    // The cuts follow the PNG layout: 8 bytes keep just the signature, and dropping the last 12
    // removes exactly the end chunk (length, type and CRC, no data).
    const struct {
        const char* name;
        std::string content;
    } files[] = {
        {"empty.png", ""},
        {"text.png", "not a picture at all"},
        {"signature_only.png", bytes.substr(0, 8)},
        {"truncated.png", bytes.substr(0, bytes.size() / 2)},
        {"no_end.png", bytes.substr(0, bytes.size() - 12)},
        {"flipped.png", flipped},
    };
    for (const auto& f : files) writeFile(dir.path() + "/" + f.name, f.content);
    // The folder itself is tried too, as a path that exists but is not a regular file.
    std::vector<std::string> paths = {dir.path() + "/missing.png", dir.path()};
    for (const auto& f : files) paths.push_back(dir.path() + "/" + f.name);
    for (const std::string& path : paths) {
        png::Picture picture;
        // Filled in beforehand so that the checks below prove a failed read resets the picture,
        // not merely that it was never touched.
        picture.width = 5;
        picture.pixels = {1, 2, 3};
        // The folder's path is a prefix of the others, so a message left from missing.png would
        // satisfy the search when the folder itself is read.
        error.clear();
        EXPECT_FALSE(png::readPng(path, picture, error)) << path;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_EQ(picture.width, 0) << path;
        EXPECT_TRUE(picture.pixels.empty()) << path;
    }
}

}  // namespace
