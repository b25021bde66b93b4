// The pixels come from stb_image, kept private to this file (its functions
// are static: a static library of the release builds may carry its own
// copy). stb_image trusts its input more than a player can: it takes a PNG
// short of its last bytes, skips the PNG's checksums, and trusts a JPEG's
// Huffman tables' counts and that every table a scan uses was defined (it
// reads and writes out of its arrays otherwise). So each file is walked
// first, chunk by chunk or marker by marker to its end, with those facts and
// the header's size checked on the way, before a pixel is decoded.
#include "image/picture_file.h"

#include "io/byte_order.h"
#include "io/regular_file.h"

#include <array>
#include <climits>
#include <cstring>
#include <new>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#include <stb_image.h>

static_assert(kMaxPictureFileBytes <= INT_MAX, "stb_image takes a file's size as an int");

namespace {

const char* const kCutShort = "is cut short";

enum class PictureFormat { Png, Jpeg };

// What a file's structure says before any pixel is decoded.
struct PictureHeader {
    PictureFormat format = PictureFormat::Png;
    int64_t width = 0;
    int64_t height = 0;
    int bitsPerChannel = 8;
};

bool sniffPictureFormat(const uint8_t* bytes, size_t size, PictureFormat& format) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static const uint8_t kJpeg[3] = {0xFF, 0xD8, 0xFF};  // start of image, then the first marker
    if (size >= sizeof kPng && std::memcmp(bytes, kPng, sizeof kPng) == 0) {
        format = PictureFormat::Png;
    } else if (size >= sizeof kJpeg && std::memcmp(bytes, kJpeg, sizeof kJpeg) == 0) {
        format = PictureFormat::Jpeg;
    } else {
        return false;
    }
    return true;
}

// The CRC-32 of PNG chunks (ISO 3309's polynomial, reflected), eight bytes a
// step through eight tables: a large PNG is checked at memory speed.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr CrcTables makeCrcTables() {
    CrcTables tables{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        tables[0][i] = c;
    }
    for (size_t k = 1; k < 8; ++k)
        for (size_t i = 0; i < 256; ++i) tables[k][i] = (tables[k - 1][i] >> 8) ^ tables[0][tables[k - 1][i] & 0xFF];
    return tables;
}

constexpr CrcTables kCrc = makeCrcTables();

uint32_t crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (; n >= 8; p += 8, n -= 8) {
        const uint32_t low = c ^ readLittle32(p);
        const uint32_t high = readLittle32(p + 4);
        c = kCrc[7][low & 0xFF] ^ kCrc[6][(low >> 8) & 0xFF] ^ kCrc[5][(low >> 16) & 0xFF] ^ kCrc[4][low >> 24] ^
            kCrc[3][high & 0xFF] ^ kCrc[2][(high >> 8) & 0xFF] ^ kCrc[1][(high >> 16) & 0xFF] ^ kCrc[0][high >> 24];
    }
    for (; n > 0; ++p, --n) c = kCrc[0][(c ^ *p) & 0xFF] ^ (c >> 8);
    return ~c;
}

