// The production file: what each line sets, and each line it refuses with its
// number and why.
#include "demo/production.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

// Feeds small production texts to the parser and compares what comes back, settings or refusal,
// with literal values. Most tests go through this helper, which fixes the file name so that
// expected messages can start with res/production.conf and a line number. Tests of good input
// assert ok and the list sizes before indexing, because a wrong count would otherwise read past
// the end of a vector. Tests of bad input walk a table of text and expected message. The closing
// tests turn to real files: the shipped one in the source tree, then loadProduction run inside a
// temporary working folder.
ProductionReading read(const std::string& text) { return parseProduction(text, "res/production.conf"); }

TEST(ProductionReader, NoSettingsIsTheShippedProduction) {
    // Four ways to say nothing: no bytes, blank lines, a comment with a line of spaces and a tab,
    // and a comment behind a UTF-8 byte-order mark. If the mark's three bytes were kept, the last
    // text would no longer start with '#' and would be refused as an unknown setting.
    for (const char* text : {"", "\n\n", "# only a comment\n   \t\n", "\xEF\xBB\xBF# a byte-order mark\n"}) {
        const ProductionReading r = read(text);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.production.name, "quillmoth");
        EXPECT_EQ(r.production.musicFile, "res/vexel_aineet.wav");
        // The path is the file as written with "./" put before it; the setting itself stays
        // without it.
        EXPECT_EQ(r.production.musicPath(), "./res/vexel_aineet.wav");
        // Comparing doubles with == holds here because 145 has an exact binary form.
        EXPECT_EQ(r.production.tempo.beatsPerMinute, 145.0);
        EXPECT_EQ(r.production.tempo.rowsPerBeat, 8);
        EXPECT_EQ(r.production.tempo.beatsPerBar, 4);
        // An assertion rather than an expectation: the lines below index up to 29, which needs the
        // thirty entries to exist.
        ASSERT_EQ(r.production.scenes.size(), 30u);
        EXPECT_EQ(r.production.scenes[0].name, "Basic");
        EXPECT_EQ(r.production.scenes[29].fragmentFile, "kukkatunneli.glsl");
    }
}

TEST(ProductionReader, EverySettingInAnyOrderWithComments) {
    // No setting stands where the defaults would suggest: scene lines lie between the others, the
    // name line is indented with a tab, and words are parted by runs of spaces. The result must
    // depend on the order of lines only for the scenes.
    const ProductionReading r = read(
        "scene   Tunnel  tunnel.glsl   # first\r\n"
        "beats-per-bar 3\n"
        "\tname   Neon  Garden   # the rest of the line\n"
        "tempo 127.5\n"
        "music res/My Song.ogg\n"
        "rows-per-beat 4\n"
        "scene Plasma lib/plasma.glsl\n"
        "scene Tunnel tunnel2.glsl\n");
    ASSERT_TRUE(r.ok) << r.error;
    const Production& p = r.production;
    // A name is the rest of its line with the ends trimmed and the comment cut off. The two spaces
    // inside it stay, so the value must not be split into words and joined again.
    EXPECT_EQ(p.name, "Neon  Garden");
    // The music file may hold a space too, unlike a scene's fragment file, where another word on
    // the line is an error.
    EXPECT_EQ(p.musicFile, "res/My Song.ogg");
    EXPECT_EQ(p.musicPath(), "./res/My Song.ogg");
    EXPECT_EQ(p.tempo.beatsPerMinute, 127.5);
    EXPECT_EQ(p.tempo.rowsPerBeat, 4);
    EXPECT_EQ(p.tempo.beatsPerBar, 3);
    // Derived from the two settings above: 4 rows per beat times 3 beats per bar gives 12.
    EXPECT_EQ(p.tempo.rowsPerBar(), 12);
    // The scenes in the order of their lines, a name used twice kept twice.
    ASSERT_EQ(p.scenes.size(), 3u);
    EXPECT_EQ(p.scenes[0].name, "Tunnel");
    EXPECT_EQ(p.scenes[0].fragmentFile, "tunnel.glsl");
    EXPECT_EQ(p.scenes[1].name, "Plasma");
    EXPECT_EQ(p.scenes[1].fragmentFile, "lib/plasma.glsl");
    EXPECT_EQ(p.scenes[2].name, "Tunnel");
    EXPECT_EQ(p.scenes[2].fragmentFile, "tunnel2.glsl");
}

