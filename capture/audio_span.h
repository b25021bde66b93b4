// The music's samples for a span of video frames.
#pragma once

#include "music/music_decoder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace capture {

// Samples [first, end) of a track.
struct SampleRange {
    int64_t first = 0;
    int64_t end = 0;
};

// Interleaved samples covering exactly one span of frames, at the music's own
// rate and with its depth, so the file written can keep both.
struct AudioSpan {
    MusicInfo source;            // the music's rate, channels and depth
    int64_t firstSample = 0;     // position of samples[0] in the music
    std::vector<float> samples;  // interleaved, full scale at +-1: the part of the span that the music covers
    // Sample frames of silence after `samples`: a span past the music's end
    // costs no memory however long it is.
    int64_t silenceAfter = 0;

    int sampleRate() const { return source.sampleRate; }
    int channels() const { return source.channels; }
    int64_t storedFrames() const {
        return source.channels > 0 ? static_cast<int64_t>(samples.size()) / source.channels : 0;
    }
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
AudioSpan audioSpanFrom(const DecodedMusic& music, SampleRange range);

// Reads the music and takes the span for frames [firstFrame, endFrame) at fps.
bool loadAudioSpan(const std::string& musicPath, int64_t firstFrame, int64_t endFrame, int fps, AudioSpan& span,
                   std::string& error);

// The span with its one channel in both of two, for a video that must be
// stereo; a span of two or more channels comes back as it is (moved, never
// copied, when the caller gives it up).
AudioSpan stereoFrom(AudioSpan span);

// Bits of each sample in a lossless copy of the span: 16 for integer sources
// of up to 16 bits (8-bit samples fit exactly), else 24, which a float holds
// exactly (24 and 32-bit integers, float and lossy sources).
int losslessBitsFor(const MusicInfo& source);

// One sample as a signed integer of `bits` (16 or 24), rounded and clipped to
// its range: a sample from a source of up to `bits` bits comes back exactly.
int32_t sampleToInteger(float sample, int bits);

}  // namespace capture
