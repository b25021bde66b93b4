// The music's samples for a span of video frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WavAudio;

namespace capture {

// Samples [first, end) of a track.
struct SampleRange {
    int64_t first = 0;
    int64_t end = 0;
};

// 16-bit interleaved samples covering exactly one span of frames.
struct AudioSpan {
    int sampleRate = 0;
    int channels = 0;
    int64_t firstSample = 0;       // position of samples[0] in the music
    std::vector<int16_t> samples;  // interleaved: the part of the span that the music covers
    // Sample frames of silence after `samples`: a span past the music's end
    // costs no memory however long it is.
    int64_t silenceAfter = 0;

    int64_t storedFrames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
    int64_t frameCount() const { return storedFrames() + silenceAfter; }
};

// The sample on which frame `frame` starts: round(frame * rate / fps), halves
// up. Frames [A, B) cover samples [sampleAtFrame(A), sampleAtFrame(B)), so
// adjacent spans tile the music with no gap and no overlap.
int64_t sampleAtFrame(int64_t frame, int fps, int sampleRate);
SampleRange sampleRangeForFrames(int64_t firstFrame, int64_t endFrame, int fps, int sampleRate);

// The music's samples for `range`; past the music's end (or before its start)
// silence, so the span is always complete. Silence past the end is counted in
// silenceAfter, not stored.
AudioSpan audioSpanFrom(const WavAudio& music, SampleRange range);

// Reads the WAV and takes the span for frames [firstFrame, endFrame) at fps.
bool loadAudioSpan(const std::string& wavPath, int64_t firstFrame, int64_t endFrame, int fps, AudioSpan& span,
                   std::string& error);

}  // namespace capture
