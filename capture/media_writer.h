// Writes captured RGBA8 frames (and the music) as an mp4, an mkv or a PNG
// sequence. The file appears under its final name only when finish()
// succeeds.
#pragma once

#include "capture/audio_span.h"
#include "capture/output_kind.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace capture {

struct MediaSettings {
    int width = 0;
    int height = 0;
    int fps = 60;
    int crf = 18;  // mp4 only: x264's constant rate factor, 0..51
    // mp4 only: H.264 Main profile at level 4.1, its bit rate and buffer
    // limits as the rate control's ceiling (what demo parties play). Off, x264
    // picks the profile and level the stream needs.
    bool mainProfileLevel41 = false;
    OutputKind kind = OutputKind::Unsupported;
};

// libav* logs only errors from now on (its encoders report statistics on
// standard error, which would break a progress line).
void quietLibav();

class MediaWriter {
public:
    MediaWriter();
    ~MediaWriter();  // abandons an unfinished file
    MediaWriter(const MediaWriter&) = delete;
    MediaWriter& operator=(const MediaWriter&) = delete;

    // `audio` (copied; null for none) is placed by its firstSample; PNG
    // sequences have no audio and ignore it. Frame i written is frame
    // firstFrame + i, shown at (firstFrame + i) / fps. An unwritable path
    // fails here, naming it, and leaves no file; so does an odd width or
    // height for mp4 (yuv420p halves both for colour).
    bool open(const std::string& finalPath, const MediaSettings& settings, const AudioSpan* audio, int64_t firstFrame,
              std::string& error);
    // width x height RGBA8 pixels; `firstRow` is the picture's top row and
    // each next row starts `strideBytes` further on (negative for the
    // bottom-up rows glReadPixels gives).
    bool writeFrame(const uint8_t* firstRow, ptrdiff_t strideBytes, std::string& error);
    // Drains the encoders, writes the trailer and renames the file into place.
    bool finish(std::string& error);
    // Drops the unfinished file. PNG frames already written stay: each is a
    // complete file.
    void abandon();

    int64_t framesWritten() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace capture
