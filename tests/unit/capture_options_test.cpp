// The capture's command line and frame arithmetic.
#include "capture/capture_options.h"
#include "demo/scene_table.h"
#include "music/tempo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using capture::CaptureOptions;

// Lays the words out as main would get them: the program name first, then a closing null that the
// count leaves out, so parse({}) passes a count of 1. The words come by value because the parser
// takes char*, and w.data() then points into this function's own strings, which live until the
// call returns.
bool parse(std::vector<std::string> words, CaptureOptions& options, std::string& error) {
    // This has to come before any pointer is taken: inserting moves the strings, and a short
    // string keeps its characters inside the object, so earlier pointers would dangle.
    words.insert(words.begin(), "quillmoth_capture");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return capture::parseCaptureOptions(static_cast<int>(words.size()), argv.data(), options, error);
}

// An end of -1 means that no end was given; the open range "5:" below gives the same value.
TEST(CaptureOptions, DefaultsAreTheWholeDemoInFullHdAt60) {
    CaptureOptions options;
    std::string error;
    ASSERT_TRUE(parse({}, options, error)) << error;
    EXPECT_EQ(options.out, "out/quillmoth.mp4");
    EXPECT_EQ(options.width, 1920);
    EXPECT_EQ(options.height, 1080);
    EXPECT_EQ(options.fps, 60);
    EXPECT_EQ(options.firstFrame, 0);
    EXPECT_EQ(options.endFrame, -1);
    EXPECT_FALSE(options.noAudio);
    EXPECT_FALSE(options.join);
}

TEST(CaptureOptions, ValuesAreRead) {
    CaptureOptions options;
    std::string error;
    // Mixes both spellings, "--fps=30" with an equals sign and the others with the value as the
    // next word.
    ASSERT_TRUE(
        parse({"--out", "x.mkv", "--size", "1280x720", "--fps=30", "--frames", "10:20", "--crf", "23", "--no-audio"},
              options, error))
        << error;
    EXPECT_EQ(options.out, "x.mkv");
    EXPECT_EQ(options.width, 1280);
    EXPECT_EQ(options.height, 720);
    EXPECT_EQ(options.fps, 30);
    EXPECT_EQ(options.firstFrame, 10);
    EXPECT_EQ(options.endFrame, 20);
    EXPECT_EQ(options.crf, 23);
    EXPECT_TRUE(options.noAudio);
}

TEST(CaptureOptions, OpenRangesAndTheJoin) {
    struct Case {
        std::string range;
        int64_t first;
        int64_t end;
    };
    // A side left out keeps its default, 0 for the first frame and -1 for the end. "0:1" is the
    // shortest range taken: the end is exclusive, which is why "3:3" is refused in the next test.
    for (const Case& c : {Case{"5:", 5, -1}, Case{":7", 0, 7}, Case{"0:1", 0, 1}}) {
        CaptureOptions options;
        std::string error;
        ASSERT_TRUE(parse({"--frames", c.range}, options, error)) << c.range << ": " << error;
        EXPECT_EQ(options.firstFrame, c.first) << c.range;
        EXPECT_EQ(options.endFrame, c.end) << c.range;
    }
    CaptureOptions options;
    std::string error;
    // The first file after --join is the output and the rest are the segments, kept in the order
    // given.
    ASSERT_TRUE(parse({"--join", "all.mp4", "a.mp4", "b.mp4"}, options, error)) << error;
    EXPECT_TRUE(options.join);
    EXPECT_EQ(options.out, "all.mp4");
    EXPECT_EQ(options.segments, (std::vector<std::string>{"a.mp4", "b.mp4"}));
}