// "its IDAT" for a message, or "a" when the type is no name.
std::string chunkName(const uint8_t* type) {
    for (int i = 0; i < 4; ++i) {
        const uint8_t c = type[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return "a";
    }
    return "its " + std::string(reinterpret_cast<const char*>(type), 4);
}

// Walks a PNG's chunks from its header to its end chunk, checking each one's
// CRC: "" with the header's facts, or why the file is refused.
std::string walkPng(const uint8_t* bytes, size_t size, PictureHeader& header) {
    size_t at = 8;
    for (bool first = true;; first = false) {
        // A chunk is its length, its type, its data and its CRC.
        if (size - at < 12) return kCutShort;
        const uint32_t length = readBig32(bytes + at);
        if (length > size - at - 12) return kCutShort;
        const uint8_t* type = bytes + at + 4;
        const uint8_t* data = type + 4;
        if (crc32(type, length + 4) != readBig32(data + length))
            return "is corrupt (" + chunkName(type) + " chunk fails its checksum)";
        if (first) {
            if (std::memcmp(type, "IHDR", 4) != 0 || length < 13) return "is corrupt (it has no header chunk first)";
            header.width = readBig32(data);
            header.height = readBig32(data + 4);
            header.bitsPerChannel = data[8] == 16 ? 16 : 8;
        }
        at += 12 + static_cast<size_t>(length);
        if (std::memcmp(type, "IEND", 4) == 0) return "";
    }
}

// What a JPEG has set up so far, as stb_image reads it: its frame's
// components, the tables defined and the components whose every block a scan
// has set. stb_image keeps tables and blocks in memory it never clears: a
// scan that uses a table no segment defined would have it decode with
// whatever that memory held, reading far out of its arrays, and a component
// no scan sets would come out as that memory.
struct JpegState {
    bool haveFrame = false;
    bool progressive = false;
    int components = 0;
    std::array<uint8_t, 4> componentId{};
    std::array<bool, 4> componentSet{};
    std::array<uint8_t, 4> quantizationTable{};
    std::array<bool, 4> quantization{};
    std::array<std::array<bool, 4>, 2> huffman{};  // DC, then AC
};

// A byte of the stream as stb_image reads it: zero past the end.
uint8_t byteAt(const uint8_t* bytes, size_t size, size_t at) { return at < size ? bytes[at] : 0; }

// Notes the tables of a DHT segment (its bytes from `at`, after its length),
// read as stb_image reads them: past the segment's end when the counts say
// so. False when a table holds more than the 256 codes a JPEG allows:
// stb_image takes the counts on trust and writes past its tables.
bool noteHuffmanTables(const uint8_t* bytes, size_t size, size_t at, size_t length, JpegState& state) {
    for (int64_t left = static_cast<int64_t>(length) - 2; left > 0;) {
        const uint8_t kind = byteAt(bytes, size, at);
        size_t codes = 0;
        for (size_t i = 1; i <= 16; ++i) codes += byteAt(bytes, size, at + i);
        if (codes > 256) return false;
        if ((kind >> 4) <= 1 && (kind & 15) <= 3) state.huffman[kind >> 4][kind & 15] = true;
        at += 17 + codes;
        left -= static_cast<int64_t>(17 + codes);
    }
    return true;
}

// Notes the tables of a DQT segment, 64 entries of 8 or 16 bits each.
void noteQuantizationTables(const uint8_t* bytes, size_t size, size_t at, size_t length, JpegState& state) {
    for (int64_t left = static_cast<int64_t>(length) - 2; left > 0;) {
        const uint8_t kind = byteAt(bytes, size, at);
        if ((kind >> 4) > 1 || (kind & 15) > 3) return;  // refused by the decoder
        state.quantization[kind & 15] = true;
        const size_t tableBytes = (kind >> 4) == 1 ? 129 : 65;
        at += tableBytes;
        left -= static_cast<int64_t>(tableBytes);
    }
}

// Notes the first frame header (its segment from `at`, at its length).
void noteFrame(const uint8_t* bytes, uint8_t code, size_t at, size_t length, JpegState& state) {
    state.haveFrame = true;
    state.progressive = code == 0xC2;
    const size_t count = length >= 8 ? bytes[at + 7] : 0;
    for (size_t i = 0; i < count && i < 4 && 8 + 3 * (i + 1) <= length; ++i) {
        state.componentId[i] = bytes[at + 8 + 3 * i];
        state.quantizationTable[i] = bytes[at + 10 + 3 * i] & 3;
        state.components = static_cast<int>(i + 1);
    }
}

// Notes a scan (its segment from `at`): false when it uses a table no
// segment has defined: Huffman tables as stb_image uses them (a progressive
// scan of DC refinement bits needs none, one of AC coefficients only its AC
// table), and the quantization tables of every component of the frame.
// Notes the components whose every block it sets: those of a baseline scan,
// or of a progressive scan of first DC values.
bool noteScan(const uint8_t* bytes, size_t at, size_t length, JpegState& state) {
    for (int i = 0; i < state.components; ++i)
        if (!state.quantization[state.quantizationTable[i]]) return false;
    const size_t count = length >= 3 ? bytes[at + 2] : 0;
    if (count < 1 || count > 4 || length != 6 + 2 * count) return true;  // refused by the decoder
    const uint8_t spectralStart = bytes[at + 3 + 2 * count];
    const uint8_t approximationHigh = bytes[at + 5 + 2 * count] >> 4;
    const bool usesDc = !state.progressive || (spectralStart == 0 && approximationHigh == 0);
    const bool usesAc = !state.progressive || spectralStart != 0;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t selectors = bytes[at + 4 + 2 * i];
        if ((selectors >> 4) > 3 || (selectors & 15) > 3) return true;  // refused by the decoder
        if (usesDc && !state.huffman[0][selectors >> 4]) return false;
        if (usesAc && !state.huffman[1][selectors & 15]) return false;
        for (int c = 0; c < state.components && usesDc; ++c)
            if (state.componentId[c] == bytes[at + 3 + 2 * i]) state.componentSet[c] = true;
    }
    return true;
}

