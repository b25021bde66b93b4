/*
 * Renders short clips of synthetic frames to temporary files, joins them with music and checks the
 * result by decoding it again. The `render` helper drives a `MediaWriter` through open, one write
 * per frame and finish; the clips then go to `joinSegments` as paths, so the steps of a test are
 * linked by files on disk. The reference is either a clip rendered in one run or samples taken
 * straight from the source music. The last test offers segments that do not belong together and
 * checks the messages and that nothing was written.
 */
#include "capture/audio_span.h"
#include "capture/media_writer.h"
#include "capture/segment_join.h"
#include "music/wav_file.h"

#include "support/pcm24_wav.h"
#include "support/temp_dir.h"
#include "unit/capture_media_decode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kFps = 30, kRate = 44100;

// RGBA frames whose pixels tell the frame; the lossy case checks the mean.
std::vector<uint8_t> frameRgba(int64_t index, int width, int height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            // The red step of 17 a frame outweighs the column ramp, which adds at most 7 at width
            // 64, so neighbouring frames stay apart. From frame 13 on the sum can pass 255 and
            // wraps in the cast.
            p[0] = static_cast<uint8_t>(30 + index * 17 + x / 8);
            p[1] = static_cast<uint8_t>(220 - index * 13 + y / 8);
            p[2] = static_cast<uint8_t>(60 + index * 7);
            p[3] = 255;
        }
    return rgba;
}

// Renders frames [first, end) as `--frames first:end` would; `audio` adds the
// music's span, as a run without --no-audio does.
bool render(const std::string& path, int64_t first, int64_t end, int width, const std::string& musicPath,
            std::string& error) {
    const int height = 36;
    capture::MediaSettings settings;
    settings.width = width;
    settings.height = height;
    settings.fps = kFps;
    settings.kind = capture::outputKindFor(path, error);
    capture::AudioSpan span;
    // The span is loaded before the writer opens, so music that cannot be read ends the run before
    // there is an output. It takes the same absolute frame range as the video.
    if (!musicPath.empty() && !capture::loadAudioSpan(musicPath, first, end, kFps, span, error)) return false;
    capture::MediaWriter writer;
    if (!writer.open(path, settings, musicPath.empty() ? nullptr : &span, first, error)) return false;
    for (int64_t i = first; i < end; ++i) {
        const std::vector<uint8_t> rgba = frameRgba(i, width, height);
        if (!writer.writeFrame(rgba.data(), width * 4, error)) return false;
    }
    return writer.finish(error);
}

// A frame is 44100 / 30 = 1470 samples, and 9000 / 1470 is 6.12, so the click falls in frame 6,
// the first of [6, 10).
const int64_t kClick = 9000;  // in the second segment

std::string writeMusic(const TempDir& dir) {
    // One second of interleaved stereo, more than the 14700 samples ten frames need. The click has
    // opposite signs on the two channels, so swapped or mixed channels would show.
    std::vector<int16_t> samples(kRate * 2, 0);
    samples[kClick * 2] = 20000;
    samples[kClick * 2 + 1] = -20000;
    const std::string path = dir.path() + "/music.wav";
    std::string error;
    EXPECT_TRUE(writeWavFile(path, samples, kRate, 2, error)) << error;
    return path;
}

// The mean of each channel over the frame.
std::vector<double> meanColour(const std::vector<uint8_t>& rgb) {
    std::vector<double> sum(3, 0.0);
    // The remainder gives the channel because the pixels are packed RGB without row padding. An
    // empty frame would end in a division by zero.
    for (size_t i = 0; i < rgb.size(); ++i) sum[i % 3] += rgb[i];
    for (double& s : sum) s /= static_cast<double>(rgb.size() / 3);
    return sum;
}

std::string commandOutput(const std::string& command, int& status) {
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    // `status` stays as the caller set it when the pipe cannot be opened, so callers start it at a
    // failing value such as -1.
    if (!pipe) return output;
    char chunk[256];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, got);
    status = pclose(pipe);
    return output;
}

// The comma expression calls `quietLibav` while this constant is initialised, ahead of the tests.
const bool quiet = (capture::quietLibav(), true);

}  // namespace