TEST(CaptureOptions, BadWordsAreNamedInOneLine) {
    struct Case {
        std::vector<std::string> words;
        std::string named;
    };
    // Besides plain junk, the rows cover a zero side, an empty range (3:3), a reversed one (4:2)
    // and one with neither end. "-1:5" and "-1" begin with a dash but must still be blamed on the
    // option before them, not reported as unknown options. A lone --fps lacks its value, and
    // --join with one file has an output but no segment.
    const Case cases[] = {
        {{"--size", "1280"}, "--size"},
        {{"--size", "8x0"}, "--size"},
        {{"--size", "99999x10"}, "--size"},
        {{"--size", "12ax720"}, "--size"},
        {{"--fps", "0"}, "--fps"},
        {{"--fps", "2.5"}, "--fps"},
        {{"--fps", "241"}, "--fps"},
        {{"--frames", "3:3"}, "--frames"},
        {{"--frames", "4:2"}, "--frames"},
        {{"--frames", ":"}, "--frames"},
        {{"--frames", "-1:5"}, "--frames"},
        {{"--frames", "12"}, "--frames"},
        {{"--crf", "52"}, "--crf"},
        {{"--crf", "-1"}, "--crf"},
        {{"--wat"}, "--wat"},
        {{"-x"}, "-x"},
        {{"--fps"}, "--fps"},
        {{"stray"}, "stray"},
        {{"--join", "only.mp4"}, "--join"},
        {{"--out", ""}, "--out"},
    };
    // Options and error are new for each row, so text left by an earlier refusal can't satisfy the
    // search.
    for (const Case& c : cases) {
        CaptureOptions options;
        std::string error;
        EXPECT_FALSE(parse(c.words, options, error)) << c.named;
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(CaptureOptions, HelpNamesEveryOption) {
    CaptureOptions options;
    std::string error;
    // Asking for help counts as a successful parse, so a caller must look at options.help as well
    // as the result.
    ASSERT_TRUE(parse({"--help"}, options, error));
    EXPECT_TRUE(options.help);
    const std::string usage = capture::captureUsage("quillmoth_capture");
    // This list is kept by hand: a new option is only checked against the usage text once it is
    // added here.
    for (const char* option :
         {"--out", "--size", "--fps", "--frames", "--crf", "--no-audio", "--join", "--party", "--help"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

// With --party the rate becomes 30 instead of the usual 60 and the default output name changes.
// The rows put --party before and after other words, since the order must not matter.
TEST(CaptureOptions, PartyIsA30FpsMp4WithMusicThatSizeAndRangeMayChange) {
    struct Case {
        std::vector<std::string> words;
        std::string out;
        int width;
        int height;
        int crf;
        int64_t firstFrame;
        int64_t endFrame;
    };
    // Macroblocks are 16x16 pixels, with a partial one counted whole. 2048x1024 is 128 x 64 =
    // 8192, exactly at the limit, and the default 1920x1080 is 120 x 68 = 8160. The upper-case
    // .MP4 shows that the extension's case is ignored, and the name is kept as typed.
    const Case cases[] = {
        {{"--party"}, "out/quillmoth-party.mp4", 1920, 1080, 18, 0, -1},
        {{"--out", "x/entry.MP4", "--party"}, "x/entry.MP4", 1920, 1080, 18, 0, -1},
        {{"--party", "--size", "64x36", "--frames", "3:9"}, "out/quillmoth-party.mp4", 64, 36, 18, 3, 9},
        {{"--party", "--fps", "30", "--crf", "12"}, "out/quillmoth-party.mp4", 1920, 1080, 12, 0, -1},
        // Level 4.1's largest frames: 8192 macroblocks.
        {{"--party", "--size", "2048x1024"}, "out/quillmoth-party.mp4", 2048, 1024, 18, 0, -1},
    };
    for (const Case& c : cases) {
        CaptureOptions options;
        std::string error;
        ASSERT_TRUE(parse(c.words, options, error)) << c.words.size() << " words: " << error;
        EXPECT_TRUE(options.party);
        EXPECT_EQ(options.out, c.out);
        EXPECT_EQ(options.fps, 30) << c.out;
        EXPECT_EQ(options.width, c.width);
        EXPECT_EQ(options.height, c.height);
        EXPECT_EQ(options.crf, c.crf);
        EXPECT_EQ(options.firstFrame, c.firstFrame);
        EXPECT_EQ(options.endFrame, c.endFrame);
        EXPECT_FALSE(options.noAudio);
    }
    // The same small size without --party must leave the flag off.
    CaptureOptions plain;
    std::string error;
    ASSERT_TRUE(parse({"--size", "64x36"}, plain, error));
    EXPECT_FALSE(plain.party);
}

TEST(CaptureOptions, PartyRefusesWhatAPartyWouldNotPlay) {
    struct Case {
        std::vector<std::string> words;
        std::string named;
    };
    // "--fps 60" is refused although 60 is the default without --party, so a rate that was typed
    // must be told apart from one that was not. It also comes before --party here, so the conflict
    // can only be judged once all words are read. "entry.mp4.txt" shows that .mp4 must end the
    // name. In macroblocks, 2560x1440 is 160 x 90 = 14400 and 1920x1090 is 120 x 69 = 8280.
    const Case cases[] = {
        {{"--party", "--out", "entry.mkv"}, "entry.mkv"},
        {{"--out", "frames/%04d.png", "--party"}, "frames/%04d.png"},
        {{"--party", "--out", "entry.mp4.txt"}, "entry.mp4.txt"},
        {{"--fps", "60", "--party"}, "--fps 60"},
        {{"--party", "--fps", "25"}, "--fps 25"},
        {{"--party", "--no-audio"}, "--no-audio"},
        {{"--party", "--crf", "19"}, "--crf"},
        {{"--party", "--size", "2560x1440"}, "2560x1440"},
        {{"--party", "--size", "1920x1090"}, "1920x1090"},  // 69 rows of macroblocks: past 8192
        {{"--party", "--join", "all.mp4", "a.mp4"}, "--join"},
    };
    for (const Case& c : cases) {
        CaptureOptions options;
        std::string error;
        EXPECT_FALSE(parse(c.words, options, error)) << c.named;
        // The message must name both sides of the conflict, --party and the word that clashes with
        // it, still in one line.
        EXPECT_NE(error.find("--party"), std::string::npos) << error;
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(CaptureFrames, FrameNShowsNOverFpsAndItsRowAtTheDemosTempo) {
    // Taken from the shipped tempo, so the loop follows a change of tempo; the fixed number at the
    // end of the test does not.
    const float rowsPerSecond = rowsPerSecondFor(kShippedTempo.beatsPerMinute, kShippedTempo.rowsPerBeat);
    for (int fps : {24, 30, 60}) {
        for (int64_t n : {0, 1, 59, 1000, 8143}) {
            EXPECT_DOUBLE_EQ(capture::frameSeconds(n, fps), static_cast<double>(n) / fps);
            EXPECT_DOUBLE_EQ(capture::frameRow(n, fps, rowsPerSecond),
                             static_cast<double>(n) / fps * static_cast<double>(rowsPerSecond));
        }
    }
    // 145 BPM, 8 rows a beat: one bar of 32 rows every 1.6552 s.
    EXPECT_NEAR(capture::frameRow(60, 60, rowsPerSecond), 19.3333, 1e-3);
}

TEST(CaptureFrames, TheMusicsLengthInFramesRoundsUpButNotForNoise) {
    EXPECT_EQ(capture::framesForDuration(2.0, 30), 60);
    // 2.01 * 30 = 60.3, and the started frame counts whole. The demo's 8143.15 frames become 8144
    // in the same way.
    EXPECT_EQ(capture::framesForDuration(2.01, 30), 61);
    EXPECT_EQ(capture::framesForDuration(5985216.0 / 44100.0, 60), 8144);  // the demo: 135.72 s
    // A bare ceil would give 4 here, so the rounding needs a small tolerance.
    EXPECT_EQ(capture::framesForDuration(0.1 * 3, 10), 3);  // 3.0000000000000004 frames: noise, not a frame
    EXPECT_EQ(capture::framesForDuration(0.0, 60), 0);
    // Converting NaN to an integer is undefined in C++, so it must be caught before the
    // conversion.
    EXPECT_EQ(capture::framesForDuration(std::nan(""), 60), 0);
}

// The preroll is seconds times fps, capped at the start frame: 3 s at 60 fps is 180 frames, but a
// start at frame 100 leaves room for only 100.
TEST(CaptureFrames, APrerollNeverReachesBeforeFrameZero) {
    EXPECT_EQ(capture::prerollFrames(0, 60, 3.0), 0);
    EXPECT_EQ(capture::prerollFrames(100, 60, 3.0), 100);
    EXPECT_EQ(capture::prerollFrames(1000, 60, 3.0), 180);
    EXPECT_EQ(capture::prerollFrames(1000, 30, 3.0), 90);
}

TEST(CaptureProgress, DurationsAndLines) {
    EXPECT_EQ(capture::formatDuration(0.0), "0:00");
    // Seconds are cut, not rounded, so 59.9 never shows as 1:00. Hours appear only when needed:
    // 3725 = 3600 + 2 * 60 + 5. Negative and NaN times read as zero.
    EXPECT_EQ(capture::formatDuration(59.9), "0:59");
    EXPECT_EQ(capture::formatDuration(3725.0), "1:02:05");
    EXPECT_EQ(capture::formatDuration(-3.0), "0:00");
    EXPECT_EQ(capture::formatDuration(std::nan("")), "0:00");

    // 50 frames in 10 s is 5 fps, and the 150 left at that rate take 30 s.
    const std::string plain = capture::progressLine(50, 200, 10.0, false);
    EXPECT_NE(plain.find("50/200 frames"), std::string::npos) << plain;
    EXPECT_NE(plain.find("25.0%"), std::string::npos) << plain;
    EXPECT_NE(plain.find("5.00 fps"), std::string::npos) << plain;
    EXPECT_NE(plain.find("elapsed 0:10"), std::string::npos) << plain;
    EXPECT_NE(plain.find("ETA 0:30"), std::string::npos) << plain;
    EXPECT_EQ(plain.find('['), std::string::npos) << plain;

    const std::string bar = capture::progressLine(50, 200, 10.0, true);
    // rfind from position 0 matches only at the start of the line. The bar has 30 cells; a quarter
    // of them is 7.5, and the half cell is dropped.
    EXPECT_EQ(bar.rfind("[#######.......................]", 0), 0u) << bar;
    // With no frames done and no time passed there is no rate to divide by, so the estimate is a
    // question mark.
    EXPECT_NE(capture::progressLine(0, 10, 0.0, false).find("ETA ?"), std::string::npos);
}

}  // namespace
