/*
 * Builds 16-bit PCM WAV images in memory and finds the format and sample data in existing ones.
 * Writing goes one way: the encoder appends header and samples byte by byte, and the whole image
 * is then handed on to replace the file. Reading walks the RIFF chunks from the front, takes the
 * format from "fmt " and stops at the first "data" chunk, so it yields a layout and never touches
 * the samples.
 */
#include "music/wav_file.h"

#include "io/byte_order.h"
#include "io/pending_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

void put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// The tag must have at least four characters; its terminating zero is not written.
void putTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

std::vector<uint8_t> encodeWav(const std::vector<int16_t>& interleaved, int sampleRate, int channels) {
    const uint32_t dataBytes = static_cast<uint32_t>(interleaved.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes: 100 stereo
    // frames are 400 data bytes, so 436 here.
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, static_cast<uint32_t>(channels));
    put32(out, static_cast<uint32_t>(sampleRate));
    put32(out, static_cast<uint32_t>(sampleRate * channels * 2));
    put16(out, static_cast<uint32_t>(channels * 2));
    put16(out, 16);
    putTag(out, "data");
    put32(out, dataBytes);
    // The cast keeps the bit pattern of negative samples: -2 becomes 0xFFFE, stored as FE FF.
    for (int16_t sample : interleaved) put16(out, static_cast<uint16_t>(sample));
    return out;
}

bool writeWavFile(const std::string& path, const std::vector<int16_t>& interleaved, int sampleRate, int channels,
                  std::string& error) {
    const std::vector<uint8_t> bytes = encodeWav(interleaved, sampleRate, channels);
    return replaceFileContents(path, bytes.data(), bytes.size(), error);
}

// `bytes` may be just the head of a file of `fileSize` bytes, as long as it reaches the data
// chunk's header. On failure `layout` may already be partly filled.
bool readWavLayout(const unsigned char* bytes, size_t size, uint64_t fileSize, WavLayout& layout, std::string& error) {
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return false;
    }
    bool haveFormat = false;
    size_t position = 12;
    while (position + 8 <= size) {
        const uint8_t* chunk = bytes + position;
        const uint32_t chunkSize = readLittle32(chunk + 4);
        const size_t bodyStart = position + 8;
        const size_t available = size - bodyStart;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkSize < 16 || available < 16) {
                error = "fmt chunk too short";
                return false;
            }
            const uint8_t* body = chunk + 8;
            uint32_t format = readLittle16(body);
            // An extensible header names its encoding in the sub-format's
            // first two bytes.
            if (format == 0xFFFE) {
                // 40 is the 16 basic bytes, a 2-byte extension size and the 22 bytes it must
                // announce.
                if (chunkSize < 40 || available < 40 || readLittle16(body + 16) < 22) {
                    error = "extensible fmt chunk too short";
                    return false;
                }
                format = readLittle16(body + 24);
            }
            if (format != kWavPcm && format != kWavFloat) {
                error = "encoding " + std::to_string(format) + " is neither PCM nor float";
                return false;
            }
            layout.encoding = format;
            layout.channels = readLittle16(body + 2);
            layout.sampleRate = readLittle32(body + 4);
            layout.blockAlign = readLittle16(body + 12);
            layout.bitsPerSample = readLittle16(body + 14);
            // Rates beyond an int would turn negative where they are counted.
            if (layout.channels < 1) {
                error = "has no channels";
                return false;
            }
            if (layout.sampleRate < 1 || layout.sampleRate > 0x7FFFFFFFu) {
                error = "has a sample rate of " + std::to_string(layout.sampleRate) + " Hz";
                return false;
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                error = "data chunk before fmt chunk";
                return false;
            }
            layout.dataStart = bodyStart;
            const uint64_t present = fileSize > bodyStart ? fileSize - bodyStart : 0;
            // A size of 0 means the data runs to the file's end, and a larger claim is cut to what
            // is there: 4000 claimed at offset 44 of a 1000-byte file gives 956.
            layout.dataSize = chunkSize == 0 ? present : std::min<uint64_t>(chunkSize, present);
            return true;
        }
        // Stopping here keeps the next position from running far past the buffer or wrapping
        // round.
        if (chunkSize > available) break;
        // Chunks start at even offsets, so an odd body has a pad byte its size omits: 5 bytes at
        // 44 put the next chunk at 50.
        position = bodyStart + chunkSize + (chunkSize & 1);
    }
    error = "no data chunk";
    return false;
}
