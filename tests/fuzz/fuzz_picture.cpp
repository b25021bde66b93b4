// Pictures: decoding any bytes never crashes, hangs or holds more than its
// limits, and whatever it accepts is a whole picture of the size it says.
#include "image/picture_file.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Picture picture;
    std::string error;
    if (!decodePicture(data, size, picture, error)) {
        // A reason of one line, and nothing of a picture left.
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();
        if (picture.width != 0 || picture.height != 0 || !picture.pixels.empty()) std::abort();
        return 0;
    }
    if (picture.width < 1 || picture.width > kMaxPictureSide) std::abort();
    if (picture.height < 1 || picture.height > kMaxPictureSide) std::abort();
    if (picture.bitsPerChannel != 8 && picture.bitsPerChannel != 16) std::abort();
    const uint64_t bytes = static_cast<uint64_t>(picture.width) * static_cast<uint64_t>(picture.height) * 4 *
                           static_cast<uint64_t>(picture.bitsPerChannel / 8);
    if (bytes > kMaxPictureBytes || picture.pixels.size() != bytes) std::abort();
    return 0;
}
