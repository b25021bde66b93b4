/*
 * Writes short videos, PNG sequences and music spans to a temporary folder, then decodes them and
 * compares pixels, samples and times with the synthetic source. The helpers build frames and music
 * from formulas, so expected data is computed again instead of stored. `writeFrames` takes a
 * `MediaWriter` through its order of calls: open with settings, audio and first frame, one write
 * per frame, then finish. Lossless .mkv output is compared exactly, .mp4 within tolerances. Other
 * tests cover refusals at open and the removal of files that were not finished.
 */
#include "capture/audio_span.h"
#include "capture/media_writer.h"
#include "image/png_writer.h"
#include "music/music_decoder.h"

#include "support/pcm24_wav.h"
#include "support/temp_dir.h"
#include "unit/capture_media_decode.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Both sides are even; a test below expects an .mp4 of width 63 to be refused. At these rates a
// frame spans exactly 1470 samples.
constexpr int kWidth = 64, kHeight = 36, kFps = 30, kRate = 44100;

// RGBA whose every pixel tells its frame, column and row; alpha is junk the
// writers must ignore.
std::vector<uint8_t> detailedFrame(int64_t index) {
    std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
            // The sums may pass 255 and wrap in the cast, which is harmless because the expected
            // pixels come from the same formula. At frame 5, column 63, red is 252 + 15 = 267,
            // stored as 11.
            p[0] = static_cast<uint8_t>(x * 4 + index * 3);
            p[1] = static_cast<uint8_t>(y * 7 + index * 11);
            p[2] = static_cast<uint8_t>(index * 25 + x * y);
            p[3] = static_cast<uint8_t>(x + 7);
        }
    return rgba;
}

std::vector<uint8_t> rgbOf(const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> rgb;
    for (size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    return rgb;
}

// One flat colour per frame, far apart from its neighbours', for lossy video.
void flatColour(int64_t index, uint8_t rgb[3]) {
    // Values wrap modulo 256, so late frames work too: frame 50 gives 790, -400 and 340, stored as
    // 22, 112 and 84. The steps of 15, 12 and 5 exceed the tolerance of 3 in the .mp4 test, so a
    // video shifted by one frame is caught.
    rgb[0] = static_cast<uint8_t>(40 + index * 15);
    rgb[1] = static_cast<uint8_t>(200 - index * 12);
    rgb[2] = static_cast<uint8_t>(90 + index * 5);
}

std::vector<uint8_t> flatFrame(int64_t index) {
    uint8_t rgb[3];
    flatColour(index, rgb);
    std::vector<uint8_t> rgba;
    for (int i = 0; i < kWidth * kHeight; ++i) rgba.insert(rgba.end(), {rgb[0], rgb[1], rgb[2], 255});
    return rgba;
}

// Stereo 16-bit music: silence with one loud sample at `click` (opposite
// signs on the two channels, so a swapped or mixed channel shows).
DecodedMusic musicWithClick(int64_t click, int64_t length) {
    // `click` and `length` count samples per channel, and `click` must be below `length`. Both
    // amplitudes are multiples of 1/32768 and exact as floats, so a 16-bit track can give back
    // 20000 and -20000. A test that needs another rate changes `sampleRate` afterwards, since the
    // click is placed by sample and not by time.
    DecodedMusic music;
    music.info.sampleRate = kRate;
    music.info.channels = 2;
    music.info.sourceBits = 16;
    music.samples.assign(static_cast<size_t>(length) * 2, 0.0f);
    music.samples[click * 2] = 20000 / 32768.0f;
    music.samples[click * 2 + 1] = -20000 / 32768.0f;
    return music;
}

// Writes frames [first, first + count) as the capture would, bottom-up rows
// when `bottomUp`, with `audio` (may be null).
bool writeFrames(const std::string& path, capture::OutputKind kind, int64_t first, int count, bool flat,
                 const capture::AudioSpan* audio, bool bottomUp, std::string& error) {
    capture::MediaWriter writer;
    capture::MediaSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.fps = kFps;
    settings.kind = kind;
    // `first` is the absolute number of the first frame; the tests expect to find it again in the
    // video's times and the PNG names.
    if (!writer.open(path, settings, audio, first, error)) return false;
    for (int i = 0; i < count; ++i) {
        const std::vector<uint8_t> rgba = flat ? flatFrame(first + i) : detailedFrame(first + i);
        if (!bottomUp) {
            if (!writer.writeFrame(rgba.data(), kWidth * 4, error)) return false;
            continue;
        }
        // Builds the frame as a bottom-up source stores it, then hands over the last row in memory
        // with a negative stride, so the writer still reads the picture from the top. Rows are 256
        // bytes, so the pointer starts at byte 35 * 256 = 8960.
        std::vector<uint8_t> flipped(rgba.size());
        const size_t row = kWidth * 4;
        for (int y = 0; y < kHeight; ++y)
            std::copy(rgba.begin() + y * row, rgba.begin() + (y + 1) * row, flipped.begin() + (kHeight - 1 - y) * row);
        if (!writer.writeFrame(flipped.data() + (kHeight - 1) * row, -static_cast<ptrdiff_t>(row), error)) return false;
    }
    return writer.finish(error);
}

// The encoders' chatter would bury the test output.
const bool quiet = (capture::quietLibav(), true);

// ffprobe's `key=value` lines for the first audio stream's `entries`.
std::string probeAudio(const std::string& path, const std::string& entries) {
    // nw=1 drops the section wrappers, leaving plain lines that can be compared as one string. The
    // shell sees the path in single quotes, so it must not contain one itself.
    const std::string command =
        "ffprobe -v error -select_streams a:0 -show_entries stream=" + entries + " -of default=nw=1 '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    std::string output;
    char chunk[256];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, got);
    pclose(pipe);
    return output;
}

bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

}  // namespace

TEST(CaptureMediaWriter, MkvIsLosslessAndFrameAndSampleExact) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // Starting at frame 5 as well as 0 shows that times and audio follow the absolute frame
    // number: the span then runs from sample 7350 to 22050.
    for (const int64_t first : {0, 5}) {
        for (const bool bottomUp : {false, true}) {
            SCOPED_TRACE(testing::Message() << "from frame " << first << (bottomUp ? ", bottom-up rows" : ""));
            const capture::SampleRange range = capture::sampleRangeForFrames(first, first + 10, kFps, kRate);
            const int64_t click = range.first + 3001;
            const capture::AudioSpan span = capture::audioSpanFrom(musicWithClick(click, kRate), range);
            const std::string path = dir.path() + "/out/capture.mkv";
            std::string error;
            ASSERT_TRUE(writeFrames(path, capture::OutputKind::Mkv, first, 10, false, &span, bottomUp, error)) << error;
            // The four rounds reuse one path, so this also shows that a finished file takes the
            // place of the earlier one with no temporary file left beside it.
            EXPECT_EQ(listFiles(dir.path()), (std::vector<std::string>{"out", "out/capture.mkv"}));

            capture_test::DecodedMedia media;
            ASSERT_TRUE(capture_test::decodeMedia(path, media, error)) << error;
            EXPECT_EQ(media.videoCodec, "ffv1");
            EXPECT_EQ(media.width, kWidth);
            EXPECT_EQ(media.height, kHeight);
            EXPECT_EQ(av_q2d(media.frameRate), kFps);
            ASSERT_EQ(media.frames.size(), 10u);
            for (int i = 0; i < 10; ++i) {
                // Frame 5 is stored as 0.167 s, and 0.167 * 30 = 5.01 rounds back to 5.
                EXPECT_EQ(std::lround(media.frameSeconds[i] * kFps), first + i);
                EXPECT_TRUE(media.frames[i] == rgbOf(detailedFrame(first + i))) << "frame " << first + i;
            }
            ASSERT_TRUE(media.hasAudio);
            EXPECT_EQ(media.sampleRate, kRate);
            EXPECT_EQ(media.channels, 2);
            EXPECT_EQ(media.sampleFormat, "s16") << "a 16-bit source stays 16-bit";
            // Matroska times are in milliseconds; the samples themselves are exact.
            EXPECT_NEAR(media.audioStartSeconds, static_cast<double>(range.first) / kRate, 0.0005);
            EXPECT_EQ(static_cast<int64_t>(media.samples.size()), (range.end - range.first) * 2);
            EXPECT_EQ(capture_test::loudestSample(media), click - range.first);
            // The odd index is the second channel, whose sign is opposite; a swap or a mixdown
            // would change the value.
            EXPECT_EQ(media.samples[(click - range.first) * 2 + 1], -20000);
        }
    }
}