// Markers that stand alone, without a length and a segment after them.
bool isStandaloneMarker(uint8_t code) { return code == 0x01 || (code >= 0xD0 && code <= 0xD7); }

// The start-of-frame markers (every coding process), which hold the size.
bool isFrameMarker(uint8_t code) {
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

// Where a scan's entropy-coded data ends: at the next marker (a 0xFF that is
// neither a stuffed 0xFF 0x00 nor a restart marker), or at the file's end.
size_t scanEnd(const uint8_t* bytes, size_t size, size_t at) {
    for (; at + 1 < size; ++at) {
        if (bytes[at] != 0xFF) continue;
        const uint8_t next = bytes[at + 1];
        if (next != 0x00 && !(next >= 0xD0 && next <= 0xD7)) return at;
        ++at;
    }
    return size;
}

// Walks a JPEG from marker to marker, over each scan's data, to its
// end-of-image marker: "" with the first frame header's size, or why the file
// is refused. Bytes where a marker belongs are skipped, as decoders do.
std::string walkJpeg(const uint8_t* bytes, size_t size, PictureHeader& header) {
    JpegState state;
    size_t at = 2;
    for (;;) {
        while (at < size && bytes[at] != 0xFF) ++at;
        while (at < size && bytes[at] == 0xFF) ++at;  // fill bytes
        if (at >= size) return kCutShort;
        const uint8_t code = bytes[at++];
        if (code == 0xD9) break;  // end of image
        if (code == 0x00 || isStandaloneMarker(code)) continue;
        if (size - at < 2) return kCutShort;
        const size_t length = readBig16(bytes + at);
        if (length > size - at) return kCutShort;
        if (length < 2) continue;  // the decoder says what is wrong with it
        if (code == 0xC4 && !noteHuffmanTables(bytes, size, at + 2, length, state))
            return "is corrupt (a Huffman table holds more than 256 codes)";
        if (code == 0xDB) noteQuantizationTables(bytes, size, at + 2, length, state);
        if (isFrameMarker(code) && !state.haveFrame && length >= 7) {
            header.height = readBig16(bytes + at + 3);
            header.width = readBig16(bytes + at + 5);
            noteFrame(bytes, code, at, length, state);
        }
        if (code == 0xDA && !noteScan(bytes, at, length, state))
            return "is corrupt (a scan uses a table that was never defined)";
        at += length;
        if (code == 0xDA) at = scanEnd(bytes, size, at);  // start of scan
    }
    if (!state.haveFrame) return "is corrupt (it has no frame header)";
    for (int c = 0; c < state.components; ++c)
        if (!state.componentSet[c]) return "is corrupt (a colour channel has no image data)";
    header.bitsPerChannel = 8;
    return "";
}

std::string sizeName(int64_t width, int64_t height) { return std::to_string(width) + "x" + std::to_string(height); }

// Why a picture of this size is refused, or "".
std::string sizeRefusal(const PictureHeader& header) {
    const std::string size = sizeName(header.width, header.height);
    if (header.width == 0 || header.height == 0) return "is " + size + ", a picture without pixels";
    if (header.width > kMaxPictureSide || header.height > kMaxPictureSide)
        return "is " + size + ", larger than " + sizeName(kMaxPictureSide, kMaxPictureSide);
    const uint64_t bytes = static_cast<uint64_t>(header.width) * static_cast<uint64_t>(header.height) * 4 *
                           static_cast<uint64_t>(header.bitsPerChannel / 8);
    if (bytes > kMaxPictureBytes) {
        const uint64_t mebibyte = uint64_t{1} << 20;
        return "is " + size + (header.bitsPerChannel == 16 ? " with 16-bit channels" : "") + ", " +
               std::to_string((bytes + mebibyte - 1) / mebibyte) + " MiB of pixels, over the limit of " +
               std::to_string(kMaxPictureBytes / mebibyte) + " MiB";
    }
    return "";
}

// Why stb_image failed, or null. It leaves a reason only where it has one:
// when a call fails without one (an allocation in its inflate, a JPEG segment
// of the wrong length), the reason left is that of the call before (cleared
// before each call here) or, for a JPEG, that of the PNG test tried first.
const char* failureReason(PictureFormat format) {
    const char* reason = stbi_failure_reason();
    if (reason != nullptr && format == PictureFormat::Jpeg && std::strcmp(reason, "bad png sig") == 0) return nullptr;
    return reason;
}

// Decodes the checked file into `picture`, rows turned bottom to top.
bool decodePixels(const uint8_t* bytes, size_t size, const PictureHeader& header, Picture& picture,
                  std::string& error) {
    const int length = static_cast<int>(size);
    int width = 0, height = 0, channels = 0;
    stbi__g_failure_reason = nullptr;
    void* decoded = header.bitsPerChannel == 16
                        ? static_cast<void*>(stbi_load_16_from_memory(bytes, length, &width, &height, &channels, 4))
                        : static_cast<void*>(stbi_load_from_memory(bytes, length, &width, &height, &channels, 4));
    if (decoded == nullptr) {
        const char* reason = failureReason(header.format);
        error = reason != nullptr ? std::string("can't be decoded (") + reason + ")" : "can't be decoded";
        return false;
    }
    if (width != header.width || height != header.height) {
        stbi_image_free(decoded);
        error = "can't be decoded (its size differs from its header's)";
        return false;
    }
    // Appended a row at a time, bottom row first, into memory reserved but
    // never cleared: clearing it first would cost as much as the copy.
    const size_t rowBytes = static_cast<size_t>(width) * 4 * (header.bitsPerChannel / 8);
    const uint8_t* top = static_cast<const uint8_t*>(decoded);
    try {
        picture.pixels.reserve(rowBytes * static_cast<size_t>(height));
        for (int y = height - 1; y >= 0; --y) {
            const uint8_t* row = top + static_cast<size_t>(y) * rowBytes;
            picture.pixels.insert(picture.pixels.end(), row, row + rowBytes);
        }
    } catch (const std::bad_alloc&) {
        stbi_image_free(decoded);
        error = "does not fit in memory";
        return false;
    }
    stbi_image_free(decoded);
    picture.width = width;
    picture.height = height;
    picture.bitsPerChannel = header.bitsPerChannel;
    return true;
}

}  // namespace

bool decodePicture(const uint8_t* bytes, size_t size, Picture& picture, std::string& error) {
    picture = Picture{};
    if (size == 0) {
        error = "is empty";
        return false;
    }
    PictureFormat format;
    if (!sniffPictureFormat(bytes, size, format)) {
        error = "is not a PNG or JPEG picture";
        return false;
    }
    if (size > kMaxPictureFileBytes) {
        error = "is " + std::to_string(size) + " bytes, over the limit of " + std::to_string(kMaxPictureFileBytes);
        return false;
    }
    PictureHeader header;
    header.format = format;
    error = format == PictureFormat::Png ? walkPng(bytes, size, header) : walkJpeg(bytes, size, header);
    if (error.empty()) error = sizeRefusal(header);
    if (!error.empty()) return false;
    if (decodePixels(bytes, size, header, picture, error)) return true;
    picture = Picture{};
    return false;
}

bool readPictureFile(const std::string& path, Picture& picture, std::string& error) {
    picture = Picture{};
    std::string bytes, why;
    if (readRegularFile(path, kMaxPictureFileBytes, bytes, why) != FileOpenStatus::Ok) {
        error = why;
        return false;
    }
    return decodePicture(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), picture, error);
}
