/*
 * Writes 8-bit RGB or RGBA rows to PNG files through libpng, reads PNG files back as 8-bit
 * samples, and draws filled rectangles and single pixels into an RGB image. Writing goes from
 * writeRgb8 through writePng, which checks its arguments and creates a pending file, to encode;
 * the file is committed only once encode succeeds. Reading goes from readPng, which checks the
 * signature, to decode, whose samples are then copied into the picture. A libpng error jumps back
 * into encode or decode, its text kept in a Failure that the caller turns into its error string.
 */
#include "image/png_writer.h"

#include "io/pending_file.h"
#include "io/regular_file.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace png {
namespace {

namespace fs = std::filesystem;

// What went wrong inside libpng, kept where its error handler can reach it.
struct Failure {
    char message[256] = "";
};

void fail(Failure& failure, const char* message) {
    // Cuts the text to 255 characters and a terminating null. The "%s" keeps a percent sign in the
    // message from being read as a format.
    std::snprintf(failure.message, sizeof failure.message, "%s", message);
}

// libpng leaves a failing call through here and longjmps back to the setjmp
// of encode() or decode().
[[noreturn]] void onError(png_structp png, png_const_charp message) {
    fail(*static_cast<Failure*>(png_get_error_ptr(png)), message);
    // The 1 becomes setjmp's result, which sends encode() or decode() into its cleanup branch.
    png_longjmp(png, 1);
}

// A warning never concerns a picture written here; don't clutter the output.
void onWarning(png_structp, png_const_charp) {}

struct Rows {
    int width;
    int height;
    int channels;
    const uint8_t* first;
    // Bytes from a row to the one below it in the picture; negative when the rows lie bottom first
    // in memory.
    std::ptrdiff_t stride;
};

// Compresses the rows into an open file. Errors arrive by longjmp, so no
// object with a destructor may live in this function.
bool encode(FILE* file, const Rows& rows, Failure& failure) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onError, onWarning);
    if (png == nullptr) {
        fail(failure, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        fail(failure, "out of memory");
        return false;
    }
    // Both structs are created before this point and not changed until the final destroy, so their
    // pointers still hold their values after a jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(rows.width), static_cast<png_uint_32>(rows.height), 8,
                 rows.channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // With a stride of -12, row 2 starts 24 bytes before `first`.
    for (int y = 0; y < rows.height; ++y) png_write_row(png, rows.first + y * rows.stride);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Samples of a decoded picture, allocated with calloc: decode() can't hold a
// vector across its setjmp.
struct Decoded {
    int width;
    int height;
    int channels;
    unsigned char* pixels;
};

// Reads the rest of a PNG whose signature has been read. Errors arrive by
// longjmp, so no object with a destructor may live in this function.
bool decode(FILE* file, Decoded& out, Failure& failure) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, onError, onWarning);
    if (png == nullptr) {
        fail(failure, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        fail(failure, "out of memory");
        return false;
    }
    // The samples hang on the caller's `out`, not on a local, because a local changed after setjmp
    // has no reliable value after the jump. A failure before the calloc finds the null that
    // readPng put there, which free() accepts.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::free(out.pixels);
        out.pixels = nullptr;
        return false;
    }
    png_init_io(png, file);
    // readPng has already consumed the signature, so libpng must not look for it again.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    png_set_expand(png);  // palette to RGB, grey to 8 bits, transparency to alpha
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    const int passes = png_set_interlace_handling(png);
    // Has to follow the transformations requested above: only then do the channel count, bit depth
    // and row size read below describe the converted rows.
    png_read_update_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int channels = png_get_channels(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    // The copy in readPng counts on packed rows of width * channels bytes. png_error does not
    // return but jumps to the branch above.
    if ((channels != 3 && channels != 4) || png_get_bit_depth(png, info) != 8 ||
        rowBytes != static_cast<size_t>(width) * channels)
        png_error(png, "unexpected sample layout");
    // The total must fit in a size_t, in which the row offsets below and readPng's copy are
    // computed.
    if (height > SIZE_MAX / rowBytes) png_error(png, "picture too large");
    out.pixels = static_cast<unsigned char*>(std::calloc(height, rowBytes));
    if (out.pixels == nullptr) png_error(png, "out of memory");
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.channels = channels;
    // Each interlace pass fills in more of the same rows.
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, out.pixels + y * rowBytes, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

// Negative sides become 0 and give an empty image. The buffer's size is computed from the clamped
// members, so they must be declared before `pixels`.
RgbImage::RgbImage(int w, int h, uint8_t r, uint8_t g, uint8_t b)
    : width(std::max(w, 0)), height(std::max(h, 0)), pixels(static_cast<size_t>(width) * height * 3) {
    fillRect(0, 0, width, height, r, g, b);
}

// Points outside the image are ignored. In an image 10 wide, (2, 1) starts at byte (1 * 10 + 2) *
// 3 = 36.
void RgbImage::set(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
    p[0] = r;
    p[1] = g;
    p[2] = b;
}

// Clips to the image before looping: x = -2 with w = 5 paints columns 0 to 2, and a zero or
// negative size paints nothing.
void RgbImage::fillRect(int x, int y, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, width), y1 = std::min(y + h, height);
    for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx) set(xx, yy, r, g, b);
}