TEST(CaptureMediaWriter, Mp4FramesMatchAndTheMusicStartsWithTheFirstFrame) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    for (const int64_t first : {0, 1, 50}) {
        SCOPED_TRACE(testing::Message() << "from frame " << first);
        const capture::SampleRange range = capture::sampleRangeForFrames(first, first + 10, kFps, kRate);
        const int64_t click = range.first + 2500;
        const capture::AudioSpan span = capture::audioSpanFrom(musicWithClick(click, range.end + 10), range);
        const std::string path = dir.path() + "/capture.mp4";
        std::string error;
        ASSERT_TRUE(writeFrames(path, capture::OutputKind::Mp4, first, 10, true, &span, true, error)) << error;

        capture_test::DecodedMedia media;
        ASSERT_TRUE(capture_test::decodeMedia(path, media, error)) << error;
        EXPECT_EQ(media.videoCodec, "h264");
        EXPECT_EQ(media.width, kWidth);
        EXPECT_EQ(media.height, kHeight);
        EXPECT_EQ(av_q2d(media.frameRate), kFps);
        ASSERT_EQ(media.frames.size(), 10u);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(std::lround(media.frameSeconds[i] * kFps), first + i);
            uint8_t want[3];
            flatColour(first + i, want);
            // The frame is one flat colour, so a single pixel can stand for it. The centre is row
            // 18, column 32: (18 * 64 + 32) * 3 = byte 3552.
            const uint8_t* centre = &media.frames[i][(kHeight / 2 * kWidth + kWidth / 2) * 3];
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(centre[c], want[c], 3) << "frame " << first + i << " channel " << c;
        }
        ASSERT_TRUE(media.hasAudio);
        EXPECT_EQ(media.decodeErrors, 0);
        // The priming is skipped: the first sample decoded is the span's first.
        EXPECT_NEAR(media.audioStartSeconds * kRate, static_cast<double>(range.first), 1.0);
        // The edit list ends the audio at the span's end, but libavformat
        // still decodes the last AAC block whole.
        const int64_t decoded = static_cast<int64_t>(media.samples.size()) / 2;
        // Ten frames are 14700 samples, so counts from 14700 to 15723 pass, less than one extra
        // block of 1024. The click may move by 44 samples, about a millisecond, since AAC does not
        // keep the exact waveform.
        EXPECT_GE(decoded, range.end - range.first);
        EXPECT_LT(decoded, range.end - range.first + 1024);
        EXPECT_NEAR(static_cast<double>(capture_test::loudestSample(media)), static_cast<double>(click - range.first),
                    44.0);
    }
}