TEST(ProductionReader, TheEdgesOfEachRange) {
    // The line is the whole text to parse. The three numbers are the complete tempo expected, so a
    // case also proves that the two settings it leaves out keep their defaults of 145, 8 and 4.
    struct Case {
        const char* line;
        double bpm;
        int rowsPerBeat;
        int beatsPerBar;
    };
    // The upper limits belong to their ranges: 999, 64 and 32 pass, while 999.01, 65 and 33 are
    // refused further down. Tempo's lower limit of 0 does not belong, so 0.001 stands in for the
    // smallest values. A leading zero doesn't mean octal: 0128 is 128.
    const Case cases[] = {
        {"tempo 999", 999.0, 8, 4},       {"tempo 0.001", 0.001, 8, 4},       {"tempo 174.3", 174.3, 8, 4},
        {"tempo 0128", 128.0, 8, 4},      {"rows-per-beat 1", 145.0, 1, 4},   {"rows-per-beat 64", 145.0, 64, 4},
        {"beats-per-bar 1", 145.0, 8, 1}, {"beats-per-bar 32", 145.0, 8, 32},
    };
    for (const Case& c : cases) {
        const ProductionReading r = read(c.line);
        ASSERT_TRUE(r.ok) << c.line << ": " << r.error;
        // Exact on purpose. 174.3 has no exact binary form, so this passes only if the reader
        // arrives at the same double as the compiler does for the literal; a detour through float
        // would show.
        EXPECT_EQ(r.production.tempo.beatsPerMinute, c.bpm) << c.line;
        EXPECT_EQ(r.production.tempo.rowsPerBeat, c.rowsPerBeat) << c.line;
        EXPECT_EQ(r.production.tempo.beatsPerBar, c.beatsPerBar) << c.line;
    }
}