bool writePng(const std::string& path, int width, int height, int channels, const uint8_t* firstRow,
              std::ptrdiff_t strideBytes, std::string& error) {
    const std::string cannot = "cannot write " + path + ": ";
    if (path.empty()) {
        error = "cannot write a picture without a file name";
        return false;
    }
    if (width <= 0 || height <= 0) {
        error = cannot + "the picture has no pixels";
        return false;
    }
    if (channels != 3 && channels != 4) {
        error = cannot + "a picture has 3 or 4 channels, not " + std::to_string(channels);
        return false;
    }
    const std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(width) * channels;
    // For 2 pixels of 3 channels a row takes 6 bytes, so strides from -5 to 5 are refused, while 6
    // or more (top row first) and -6 or less (bottom row first) pass.
    if (firstRow == nullptr || (strideBytes < rowBytes && strideBytes > -rowBytes)) {
        error = cannot + "no rows, or rows that overlap";
        return false;
    }

    // Pictures go into a folder such as out/ that a fresh checkout lacks; when
    // it can't be made, creating the file says why.
    const fs::path folder = fs::u8path(path).parent_path();
    std::error_code ec;
    if (!folder.empty()) fs::create_directories(folder, ec);
    PendingFile file;
    std::string why;
    if (!file.create(path, why)) {
        error = "cannot open " + path + " for writing: " + why;
        return false;
    }
    Failure failure;
    bool ok = encode(file.file(), Rows{width, height, channels, firstRow, strideBytes}, failure);
    // A failed commit puts its reason into `failure` too, so that one line below reports both
    // kinds of error.
    if (ok && !file.commit(why)) {
        ok = false;
        fail(failure, why.c_str());
    }
    if (!ok) error = cannot + failure.message;
    return ok;
}

// The pixel count is checked here because writePng gets only a bare pointer and can't tell how
// many bytes lie behind it.
bool writeRgb8(const std::string& path, const RgbImage& image, std::string& error) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height * 3) {
        error = "cannot write " + path + ": image has no pixels or a wrong pixel count";
        return false;
    }
    return writePng(path, image.width, image.height, 3, image.pixels.data(),
                    static_cast<std::ptrdiff_t>(image.width) * 3, error);
}

// The picture is emptied first, so a failed read doesn't leave earlier pixels in it.
bool readPng(const std::string& path, Picture& picture, std::string& error) {
    picture = Picture();
    FILE* file = openFile(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot open " + path + ": " + std::error_code(errno, std::generic_category()).message();
        return false;
    }
    unsigned char signature[8];
    // A file shorter than 8 bytes is refused here as well.
    if (std::fread(signature, 1, sizeof signature, file) != sizeof signature || png_sig_cmp(signature, 0, 8) != 0) {
        std::fclose(file);
        error = path + " is not a PNG file";
        return false;
    }
    Failure failure;
    Decoded decoded{0, 0, 0, nullptr};
    // On failure decode() has already freed its samples, so only the successful path has to free
    // them, once they are copied.
    const bool ok = decode(file, decoded, failure);
    std::fclose(file);
    if (!ok) {
        error = "cannot read " + path + ": " + failure.message;
        return false;
    }
    picture.width = decoded.width;
    picture.height = decoded.height;
    picture.channels = decoded.channels;
    picture.pixels.assign(decoded.pixels,
                          decoded.pixels + static_cast<size_t>(decoded.width) * decoded.height * decoded.channels);
    std::free(decoded.pixels);
    return true;
}

}  // namespace png
