// What a capture writes, decided from the output path alone.
#pragma once

#include <cstdint>
#include <string>

namespace capture {

enum class OutputKind {
    Unsupported,
    Mp4,          // H.264 (yuv420p) + AAC
    Mkv,          // FFV1 (lossless RGB) + FLAC
    PngSequence,  // one PNG per frame, named by absolute frame index; no audio
};

// A frame-number pattern such as "out/frames/%05d.png", taken apart so the
// path never reaches printf.
struct FramePattern {
    std::string prefix;
    std::string suffix;
    int width = 0;         // minimum digits
    bool zeroPad = false;  // '0' flag: pad with zeros, else with spaces
};

// The kind for `path` by its extension (case-insensitive), or a PNG sequence
// when it holds a frame-number pattern. Unsupported sets `error` naming the
// path.
OutputKind outputKindFor(const std::string& path, std::string& error);

// Parses a path with exactly one integer conversion (%d, %i or %u with an
// optional '0' flag and width up to 2 digits) and no '%' else but "%%".
// False with `error` naming the path for anything else: outside input must
// not choose what a format string does.
bool parseFramePattern(const std::string& path, FramePattern& pattern, std::string& error);

// The file name for one frame. Negative indices keep their sign.
std::string framePath(const FramePattern& pattern, int64_t frameIndex);

const char* outputKindName(OutputKind kind);

}  // namespace capture