TEST(ProductionReader, EachBadLineIsNamedWithItsNumberAndWhy) {
    // The text is a std::string and not a char pointer because one case has a NUL byte inside,
    // where a C string would end.
    struct Case {
        std::string text;
        std::string error;
    };
    const std::string ok = "scene A a.glsl\n# a comment\n\n";  // three good lines first: the number is the bad line's
    // Tempo takes plain decimals only: 1e2 would be 100 and within range, yet its notation is
    // refused, as are hexadecimal and a point with no digit after it. 99999999999 doesn't fit a
    // 32-bit int and must be refused, not wrapped into range. The scene name of 65 bytes is one
    // over its limit. The NUL case passes its length, 8, explicitly; without it the string would
    // stop at "name a", which is a good line.
    const Case cases[] = {
        {ok + "colour blue", "res/production.conf:4: unknown setting 'colour'"},
        {ok + "Tempo 120", "res/production.conf:4: unknown setting 'Tempo'"},
        {ok + "tempo", "res/production.conf:4: tempo needs a value"},
        {ok + "tempo fast",
         "res/production.conf:4: tempo must be a decimal number of beats per minute above 0 and at most 999, not "
         "'fast'"},
        {ok + "tempo nan", "not 'nan'"},
        {ok + "tempo inf", "not 'inf'"},
        {ok + "tempo 1e999", "not '1e999'"},
        {ok + "tempo 1e2", "not '1e2'"},
        {ok + "tempo 0x80", "not '0x80'"},
        {ok + "tempo -120", "not '-120'"},
        {ok + "tempo 0", "not '0'"},
        {ok + "tempo 0.0", "not '0.0'"},
        {ok + "tempo 999.01", "not '999.01'"},
        {ok + "tempo 120.", "not '120.'"},
        {ok + "tempo 120 bpm", "res/production.conf:4: tempo takes one value, not '120 bpm'"},
        {ok + "rows-per-beat 0", "res/production.conf:4: rows-per-beat must be a whole number from 1 to 64, not '0'"},
        {ok + "rows-per-beat 65", "not '65'"},
        {ok + "rows-per-beat 4.0", "not '4.0'"},
        {ok + "rows-per-beat 99999999999", "not '99999999999'"},
        {ok + "beats-per-bar 33", "res/production.conf:4: beats-per-bar must be a whole number from 1 to 32, not '33'"},
        {ok + "beats-per-bar", "res/production.conf:4: beats-per-bar needs a value"},
        {"name A\nname B", "res/production.conf:2: name is given twice (first on line 1)"},
        {"tempo 120\n\ntempo 120", "res/production.conf:3: tempo is given twice (first on line 1)"},
        {ok + "name   # nothing", "res/production.conf:4: name needs a value"},
        {ok + "music", "res/production.conf:4: music needs a value"},
        {ok + "music song.ogg",
         "res/production.conf:4: music must be a file under res/ (e.g. res/song.ogg), not 'song.ogg'"},
        {ok + "music /etc/passwd", "res/production.conf:4: music '/etc/passwd' must be a relative path"},
        {ok + "music res/../../secret.wav",
         "res/production.conf:4: music 'res/../../secret.wav' must name a file inside its folder"},
        {ok + "music res/", "res/production.conf:4: music 'res/' must name a file inside its folder"},
        {ok + "music res\\song.wav", "must be a relative path with '/' between its parts"},
        {ok + "scene", "res/production.conf:4: scene needs a name and a fragment file"},
        {ok + "scene Tunnel", "res/production.conf:4: scene 'Tunnel' needs a fragment file under res/shader/"},
        {ok + "scene Tunnel a.glsl b.glsl", "res/production.conf:4: scene takes a name and a file, not also 'b.glsl'"},
        {ok + "scene Tun:nel a.glsl", "res/production.conf:4: scene name 'Tun:nel' has a ':'"},
        {ok + "scene Composite a.glsl", "res/production.conf:4: scene name 'Composite' is the name of a pass"},
        {ok + "scene Quad a.glsl", "res/production.conf:4: scene name 'Quad' is the name of a pass"},
        {ok + "scene " + std::string(65, 'x') + " a.glsl", "is longer than 64 bytes"},
        {ok + "scene Tunnel ../../etc/passwd",
         "res/production.conf:4: scene file '../../etc/passwd' must name a file inside its folder"},
        {ok + "scene Tunnel /tmp/a.glsl", "res/production.conf:4: scene file '/tmp/a.glsl' must be a relative path"},
        {ok + std::string("name a\0b", 8), "res/production.conf:4: has a NUL byte"},
        {ok + "name bell\x07", "res/production.conf:4: name has a control character"},
    };
    for (const Case& c : cases) {
        // One bad line is enough to refuse the whole text, even though the lines before it are
        // good.
        const ProductionReading r = read(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        // A substring search, so a case may give the whole message or just the part that sets it
        // apart, such as "not 'inf'".
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.text << "\n  gave: " << r.error;
        // Searching backwards from position 0 can match only at the very start. This holds the
        // cases that quote just a fragment to the file name prefix as well.
        EXPECT_EQ(r.error.rfind("res/production.conf:", 0), 0u) << r.error;
    }
}

TEST(ProductionReader, PicturesAndChannelsInAnyOrder) {
    // The first line uses a scene and a picture that are declared below it, so the reader can't
    // judge the names on a channels line until it has seen the whole text. Tunnel appears twice
    // and Plain between them, to tell a lookup by name from one by position.
    const ProductionReading r = read(
        "channels Tunnel Logo noise spectrum   # before its scene and picture\n"
        "image Logo res/pictures/logo.png\n"
        "image Grain2 nearest clamp res/My Pictures/grain 2.jpg\n"
        "image Sky mirror linear res/sky.png\n"
        "scene Tunnel tunnel.glsl\n"
        "scene Plain plain.glsl\n"
        "scene Tunnel tunnel2.glsl\n"
        "channels Plain none Sky\n");
    ASSERT_TRUE(r.ok) << r.error;
    const Production& p = r.production;
    // The indexes below follow the order of the image lines: Logo, Grain2, Sky.
    ASSERT_EQ(p.pictures.size(), 3u);
    EXPECT_EQ(p.pictures[0].name, "Logo");
    EXPECT_EQ(p.pictures[0].file, "res/pictures/logo.png");
    EXPECT_EQ(p.pictures[0].path(), "./res/pictures/logo.png");
    // The sampler a shader declares for a picture is "t" and the picture's name, which is why the
    // tests below refuse a picture called Noise: its sampler would be tNoise, already taken.
    EXPECT_EQ(p.pictures[0].samplerName(), "tLogo");
    // The web form's defaults.
    EXPECT_EQ(p.pictures[0].filter, PictureFilter::Mipmap);
    EXPECT_EQ(p.pictures[0].wrap, PictureWrap::Repeat);
    // The options end where the file begins, and the file runs to the end of the line, so its
    // spaces survive. Grain2 gives the filter first and Sky the wrap first; both orders must work.
    EXPECT_EQ(p.pictures[1].file, "res/My Pictures/grain 2.jpg");
    EXPECT_EQ(p.pictures[1].filter, PictureFilter::Nearest);
    EXPECT_EQ(p.pictures[1].wrap, PictureWrap::Clamp);
    EXPECT_EQ(p.pictures[2].filter, PictureFilter::Linear);
    EXPECT_EQ(p.pictures[2].wrap, PictureWrap::Mirror);
    // Both programs named Tunnel get its channels; unnamed channels are none.
    const ChannelList tunnel = {"Logo", "noise", "spectrum", "none"};
    EXPECT_EQ(p.scenes[0].channels, tunnel);
    EXPECT_EQ(p.scenes[2].channels, tunnel);
    // One named input after an explicit none: the position of a word on the line is its channel
    // number, so none is needed to leave channel 0 empty and reach channel 1.
    EXPECT_EQ(p.scenes[1].channels, (ChannelList{"none", "Sky", "none", "none"}));
    // A shipped scene takes a channels line when the file has no scene lines.
    const ProductionReading shipped = read("channels Basic spectrum\n");
    ASSERT_TRUE(shipped.ok) << shipped.error;
    EXPECT_EQ(shipped.production.scenes[0].channels[0], "spectrum");
    // The line touches only the scene it names; the next shipped scene keeps its empty channels.
    EXPECT_EQ(shipped.production.scenes[1].channels[0], "none");
}

TEST(ProductionReader, EachPictureOptionIsReadAndWrittenWithTheSameWord) {
    // Three filters by three wraps give nine lines. A new enumerator must be added to these lists
    // by hand, or its word goes untested.
    for (const PictureFilter filter : {PictureFilter::Nearest, PictureFilter::Linear, PictureFilter::Mipmap}) {
        for (const PictureWrap wrap : {PictureWrap::Clamp, PictureWrap::Repeat, PictureWrap::Mirror}) {
            // The words come from the same functions that turn an option into text, and the reader
            // then has to turn them back. Changing a word on one side only makes the line fail to
            // parse or gives another enumerator.
            const std::string line =
                std::string("image Sky ") + pictureWrapWord(wrap) + " " + pictureFilterWord(filter) + " res/sky.png";
            const ProductionReading r = read(line);
            ASSERT_TRUE(r.ok) << line << ": " << r.error;
            // Indexing is good here because the line just accepted declares one picture.
            EXPECT_EQ(r.production.pictures[0].filter, filter) << line;
            EXPECT_EQ(r.production.pictures[0].wrap, wrap) << line;
        }
    }
}

TEST(ProductionReader, EachBadPictureOrChannelsLineIsNamedWithItsNumberAndWhy) {
    struct Case {
        std::string text;
        std::string error;
    };
    const std::string ok = "scene A a.glsl\nimage Logo res/logo.png\n\n";
    // Names are matched by case: noise is an input, Noise is not. The long name is an S and 32
    // more letters, 33 bytes against a limit of 32. A path that doesn't start with res/ is taken
    // for an option word, which explains the message for pictures/sky.png. In the last case the
    // two added lines before the bad one are good, so the number must be 6.
    const Case cases[] = {
        {ok + "image", "res/production.conf:4: image needs a name and a file under res/"},
        {ok + "image Sky", "res/production.conf:4: image Sky needs a file under res/"},
        {ok + "image Sky clamp", "res/production.conf:4: image Sky needs a file under res/"},
        {ok + "image sky res/sky.png", "res/production.conf:4: image name 'sky' must start with an upper-case letter"},
        {ok + "image 9Sky res/sky.png", "must start with an upper-case letter"},
        {ok + "image Sky_2 res/sky.png", "res/production.conf:4: image name 'Sky_2' may hold only letters and digits"},
        {ok + "image S" + std::string(32, 'k') + " res/sky.png", "is longer than 32 bytes"},
        {ok + "image Noise res/n.png", "image name 'Noise' is the name of an input every scene has (tNoise)"},
        {ok + "image Spectrum res/n.png", "is the name of an input every scene has (tSpectrum)"},
        {ok + "image Logo res/other.png", "res/production.conf:4: image Logo is given twice (first on line 2)"},
        {ok + "image Sky blurry res/sky.png", "res/production.conf:4: image Sky: 'blurry' is not an option"},
        {ok + "image Sky pictures/sky.png", "res/production.conf:4: image Sky: 'pictures/sky.png' is not an option"},
        {ok + "image Sky nearest linear res/sky.png", "res/production.conf:4: image Sky is given two filters"},
        {ok + "image Sky clamp mirror res/sky.png", "res/production.conf:4: image Sky is given two wraps"},
        {ok + "image Sky res/../../etc/passwd", "image Sky file 'res/../../etc/passwd' must name a file inside"},
        {ok + "image Sky res/", "res/production.conf:4: image Sky file 'res/' must name a file inside its folder"},
        {ok + "channels", "res/production.conf:4: channels needs a scene and one to four inputs"},
        {ok + "channels A", "res/production.conf:4: channels needs a scene and one to four inputs"},
        {ok + "channels A noise noise noise noise noise",
         "res/production.conf:4: channels takes at most four inputs (iChannel0..3), not also 'noise'"},
        {ok + "channels A noise\nchannels A Logo",
         "res/production.conf:5: channels for A are given twice (first on line 4)"},
        {ok + "channels B noise", "res/production.conf:4: channels for an unknown scene 'B'"},
        {ok + "channels A Lgo", "res/production.conf:4: channels for A: 'Lgo' is no input"},
        {ok + "channels A Noise", "res/production.conf:4: channels for A: 'Noise' is no input"},
        {ok + "image Sky res/sky.png\nchannels A Sky\ntempo fast", "res/production.conf:6: tempo must be"},
    };
    for (const Case& c : cases) {
        const ProductionReading r = read(c.text);
        // The text is printed with a failure because the loop shares one source line among its
        // cases; without it there would be no telling which case failed.
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.text << "\n  gave: " << r.error;
    }
}

TEST(ProductionReader, BuffersAndTheirChannelsInAnyOrder) {
    // A buffer's own channels are addressed as scene, dot, buffer, and the scene's by the scene's
    // name alone. The first line does this before either the scene or the buffer exists. Velocity
    // and Dye both list themselves as an input, which must be accepted.
    const ProductionReading r = read(
        "channels Fluid.Velocity Velocity previous noise\n"
        "buffer Fluid Velocity velocity.glsl\n"
        "scene Fluid fluid.glsl\n"
        "buffer Fluid Dye dye.glsl\n"
        "channels Fluid Dye Velocity\n"
        "scene Plain plain.glsl\n"
        "scene Fluid fluid2.glsl\n"
        "image Logo res/logo.png\n"
        "channels Fluid.Dye Logo Dye\n");
    ASSERT_TRUE(r.ok) << r.error;
    const Production& p = r.production;
    // In file order, on both programs named Fluid.
    for (size_t scene : {size_t{0}, size_t{2}}) {
        // Scene is 0 or 2, the two programs named Fluid; the buffer lines name the scene once but
        // have to reach both.
        ASSERT_EQ(p.scenes[scene].buffers.size(), 2u);
        EXPECT_EQ(p.scenes[scene].buffers[0].name, "Velocity");
        EXPECT_EQ(p.scenes[scene].buffers[0].fragmentFile, "velocity.glsl");
        // Three inputs were given, so the fourth is filled up with none.
        EXPECT_EQ(p.scenes[scene].buffers[0].channels, (ChannelList{"Velocity", "previous", "noise", "none"}));
        EXPECT_EQ(p.scenes[scene].buffers[1].name, "Dye");
        EXPECT_EQ(p.scenes[scene].buffers[1].channels, (ChannelList{"Logo", "Dye", "none", "none"}));
        // The scene's list is separate from its buffers' lists, though it names the same buffers
        // in another order.
        EXPECT_EQ(p.scenes[scene].channels, (ChannelList{"Dye", "Velocity", "none", "none"}));
        // The program's name has the same dotted form that the channels lines use.
        EXPECT_EQ(bufferProgramName(p.scenes[scene], p.scenes[scene].buffers[1]), "Fluid.Dye");
    }
    // Plain stands between the two Fluid scenes in the file and must not pick up their buffers.
    EXPECT_TRUE(p.scenes[1].buffers.empty());
}

TEST(ProductionReader, EachBadBufferLineIsNamedWithItsNumberAndWhy) {
    struct Case {
        std::string text;
        std::string error;
    };
    const std::string ok = "scene A a.glsl\nimage Logo res/logo.png\n\n";
    const Case cases[] = {
        {ok + "buffer A B",
         "res/production.conf:4: buffer needs a scene, a name and a fragment file under res/shader/"},
        {ok + "buffer A B b.glsl c.glsl", "res/production.conf:4: buffer takes a scene, a name and a file, not also"},
        {ok + "buffer Nowhere B b.glsl", "res/production.conf:4: buffer for an unknown scene 'Nowhere'"},
        {ok + "buffer A b b.glsl", "res/production.conf:4: buffer name 'b' must start with an upper-case letter"},
        {ok + "buffer A Previous b.glsl", "res/production.conf:4: buffer name 'Previous' is the name of an input"},
        {ok + "buffer A B ../b.glsl", "res/production.conf:4: buffer file '../b.glsl' must name a file inside"},
        {ok + "buffer A Logo b.glsl", "res/production.conf:4: buffer A.Logo has the name of an image (line 2)"},
        {ok + "buffer A B b.glsl\nbuffer A B c.glsl",
         "res/production.conf:5: buffer A.B is given twice (first on line 4)"},
        {ok + "buffer A B b\nbuffer A C c\nbuffer A D d\nbuffer A E e\nbuffer A F f",
         "res/production.conf:8: buffer A.F is A's fifth: a scene has at most four buffers"},
        {ok + "buffer A B b.glsl\nchannels A C", "res/production.conf:5: channels for A: 'C' is no input"},
        {ok + "channels A.B noise", "res/production.conf:4: channels for an unknown scene 'A.B'"},
        {"scene A a.glsl\nscene C c.glsl\nbuffer C B b.glsl\nchannels A B",
         "res/production.conf:4: channels for A: 'B' is no input"},
    };
    for (const Case& c : cases) {
        const ProductionReading r = read(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.text << "\n  gave: " << r.error;
    }
}

TEST(ProductionReader, TheFileNameInMessagesIsTheCallers) {
    // Calls the parser directly, since the helper above would put in its own file name. Two empty
    // lines come first, and both count, so the bad line is 3.
    const ProductionReading r = parseProduction("\n\nbogus 1\n", "elsewhere/p.conf");
    // Equality and not a search: this pins the full list of known settings and its order, so a new
    // setting has to be added here too.
    EXPECT_EQ(
        r.error,
        "elsewhere/p.conf:3: unknown setting 'bogus' (known: name, music, tempo, rows-per-beat, beats-per-bar, scene, "
        "image, channels, buffer)");
}

TEST(ProductionReader, FileStemsAreSafeFileNames) {
    struct Case {
        const char* name;
        const char* stem;
    };
    // Letters become lower case, the ends are trimmed and a run of spaces turns into one dash, so
    // "  Big   Gap  " gives big-gap. Slashes, colons and stars are dropped, and so are the ö and
    // the apostrophe of the Jörg case. Dots and underscores may stay inside a name, but "../..",
    // dashes alone and the empty name leave nothing to use and fall back to production.
    const Case cases[] = {
        {"Neon Garden", "neon-garden"}, {"quillmoth", "quillmoth"}, {"  Big   Gap  ", "big-gap"},
        {"a/b\\c:d*e", "abcde"},        {"../..", "production"},    {"Dot.Matrix_2", "dot.matrix_2"},
        {"Jörg's Demo", "jrgs-demo"},   {"", "production"},         {"---", "production"},
    };
    for (const Case& c : cases) EXPECT_EQ(productionFileStem(c.name), c.stem) << c.name;
}

// The shipped file spells out the defaults: the two can't drift apart.
TEST(ProductionReader, TheShippedFileSaysWhatTheDefaultsSay) {
    // The macro is a string literal that the compiler joins to the path, so the file is found in
    // the source tree whatever the working folder is. Binary mode hands the parser the bytes as
    // they are, line endings included.
    std::ifstream in(QUILLMOTH_SOURCE_DIR "/res/production.conf", std::ios::binary);
    ASSERT_TRUE(in) << "res/production.conf is missing";
    // The extra parentheses around the first iterator are needed: without them this line would
    // declare a function instead of a string.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const ProductionReading r = read(text);
    ASSERT_TRUE(r.ok) << r.error;
    // A Production made with no arguments holds the shipped settings, so nothing has to be
    // repeated here as literals.
    const Production defaults;
    EXPECT_EQ(r.production.name, defaults.name);
    EXPECT_EQ(r.production.musicFile, defaults.musicFile);
    EXPECT_EQ(r.production.tempo.beatsPerMinute, defaults.tempo.beatsPerMinute);
    EXPECT_EQ(r.production.tempo.rowsPerBeat, defaults.tempo.rowsPerBeat);
    EXPECT_EQ(r.production.tempo.beatsPerBar, defaults.tempo.beatsPerBar);
    // The loop indexes both lists by the same number, so a difference in length has to end the
    // test here.
    ASSERT_EQ(r.production.scenes.size(), defaults.scenes.size());
    for (size_t i = 0; i < defaults.scenes.size(); ++i) {
        EXPECT_EQ(r.production.scenes[i].name, defaults.scenes[i].name) << i;
        EXPECT_EQ(r.production.scenes[i].fragmentFile, defaults.scenes[i].fragmentFile) << i;
    }
}

// Reading the file from the production's root: none is the shipped
// production; anything but a regular text file of a sane size is refused
// without being read, and the message names the file.
TEST(ProductionFile, ReadFromTheWorkingFolder) {
    // Declared before the object built on its path, and so destroyed after it.
    TempDir dir;
    WorkingDirectory inside(dir.path());
    ASSERT_TRUE(dir.ok() && inside.ok());

    // Each capture is closed by reading it before the next one starts; GoogleTest allows only one
    // at a time.
    testing::internal::CaptureStderr();
    // No path is passed: the file is looked up from the working folder, where nothing has been
    // written yet.
    ProductionReading r = loadProduction();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nothing to say";
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.production.scenes.size(), 30u);

    writeFile(dir.path() + "/res/production.conf", "name Neon Garden\ntempo 128\nscene A a.glsl\n");
    r = loadProduction();
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.production.name, "Neon Garden");
    EXPECT_EQ(r.production.tempo.beatsPerMinute, 128.0);
    // One scene line replaces the shipped list of thirty rather than adding to it.
    EXPECT_EQ(r.production.scenes.size(), 1u);

    // A space inside the number makes two words of it, so this is a bad second line after a good
    // first one.
    writeFile(dir.path() + "/res/production.conf", "name Neon Garden\ntempo 12 8\n");
    testing::internal::CaptureStderr();
    r = loadProduction();
    // Every program prints the reader's message as it is, from here.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), r.error + "\n");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "res/production.conf:2: tempo takes one value, not '12 8'");
}

TEST(ProductionFile, WhatIsNotARegularFileOfASaneSizeIsRefused) {
    TempDir dir;
    WorkingDirectory inside(dir.path());
    ASSERT_TRUE(dir.ok() && inside.ok());
    const std::string file = dir.path() + "/res/production.conf";
    namespace fs = std::filesystem;

    // Makes the res folder and, inside it, a folder with the production file's name.
    fs::create_directories(file);
    ProductionReading r = loadProduction();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "res/production.conf: is a directory, not a regular file");
    // The path has to be free again before the next kind of thing can be put there.
    fs::remove(file);

    // One byte over the limit. The content is a single long comment, which would parse without
    // complaint, so only the size can be the reason for the refusal.
    writeFile(file, std::string(kMaxProductionFileBytes + 1, '#'));
    r = loadProduction();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "res/production.conf: is larger than 1 MiB: not a production file");
    fs::remove(file);

#ifndef _WIN32
    // A FIFO would block a reader forever.
    ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
    // Nothing writes into this pipe, so a plain blocking open would hang the test here instead of
    // failing it. The kind of file has to be found out first.
    r = loadProduction();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "res/production.conf: is a FIFO, not a regular file");
#endif
}

}  // namespace