TEST(CaptureMediaWriter, PngSequenceIsNumberedByAbsoluteFrame) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string pattern = dir.path() + "/frames/%04d.png";
    std::string error;
    // Frames 98 to 100 cross from two digits to three, which tests the zero padding and shows that
    // numbering does not restart at zero.
    ASSERT_TRUE(writeFrames(pattern, capture::OutputKind::PngSequence, 98, 3, false, nullptr, true, error)) << error;
    EXPECT_EQ(listFiles(dir.path()),
              (std::vector<std::string>{"frames", "frames/0098.png", "frames/0099.png", "frames/0100.png"}));
    for (int64_t index : {98, 99, 100}) {
        png::Picture picture;
        // The name is put together by hand, with two zeros before 98 and one before 100, so the
        // expectation does not lean on `framePath`.
        ASSERT_TRUE(png::readPng(dir.path() + "/frames/" + (index < 100 ? "00" : "0") + std::to_string(index) + ".png",
                                 picture, error))
            << error;
        EXPECT_EQ(picture.channels, 3);
        EXPECT_TRUE(picture.pixels == rgbOf(detailedFrame(index))) << "frame " << index;
    }
}

TEST(CaptureMediaWriter, RefusesWhatItCannotWriteAndLeavesNothing) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string locked = dir.path() + "/locked";
    ASSERT_EQ(mkdir(locked.c_str(), 0500), 0);
    // Root may write to the folder despite its mode, which `access` reveals; the cases that rely
    // on the mode are then skipped.
    const bool rootIgnoresModes = access(locked.c_str(), W_OK) == 0;
    // A file where a folder should be stops root too.
    const std::string blocker = dir.path() + "/blocker";
    writeFile(blocker, "not a folder");
    const struct {
        std::string path;
        int width;
        bool needsModes;  // refused only where folder permissions bind
    } cases[] = {
        {locked + "/a.mp4", kWidth, true},          {locked + "/sub/a.mkv", kWidth, true},
        {locked + "/%03d.png", kWidth, true},       {blocker + "/a.mp4", kWidth, false},
        {blocker + "/deeper/a.mkv", kWidth, false}, {blocker + "/%05d.png", kWidth, false},
        {dir.path() + "/odd.mp4", 63, false},       {dir.path() + "/a.avi", kWidth, false},
        {dir.path() + "/locked", kWidth, false},  // a folder, and not a known kind
    };
    for (const auto& c : cases) {
        if (c.needsModes && rootIgnoresModes) continue;
        SCOPED_TRACE(c.path);
        capture::MediaWriter writer;
        capture::MediaSettings settings;
        settings.width = c.width;
        settings.height = kHeight;
        std::string ignored;
        // The message from choosing the kind goes to its own string, so the check below sees what
        // `open` itself reports. An unsupported kind is passed on regardless, because `open` has
        // to refuse it as well.
        settings.kind = capture::outputKindFor(c.path, ignored);
        std::string error;
        EXPECT_FALSE(writer.open(c.path, settings, nullptr, 0, error));
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
    }
    EXPECT_EQ(listFiles(dir.path()), (std::vector<std::string>{"blocker", "locked"}));
}

TEST(CaptureMediaWriter, UnfinishedFilesAreRemoved) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::vector<uint8_t> rgba = detailedFrame(0);
    for (const char* name : {"a.mp4", "a.mkv"}) {
        for (const bool explicitly : {true, false}) {
            SCOPED_TRACE(testing::Message() << name << (explicitly ? ", abandoned" : ", destroyed"));
            const std::string path = dir.path() + "/" + name;
            std::string error;
            {
                // The inner scope ends the writer's life before the folder is listed. In the
                // second round the destructor alone has to remove the file; in the first,
                // `abandon` is called and the destructor then runs on an abandoned writer.
                capture::MediaWriter writer;
                capture::MediaSettings settings;
                settings.width = kWidth;
                settings.height = kHeight;
                settings.kind = capture::outputKindFor(path, error);
                ASSERT_TRUE(writer.open(path, settings, nullptr, 0, error)) << error;
                for (int i = 0; i < 3; ++i) ASSERT_TRUE(writer.writeFrame(rgba.data(), kWidth * 4, error)) << error;
                // There is one entry and it is not `path`: the data goes to another name in the
                // same folder, and the final name is absent until the file is finished.
                EXPECT_EQ(listFiles(dir.path()).size(), 1u) << "the temporary file is written meanwhile";
                EXPECT_FALSE(exists(path));
                if (explicitly) writer.abandon();
            }
            EXPECT_EQ(listFiles(dir.path()), std::vector<std::string>{});
        }
    }
}

