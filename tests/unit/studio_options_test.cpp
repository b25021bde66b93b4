// The studio's command line.
#include "studio/studio_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every test goes through this helper, which puts a program name in front, since the parser takes
// its words in the form main receives them, and hands over the count and the array. The tests then
// look at the returned options: the defaults, each option's value, the group that goes with --new,
// the exact text of a refusal, and the help. The words come by value, so adding the program name
// leaves the case tables untouched.
StudioOptions read(std::vector<const char*> words) {
    words.insert(words.begin(), "quillmoth_studio");
    return readStudioOptions(static_cast<int>(words.size()), words.data());
}

// An empty command line still passes the program name, so this is a start with no options at all.
// Values such as the start row have a separate flag that says whether they were given.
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
    // A refusal stops the test here with its reason, before the values of a failed reading are
    // compared.
    ASSERT_TRUE(o.valid) << o.error;
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 360);
    EXPECT_TRUE(o.hasStartRow);
    // The fraction shows that rows need not be whole; 512.5 has an exact binary form, so plain
    // equality is enough.
    EXPECT_EQ(o.startRow, 512.5);
    EXPECT_TRUE(o.looping);
    EXPECT_EQ(o.loopStart, 256.0);
    EXPECT_EQ(o.loopEnd, 384.0);
    EXPECT_FALSE(o.overlay);
    EXPECT_TRUE(o.paused);
    EXPECT_TRUE(o.check);
    EXPECT_TRUE(o.logFrames);
    // The flag has to be off without the option, or the check above would prove nothing.
    EXPECT_FALSE(read({}).logFrames);
    EXPECT_TRUE(read({"--overlay", "on"}).overlay);
    EXPECT_FALSE(read({"--editor", "off"}).editor);
    // When an option is repeated, the last value wins.
    EXPECT_TRUE(read({"--editor", "off", "--editor", "on"}).editor);
    EXPECT_TRUE(read({"--help"}).help);
}

// The strict flag is separate from the check itself: --check alone must leave it off. The usage is
// searched with the spaces around the option, so that it is found as an entry of its own.
TEST(StudioOptions, StrictAsksTheCheckToRefuseWarningsToo) {
    const StudioOptions strict = read({"--check", "--strict"});
    ASSERT_TRUE(strict.valid) << strict.error;
    EXPECT_TRUE(strict.check);
    EXPECT_TRUE(strict.strict);
    EXPECT_FALSE(read({"--check"}).strict);
    EXPECT_NE(read({"--help"}).usage.find("  --strict "), std::string::npos);
}

// The order of the options is free, as the second case shows with --music ahead of --new.
TEST(StudioOptions, NewTakesAFolderASongAndOptionallyATempoAndName) {
    const struct {
        std::vector<const char*> words;
        const char* folder;
        const char* music;
        const char* tempo;  // nullptr: not given
        const char* name;
    } cases[] = {
        {{"--new", "garden", "--music", "song.ogg"}, "garden", "song.ogg", nullptr, nullptr},
        {{"--music", "a b.wav", "--new", "/tmp/x", "--tempo", "127.5", "--name", "Neon Garden"},
         "/tmp/x",
         "a b.wav",
         "127.5",
         "Neon Garden"},
        // The values are kept as words: the making reads and refuses them.
        {{"--new", "g", "--music", "s.mp3", "--tempo", "fast", "--name", ""}, "g", "s.mp3", "fast", ""},
    };
    for (const auto& c : cases) {
        const StudioOptions o = read(c.words);
        ASSERT_TRUE(o.valid) << o.error;
        EXPECT_TRUE(o.makeNew);
        EXPECT_EQ(o.newFolder, c.folder);
        EXPECT_EQ(o.newMusic, c.music);
        // The text is empty both when a word was not given and when it was given as "", so only
        // the flag tells them apart. The third case depends on this: its empty name counts as
        // given, while the first case has no name at all.
        EXPECT_EQ(o.hasNewTempo, c.tempo != nullptr);
        EXPECT_EQ(o.newTempo, c.tempo ? c.tempo : "");
        EXPECT_EQ(o.hasNewName, c.name != nullptr);
        EXPECT_EQ(o.newName, c.name ? c.name : "");
    }
    EXPECT_FALSE(read({}).makeNew);
}

// The cases cover the edges of each rule: "0x10" has a width of zero, "99999x100" passes the 16384
// limit, and "5:5" is a loop of no rows. A missing value and an empty one get different messages,
// as with --new. The --size case ahead of --new shows that the conflict is found in either order.
TEST(StudioOptions, BadWordsAreRefusedWithAReason) {
    struct Case {
        std::vector<const char*> words;
        const char* error;
    } cases[] = {
        {{"--size", "640"}, "--size wants WxH, each from 1 to 16384, not '640'"},
        {{"--size", "0x10"}, "--size wants WxH, each from 1 to 16384, not '0x10'"},
        {{"--size", "640x360x2"}, "--size wants WxH, each from 1 to 16384, not '640x360x2'"},
        {{"--size", "99999x100"}, "--size wants WxH, each from 1 to 16384, not '99999x100'"},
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
        {{"--new"}, "--new needs a value"},
        {{"--new", ""}, "--new needs a folder"},
        {{"--new", "garden"}, "--new needs --music FILE, the song"},
        {{"--new", "garden", "--music", ""}, "--music needs a file"},
        {{"--new", "garden", "--tempo", "128"}, "--new needs --music FILE, the song"},
        {{"--music", "song.wav"}, "--music, --tempo and --name go with --new DIR"},
        {{"--tempo", "128"}, "--music, --tempo and --name go with --new DIR"},
        {{"--name", "Garden"}, "--music, --tempo and --name go with --new DIR"},
        {{"--new", "garden", "--music", "song.wav", "--check"},
         "--new makes a production and stops: it takes no --check"},
        {{"--size", "640x360", "--new", "g", "--music", "s.wav"},
         "--new makes a production and stops: it takes no --size"},
        {{"--new", "garden", "--music", "song.wav", "--tempo"}, "--tempo needs a value"},
        {{"1"}, "unexpected argument '1'"},
        {{"--fullscreen"}, "unknown option '--fullscreen'"},
    };
    for (const Case& c : cases) {
        const StudioOptions o = read(c.words);
        EXPECT_FALSE(o.valid) << c.error;
        // The whole message is compared, so the table also fixes which complaint comes out: --new
        // with a tempo but no song reports the missing song, not the tempo.
        EXPECT_EQ(o.error, c.error);
    }
}

TEST(StudioOptions, TheHelpNamesEveryOptionAndTheTransportKeys) {
    const std::string help = read({"--help"}).usage;
    // Each option is searched together with the placeholder for its value, so the help must show
    // the form of the value too. Order and layout stay free, since only substrings are matched.
    for (const char* option :
         {"--size WxH", "--row R", "--loop A:B", "--paused", "--overlay on|off", "--editor on|off", "--log-frames",
          "--check", "--help", "--new DIR", "--music FILE", "--tempo BPM", "--name NAME"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    // These phrases have to match the help word for word, so rewording a key there means changing
    // this list as well.
    for (const char* key : {"Left/Right one bar (with Shift one beat)", ", and . one row", "PageUp/PageDown eight bars",
                            "Home row 0", "ruler to seek, snapped to the editor's snap setting (Shift: exactly)"}) {
        EXPECT_NE(help.find(key), std::string::npos) << key;
    }
}

}  // namespace