TEST(CaptureSegmentJoin, TwoSegmentsEqualOneRun) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string music = writeMusic(dir);
    for (const char* extension : {".mkv", ".mp4"}) {
        SCOPED_TRACE(extension);
        const bool lossless = std::string(extension) == ".mkv";
        const std::string single = dir.path() + "/single" + extension;
        const std::string first = dir.path() + "/part1" + extension;
        const std::string second = dir.path() + "/part2" + extension;
        const std::string joined = dir.path() + "/out/joined" + extension;
        std::string error;
        ASSERT_TRUE(render(single, 0, 10, 64, music, error)) << error;
        // The segments carry no audio. The join adds the music over the whole range at once, so
        // there is no seam in the sound at frame 6.
        ASSERT_TRUE(render(first, 0, 6, 64, "", error)) << error;
        ASSERT_TRUE(render(second, 6, 10, 64, "", error)) << error;

        capture::SegmentInfo info;
        // A segment keeps its absolute frame numbers: the second one reports [6, 10), not [0, 4).
        ASSERT_TRUE(capture::inspectSegment(second, info, error)) << error;
        EXPECT_EQ(info.firstFrame, 6);
        EXPECT_EQ(info.endFrame, 10);
        EXPECT_EQ(info.fps, kFps);

        ASSERT_TRUE(capture::joinSegments(joined, {first, second}, music, error)) << error;

        capture_test::DecodedMedia one, both;
        ASSERT_TRUE(capture_test::decodeMedia(single, one, error)) << error;
        ASSERT_TRUE(capture_test::decodeMedia(joined, both, error)) << error;
        EXPECT_EQ(both.decodeErrors, 0);
        EXPECT_EQ(both.width, 64);
        EXPECT_EQ(av_q2d(both.frameRate), kFps);
        ASSERT_EQ(both.frames.size(), 10u);
        ASSERT_EQ(one.frames.size(), 10u);
        for (size_t i = 0; i < 10; ++i) {
            EXPECT_EQ(both.frameSeconds[i], one.frameSeconds[i]) << "frame " << i;
            // Rounding absorbs the container's time steps: 0.033 s * 30 is 0.99, which is frame 1.
            EXPECT_EQ(std::lround(both.frameSeconds[i] * kFps), static_cast<long>(i));
            if (lossless) {
                EXPECT_TRUE(both.frames[i] == one.frames[i]) << "frame " << i;
            } else {
                // The second segment was encoded separately from the first, so lossy pixels need
                // not equal those of the single run. The channel means may differ by 2 levels.
                const std::vector<double> a = meanColour(both.frames[i]), b = meanColour(one.frames[i]);
                for (int c = 0; c < 3; ++c) EXPECT_NEAR(a[c], b[c], 2.0) << "frame " << i << " channel " << c;
            }
        }
        ASSERT_TRUE(both.hasAudio);
        EXPECT_NEAR(both.audioStartSeconds, 0.0, 1e-9);
        const int64_t span = capture::sampleAtFrame(10, kFps, kRate);
        const int64_t decoded = static_cast<int64_t>(both.samples.size()) / 2;
        if (lossless) {
            EXPECT_EQ(decoded, span);
            EXPECT_EQ(capture_test::loudestSample(both), kClick);
            EXPECT_TRUE(both.samples == one.samples);
        } else {
            // AAC decodes in blocks of 1024 samples and the last may run past the span, so 14700
            // to 15723 samples pass. The click may move by 44 samples, about 1 ms.
            EXPECT_GE(decoded, span);
            EXPECT_LT(decoded, span + 1024);
            EXPECT_NEAR(static_cast<double>(capture_test::loudestSample(both)), static_cast<double>(kClick), 44.0);
        }
        // The command-line decoder takes the joined file without a complaint.
        int status = -1;
        // Exit status and output are both checked, because ffmpeg can report damaged data on
        // stderr, merged here by 2>&1, and still exit with 0.
        const std::string complaints = commandOutput("ffmpeg -v error -i '" + joined + "' -f null - 2>&1", status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(complaints, "");
    }
}