TEST(CaptureMediaWriter, Mp4AudioEditListSkipsThePrimingAsFfprobeSeesIt) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // The delay is 45 * 1470 = 66150 samples and ten frames make 14700, the two durations searched
    // for below.
    const int64_t first = 45;  // 1.5 s
    const capture::SampleRange range = capture::sampleRangeForFrames(first, first + 10, kFps, kRate);
    const capture::AudioSpan span = capture::audioSpanFrom(musicWithClick(range.first + 10, range.end), range);
    const std::string path = dir.path() + "/capture.mp4";
    std::string error;
    ASSERT_TRUE(writeFrames(path, capture::OutputKind::Mp4, first, 10, true, &span, false, error)) << error;
    // The demuxer's trace lists each track's edits in the track's timescale:
    // audio waits 1.5 s, then plays the span's samples after the 1024 of
    // AAC priming.
    const std::string command = "ffprobe -v trace '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, got);
    ASSERT_EQ(pclose(pipe), 0);
    // Stream 1 is the audio. A media time of -1 marks an empty edit, which plays nothing for its
    // duration and so delays the sound.
    EXPECT_NE(output.find("st: 1, edit list 0 - media time: -1, duration: 66150"), std::string::npos) << output;
    EXPECT_NE(output.find("st: 1, edit list 1 - media time: 1024, duration: 14700"), std::string::npos) << output;
    EXPECT_NE(output.find("skip 1024"), std::string::npos);
}

// A source deeper than 16 bits keeps its depth and its rate in the mkv: FLAC
// at 24 bits (in s32) with every sample as the source had it.
TEST(CaptureMediaWriter, MkvKeepsA24BitAnd48kHzSourceExactly) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    constexpr int kHighRate = 48000;
    const struct {
        const char* name;
        int bits;
        bool isFloat;
    } sources[] = {{"24-bit", 24, false}, {"32-bit float", 32, true}};
    for (const auto& source : sources) {
        for (const int64_t first : {0, 7}) {
            SCOPED_TRACE(testing::Message() << source.name << ", from frame " << first);
            const std::vector<int32_t> integers = distinct24BitSamples(kHighRate);
            DecodedMusic music;
            music.info.sampleRate = kHighRate;
            music.info.channels = 2;
            music.info.sourceBits = source.bits;
            music.info.sourceFloat = source.isFloat;
            // 8388608 is 2^23. A float has 24 significant bits, so a signed 24-bit value divided
            // by a power of two is held exactly, which the exact comparison below depends on.
            for (const int32_t value : integers) music.samples.push_back(static_cast<float>(value) / 8388608.0f);
            const capture::SampleRange range = capture::sampleRangeForFrames(first, first + 10, kFps, kHighRate);
            // 48000 / 30 = 1600 samples a frame, so frame 7 starts at 11200.
            ASSERT_EQ(range.first, first * 1600);
            const capture::AudioSpan span = capture::audioSpanFrom(music, range);
            const std::string path = dir.path() + "/deep.mkv";
            std::string error;
            ASSERT_TRUE(writeFrames(path, capture::OutputKind::Mkv, first, 10, false, &span, false, error)) << error;

            capture_test::DecodedMedia media;
            ASSERT_TRUE(capture_test::decodeMedia(path, media, error)) << error;
            ASSERT_TRUE(media.hasAudio);
            EXPECT_EQ(media.sampleRate, kHighRate);
            EXPECT_EQ(media.sampleFormat, "s32");
            EXPECT_EQ(media.bitsPerRawSample, 24);
            EXPECT_NEAR(media.audioStartSeconds, static_cast<double>(range.first) / kHighRate, 0.0005);
            ASSERT_EQ(static_cast<int64_t>(media.samples32.size()), (range.end - range.first) * 2);
            int64_t differing = 0, firstDifference = -1;
            for (size_t i = 0; i < media.samples32.size(); ++i) {
                // The 24 bits sit in the upper bytes of s32, so 5 is stored as 1280. The remainder
                // is tested too, because the division alone would also accept 1281 as 5.
                if (media.samples32[i] / 256 == integers[range.first * 2 + i] && media.samples32[i] % 256 == 0)
                    continue;
                // Differences are counted and the first is kept, so a bad track gives one message
                // instead of up to 32000.
                if (differing++ == 0) firstDifference = static_cast<int64_t>(i);
            }
            EXPECT_EQ(differing, 0) << "first at sample " << firstDifference;
        }
    }
}

