// The studio's command line.
#include "studio/studio_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

StudioOptions read(std::vector<const char*> words) {
    words.insert(words.begin(), "quillmoth_studio");
    return readStudioOptions(static_cast<int>(words.size()), words.data());
}

TEST(StudioOptions, DefaultsAreAWindowedPlayingRunWithTheOverlay) {
    const StudioOptions o = read({});
    EXPECT_TRUE(o.valid);
    EXPECT_EQ(o.width, 1280);
    EXPECT_EQ(o.height, 720);
    EXPECT_FALSE(o.hasStartRow);
    EXPECT_FALSE(o.looping);
    EXPECT_TRUE(o.overlay);
    EXPECT_FALSE(o.check);
    EXPECT_FALSE(o.paused);
    EXPECT_TRUE(o.editor);
}

TEST(StudioOptions, EveryOptionIsRead) {
    const StudioOptions o = read({"--size", "640x360", "--row", "512.5", "--loop", "256:384", "--overlay", "off",
                                  "--paused", "--check", "--log-frames"});
    ASSERT_TRUE(o.valid) << o.error;
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 360);
    EXPECT_TRUE(o.hasStartRow);
    EXPECT_EQ(o.startRow, 512.5);
    EXPECT_TRUE(o.looping);
    EXPECT_EQ(o.loopStart, 256.0);
    EXPECT_EQ(o.loopEnd, 384.0);
    EXPECT_FALSE(o.overlay);
    EXPECT_TRUE(o.paused);
    EXPECT_TRUE(o.check);
    EXPECT_TRUE(o.logFrames);
    EXPECT_FALSE(read({}).logFrames);
    EXPECT_TRUE(read({"--overlay", "on"}).overlay);
    EXPECT_FALSE(read({"--editor", "off"}).editor);
    EXPECT_TRUE(read({"--editor", "off", "--editor", "on"}).editor);
    EXPECT_TRUE(read({"--help"}).help);
}

TEST(StudioOptions, BadWordsAreRefusedWithAReason) {
    struct Case {
        std::vector<const char*> words;
        const char* error;
    } cases[] = {
        {{"--size", "640"}, "--size wants WxH, each from 16 to 16384, not '640'"},
        {{"--size", "0x10"}, "--size wants WxH, each from 16 to 16384, not '0x10'"},
        {{"--size", "640x360x2"}, "--size wants WxH, each from 16 to 16384, not '640x360x2'"},
        {{"--size", "99999x100"}, "--size wants WxH, each from 16 to 16384, not '99999x100'"},
        {{"--row", "-1"}, "--row wants a row of at least 0, not '-1'"},
        {{"--row", "nan"}, "--row wants a row of at least 0, not 'nan'"},
        {{"--row", "12abc"}, "--row wants a row of at least 0, not '12abc'"},
        {{"--loop", "384:256"}, "--loop wants rows A:B with 0 <= A < B, not '384:256'"},
        {{"--loop", "5:5"}, "--loop wants rows A:B with 0 <= A < B, not '5:5'"},
        {{"--loop", "5"}, "--loop wants rows A:B with 0 <= A < B, not '5'"},
        {{"--overlay", "maybe"}, "--overlay wants on or off, not 'maybe'"},
        {{"--editor", "yes"}, "--editor wants on or off, not 'yes'"},
        {{"--editor"}, "--editor needs a value"},
        {{"--row"}, "--row needs a value"},
        {{"1"}, "unknown option '1'"},
        {{"--fullscreen"}, "unknown option '--fullscreen'"},
    };
    for (const Case& c : cases) {
        const StudioOptions o = read(c.words);
        EXPECT_FALSE(o.valid) << c.error;
        EXPECT_EQ(o.error, c.error);
    }
}

TEST(StudioOptions, TheHelpNamesEveryOptionAndTheTransportKeys) {
    const std::string help = kStudioUsage;
    for (const char* option : {"--size WxH", "--row R", "--loop A:B", "--paused", "--overlay on|off", "--editor on|off",
                               "--log-frames", "--check", "--help"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    for (const char* key : {"Left/Right one bar (with Shift one beat)", ", and . one row", "PageUp/PageDown eight bars",
                            "Home row 0", "ruler to seek, snapped to the editor's snap setting (Shift: exactly)"}) {
        EXPECT_NE(help.find(key), std::string::npos) << key;
    }
}

}  // namespace