// Music at 48 kHz and 24 bits: the join adds it at its own rate and depth,
// every sample of the joined frames' span as the file has it.
TEST(CaptureSegmentJoin, A24Bit48kHzSongJoinsExactly) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    constexpr int kHighRate = 48000;
    const std::vector<int32_t> integers = distinct24BitSamples(kHighRate);
    const std::string music = dir.path() + "/music.wav";
    writeFile(music, pcm24Wav(integers, kHighRate, 2));
    const std::string first = dir.path() + "/part1.mkv", second = dir.path() + "/part2.mkv";
    const std::string joined = dir.path() + "/joined.mkv";
    std::string error;
    // The joined range starts at frame 3, so the music has to start at its sample 4800 and not at
    // its beginning.
    ASSERT_TRUE(render(first, 3, 9, 64, "", error)) << error;
    ASSERT_TRUE(render(second, 9, 14, 64, "", error)) << error;
    ASSERT_TRUE(capture::joinSegments(joined, {first, second}, music, error)) << error;

    capture_test::DecodedMedia media;
    ASSERT_TRUE(capture_test::decodeMedia(joined, media, error)) << error;
    ASSERT_EQ(media.frames.size(), 11u);
    ASSERT_TRUE(media.hasAudio);
    EXPECT_EQ(media.sampleRate, kHighRate);
    EXPECT_EQ(media.sampleFormat, "s32");
    EXPECT_EQ(media.bitsPerRawSample, 24);
    const int64_t from = 3 * 1600, to = 14 * 1600;  // 1600 samples a frame at 30 fps
    ASSERT_EQ(static_cast<int64_t>(media.samples32.size()), (to - from) * 2);
    std::vector<int32_t> want(integers.begin() + from * 2, integers.begin() + to * 2);
    // The 24 bits sit in the upper bytes of s32, so 5 becomes 1280. The lowest value, -8388608,
    // becomes -2147483648 and still fits.
    for (int32_t& value : want) value *= 256;
    EXPECT_TRUE(media.samples32 == want);
}

TEST(CaptureSegmentJoin, RefusesSegmentsThatDoNotFit) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string music = writeMusic(dir);
    std::string error;
    const std::string a = dir.path() + "/a.mkv", b = dir.path() + "/b.mkv", gap = dir.path() + "/gap.mkv",
                      overlap = dir.path() + "/overlap.mkv", wide = dir.path() + "/wide.mkv",
                      withAudio = dir.path() + "/audio.mkv", mp4 = dir.path() + "/b.mp4";
    // Ranges are half-open: `a` is [0, 4), so its successor must start at 4, as `b` does. The
    // other files differ from `b` in one way each: range, width, audio track or container.
    ASSERT_TRUE(render(a, 0, 4, 64, "", error)) << error;
    ASSERT_TRUE(render(b, 4, 8, 64, "", error)) << error;
    ASSERT_TRUE(render(gap, 5, 8, 64, "", error)) << error;
    ASSERT_TRUE(render(overlap, 3, 8, 64, "", error)) << error;
    ASSERT_TRUE(render(wide, 4, 8, 96, "", error)) << error;
    ASSERT_TRUE(render(withAudio, 4, 8, 64, music, error)) << error;
    ASSERT_TRUE(render(mp4, 4, 8, 64, "", error)) << error;
    const std::string out = dir.path() + "/out/joined.mkv";
    // The words may appear in the message in whatever order. `gap` lacks frame 4, between the last
    // frame 3 of `a` and its own first frame 5, while `overlap` repeats frame 3. {b, a} is an
    // overlap because segments are taken in the order given: `a` starts at 0 although `b` ends at
    // 8.
    const struct {
        std::vector<std::string> segments;
        std::string output;
        std::vector<std::string> mentioned;  // in the message
    } cases[] = {
        {{a, gap}, out, {"gap", a, gap, "3", "5"}},
        {{a, overlap}, out, {"overlap", a, overlap}},
        {{b, a}, out, {"overlap", a, b}},
        {{a, wide}, out, {"size", a, wide}},
        {{a, withAudio}, out, {withAudio, "one video stream"}},
        {{a, mp4}, out, {mp4}},
        {{a, b}, dir.path() + "/out/joined.mp4", {a}},
        {{a, b}, dir.path() + "/out/joined.avi", {"joined.avi"}},
        {{a, dir.path() + "/missing.mkv"}, out, {"missing.mkv"}},
        {{}, out, {"segment"}},
        {{a, b}, b, {b, "also one of its segments"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.output << " from " << c.segments.size() << " segments");
        // Cleared so that the message of the previous case cannot satisfy the search.
        error.clear();
        EXPECT_FALSE(capture::joinSegments(c.output, c.segments, music, error));
        for (const std::string& word : c.mentioned) EXPECT_NE(error.find(word), std::string::npos) << error;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/out")) << "nothing written before the checks pass";
    capture::SegmentInfo info;
    EXPECT_TRUE(capture::inspectSegment(b, info, error)) << "the segment named as output is intact: " << error;
}