TEST(CaptureMediaWriter, AacKeepsThe48kHzOfItsSource) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    constexpr int kHighRate = 48000;
    const int64_t first = 45;
    const capture::SampleRange range = capture::sampleRangeForFrames(first, first + 10, kFps, kHighRate);
    DecodedMusic music = musicWithClick(range.first + 4000, range.end + 10);
    // The helper sets 44100 Hz and 16 bits. Changing them here leaves the click where it was, at
    // sample 72000 + 4000.
    music.info.sampleRate = kHighRate;
    music.info.sourceBits = 24;
    const capture::AudioSpan span = capture::audioSpanFrom(music, range);
    const std::string path = dir.path() + "/capture.mp4";
    std::string error;
    ASSERT_TRUE(writeFrames(path, capture::OutputKind::Mp4, first, 10, true, &span, false, error)) << error;
    EXPECT_EQ(probeAudio(path, "codec_name,sample_rate"), "codec_name=aac\nsample_rate=48000\n");

    capture_test::DecodedMedia media;
    ASSERT_TRUE(capture_test::decodeMedia(path, media, error)) << error;
    EXPECT_EQ(media.sampleRate, kHighRate);
    EXPECT_EQ(media.decodeErrors, 0);
    // The edit list is in 48 kHz samples: the priming is skipped and the
    // click is where the source has it.
    EXPECT_NEAR(media.audioStartSeconds * kHighRate, static_cast<double>(range.first), 1.0);
    // The position counts from the start of the decoded audio, and 48 samples are 1 ms at this
    // rate.
    EXPECT_NEAR(static_cast<double>(capture_test::loudestSample(media)), 4000.0, 48.0);
}

// A rate AAC has no place for (such as 192 kHz) is refused when the file is
// opened, saying so, and leaves no file; FLAC takes it.
TEST(CaptureMediaWriter, ARateAacCannotCarryIsRefusedAtOnce) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    DecodedMusic music = musicWithClick(10, 20000);
    music.info.sampleRate = 192000;
    // Two frames of 192000 / 30 = 6400 samples make 12800, which the 20000 samples of music cover.
    const capture::AudioSpan span = capture::audioSpanFrom(music, capture::sampleRangeForFrames(0, 2, kFps, 192000));
    capture::MediaWriter writer;
    capture::MediaSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.fps = kFps;
    settings.kind = capture::OutputKind::Mp4;
    std::string error;
    EXPECT_FALSE(writer.open(dir.path() + "/high.mp4", settings, &span, 0, error));
    EXPECT_EQ(error, "AAC cannot carry music at 192000 Hz (an .mkv keeps any rate)");
    EXPECT_EQ(listFiles(dir.path()), std::vector<std::string>{});

    // The span refused above is written here unchanged, so the refusal came from the output kind
    // and not from the music.
    ASSERT_TRUE(writeFrames(dir.path() + "/high.mkv", capture::OutputKind::Mkv, 0, 2, false, &span, false, error))
        << error;
    capture_test::DecodedMedia media;
    ASSERT_TRUE(capture_test::decodeMedia(dir.path() + "/high.mkv", media, error)) << error;
    EXPECT_EQ(media.sampleRate, 192000);
    EXPECT_EQ(static_cast<int64_t>(media.samples.size()), 2 * 12800);
}
