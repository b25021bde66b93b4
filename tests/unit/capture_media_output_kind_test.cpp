/*
 * Checks, from tables of examples, how an output path picks the kind of file to write and how a
 * numbered PNG pattern becomes a path. `outputKindFor` classifies the path and explains a refusal.
 * A pattern accepted by `parseFramePattern` goes on to `framePath` with a frame index.
 */
#include "capture/media_writer.h"
#include "capture/output_kind.h"

#include <gtest/gtest.h>

#include <string>

using capture::OutputKind;

TEST(CaptureOutputKind, ChosenByExtensionOrFramePattern) {
    // A pattern needs exactly one integer conversion, d, i or u, with an optional zero flag and
    // width; %% is a literal percent sign and does not count. So 100%%-%u passes, while %d-%d has
    // one conversion too many.
    const struct {
        const char* path;
        OutputKind kind;
    } cases[] = {
        {"out/quillmoth.mp4", OutputKind::Mp4},
        {"CAPTURE.MP4", OutputKind::Mp4},
        {"out/a.mkv", OutputKind::Mkv},
        {"out/frames/%05d.png", OutputKind::PngSequence},
        {"%d.png", OutputKind::PngSequence},
        {"out/%03i/frame.PNG", OutputKind::PngSequence},
        {"out/100%%-%u.png", OutputKind::PngSequence},
        {"out/a.avi", OutputKind::Unsupported},
        {"out/mp4", OutputKind::Unsupported},
        {"", OutputKind::Unsupported},
        {"out/one.png", OutputKind::Unsupported},   // a sequence needs a pattern
        {"out/%05d.mp4", OutputKind::Unsupported},  // patterns are for PNG frames
        {"out/%s.png", OutputKind::Unsupported},
        {"out/%n.png", OutputKind::Unsupported},
        {"out/%d-%d.png", OutputKind::Unsupported},
        {"out/%x.png", OutputKind::Unsupported},
        {"out/%ld.png", OutputKind::Unsupported},
        {"out/%-5d.png", OutputKind::Unsupported},
        {"out/%*d.png", OutputKind::Unsupported},
        {"out/%100d.png", OutputKind::Unsupported},
        {"out/%.png", OutputKind::Unsupported},
        {"out/50%%.png", OutputKind::Unsupported},  // no conversion at all
        {"out/%", OutputKind::Unsupported},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_EQ(capture::outputKindFor(c.path, error), c.kind);
        if (c.kind == OutputKind::Unsupported)
            EXPECT_NE(error.find(c.path), std::string::npos) << "message names the path: " << error;
        else
            EXPECT_EQ(error, "");
    }
}

TEST(CaptureOutputKind, FramePathNumbersWithoutPrintf) {
    // The width is a minimum, so 1234567 keeps its seven digits under %05d. A minus sign counts
    // towards it and precedes the zeros: -3 under %04d gives -003. The magnitude of INT64_MIN does
    // not fit in int64_t, so plain negation would overflow.
    const struct {
        const char* pattern;
        int64_t index;
        const char* path;
    } cases[] = {
        {"out/%05d.png", 0, "out/00000.png"},
        {"out/%05d.png", 1234, "out/01234.png"},
        {"out/%05d.png", 1234567, "out/1234567.png"},
        {"out/%d.png", 42, "out/42.png"},
        {"out/%4d.png", 42, "out/  42.png"},
        {"out/%04d.png", -3, "out/-003.png"},
        {"a%%b%03u%%.png", 7, "a%b007%.png"},
        {"%d.png", 9000000000LL, "9000000000.png"},
        {"f%i.png", INT64_MIN, "f-9223372036854775808.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        capture::FramePattern pattern;
        std::string error;
        ASSERT_TRUE(capture::parseFramePattern(c.pattern, pattern, error)) << error;
        EXPECT_EQ(capture::framePath(pattern, c.index), c.path);
    }
}
