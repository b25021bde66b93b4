/*
 * Cuts the stretch of decoded music that belongs to a span of video frames and converts its
 * samples for writing. Frame numbers become sample positions by exact integer rounding, and the
 * range then selects what is copied, with silence standing in wherever the music has none.
 * Positions and silence are counted in sample frames, while the stored vector holds one float per
 * channel for each.
 */
#include "capture/audio_span.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace capture {

int64_t sampleAtFrame(int64_t frame, int fps, int sampleRate) {
    // Integer arithmetic: floating point would round some frames differently
    // on the two sides of a segment seam. Floor division keeps negative frames
    // consistent with positive ones.
    const int64_t twice = 2 * frame * sampleRate + fps;
    // Adding fps and dividing by 2 * fps rounds halves up: frame 1 at 24 fps and 44100 Hz is
    // 1837.5, and 88224 / 48 gives 1838. fps must not be zero.
    const int64_t divisor = 2 * static_cast<int64_t>(fps);
    int64_t quotient = twice / divisor;
    // Division truncates toward zero, so an inexact negative quotient is one too high: frame -1 at
    // 30 fps gives -88170 / 60 = -1469, corrected to -1470.
    if (twice % divisor != 0 && twice < 0) --quotient;
    return quotient;
}

SampleRange sampleRangeForFrames(int64_t firstFrame, int64_t endFrame, int fps, int sampleRate) {
    SampleRange range;
    range.first = sampleAtFrame(firstFrame, fps, sampleRate);
    range.end = std::max(range.first, sampleAtFrame(endFrame, fps, sampleRate));
    return range;
}

AudioSpan audioSpanFrom(const DecodedMusic& music, SampleRange range) {
    AudioSpan span;
    span.source = music.info;
    span.firstSample = range.first;
    if (music.info.channels <= 0 || range.end <= range.first) return span;
    const int64_t channels = music.info.channels;
    const int64_t available = music.frames();
    // With 1000 frames available, 900 to 1200 stores 100 and counts 200 as silence; 1100 to 1200
    // stores none and counts 100.
    const int64_t storedEnd = std::max(range.first, std::min(range.end, available));
    // The zero fill is the silence before the music's start: a range from -10 has its copy begin
    // 10 frames in.
    span.samples.assign(static_cast<size_t>((storedEnd - range.first) * channels), 0.0f);
    span.silenceAfter = range.end - storedEnd;
    const int64_t from = std::max<int64_t>(range.first, 0);
    const int64_t to = storedEnd;
    if (to > from)
        std::copy(music.samples.begin() + from * channels, music.samples.begin() + to * channels,
                  span.samples.begin() + (from - range.first) * channels);
    return span;
}

bool loadAudioSpan(const std::string& musicPath, int64_t firstFrame, int64_t endFrame, int fps, AudioSpan& span,
                   std::string& error) {
    // Checked before decoding, and it keeps a zero fps out of the division. Equal frames pass and
    // give an empty span.
    if (fps <= 0 || endFrame < firstFrame) {
        error = "bad frame span for the music";
        return false;
    }
    DecodedMusic music;
    std::string why;
    if (!decodeMusicFile(musicPath, music, why)) {
        error = "music " + musicPath + ": " + why;
        return false;
    }
    span = audioSpanFrom(music, sampleRangeForFrames(firstFrame, endFrame, fps, music.info.sampleRate));
    return true;
}

AudioSpan stereoFrom(AudioSpan span) {
    // silenceAfter needs no doubling, as it counts frames rather than floats.
    if (span.channels() != 1) return span;
    std::vector<float> both;
    both.reserve(span.samples.size() * 2);
    for (const float sample : span.samples) both.insert(both.end(), {sample, sample});
    span.samples = std::move(both);
    span.source.channels = 2;
    return span;
}

int losslessBitsFor(const MusicInfo& source) {
    return !source.sourceFloat && source.sourceBits > 0 && source.sourceBits <= 16 ? 16 : 24;
}

int32_t sampleToInteger(float sample, int bits) {
    const double scale = static_cast<double>(int64_t{1} << (bits - 1));
    // Clipped before the conversion: a float source may go past full scale,
    // and NaN must not reach an integer.
    const double scaled = std::isnan(sample) ? 0.0 : std::nearbyint(static_cast<double>(sample) * scale);
    // At 16 bits the scale is 32768, so 1.0 is clipped to 32767 while -1.0 stays -32768.
    return static_cast<int32_t>(std::clamp(scaled, -scale, scale - 1.0));
}

}  // namespace capture
