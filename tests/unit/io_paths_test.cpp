// Files named by UTF-8 paths with spaces and letters beyond ASCII, through
// every kind of read and write the programs make; and one file known however
// its path is spelled. On Windows these go through the wide system calls.
#include "io/path_name.h"
#include "io/pending_file.h"
#include "io/regular_file.h"
#include "music/music_decoder.h"
#include "music/wav_file.h"
#include "shader/source_assembly.h"
#include "support/temp_dir.h"
#include "sync/track_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// "démo täällä/ščéna" as UTF-8.
const char kFolder[] = "/d\xC3\xA9mo t\xC3\xA4\xC3\xA4ll\xC3\xA4/\xC5\xA1\xC4\x8D\xC3\xA9na";

// Gives each test a fresh folder whose path has a space and non-ASCII letters at two levels, so
// every file made below it is reached through such a path.
class UnicodePaths : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        std::error_code ec;
        // create_directories returns true only if it made something, so this also shows that the
        // folder was not there before. u8path reads the bytes as UTF-8 whatever the system's own
        // encoding is.
        ASSERT_TRUE(fs::create_directories(fs::u8path(folder()), ec)) << ec.message();
    }
    std::string folder() const { return dir_.path() + kFolder; }

private:
    TempDir dir_;
};

TEST_F(UnicodePaths, ReplacedFilesReadBackThroughEveryReader) {
    const std::string shader = folder() + "/p\xC3\xA4\xC3\xA4 kuva.glsl";
    // The include is named relative to the shader's folder and its file doesn't exist yet; that is
    // fine until the source is assembled below.
    const std::string text = "#include \"lib/v\xC3\xA4ri.glsl\"\nvoid main() {}\n";
    std::string error;
    ASSERT_TRUE(replaceFileContents(shader, text.data(), text.size(), error)) << error;
    // Replacing an existing file works too (a plain rename does not on Windows).
    ASSERT_TRUE(replaceFileContents(shader, text.data(), text.size(), error)) << error;
    std::string read, why;
    ASSERT_EQ(readRegularFile(shader, 1 << 20, read, why), FileOpenStatus::Ok) << why;
    EXPECT_EQ(read, text);

    fs::create_directories(fs::u8path(folder() + "/lib"));
    const std::string included = "vec4 colour() { return vec4(1.0); }\n";
    ASSERT_TRUE(replaceFileContents(folder() + "/lib/v\xC3\xA4ri.glsl", included.data(), included.size(), error));
    std::vector<std::string> files;
    std::vector<int64_t> times;
    // The assembler fills both lists through the braces, which is why they are declared outside
    // and checked afterwards.
    const std::string assembled = assembleSourceFile(shader, {files, times});
    EXPECT_NE(assembled.find(included), std::string::npos) << assembled;
    // One time for each file read, the shader first and its include second.
    ASSERT_EQ(times.size(), 2u);
    EXPECT_GT(times[0], 0);
    EXPECT_EQ(times[1], fileModificationTime(folder() + "/lib/v\xC3\xA4ri.glsl"));

    FILE* file = openFile(shader.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
}

TEST_F(UnicodePaths, TrackAndWavFilesRoundTrip) {
    const std::string track = folder() + "/sync_\xC3\xA4\xC3\xA4ni.track";
    std::string error;
    ASSERT_TRUE(writeTrackFile(track, {{0, 1.5f, 0}, {8, 2.5f, 1}}, error)) << error;
    EXPECT_EQ(trackFileRefusal(track), "");
    std::vector<SyncKey> keys;
    ASSERT_TRUE(loadTrackFile(track, keys, error)) << error;
    ASSERT_EQ(keys.size(), 2u);
    // The second key's row shows that the order and the contents survived, not only the count.
    EXPECT_EQ(keys[1].row, 8);

    const std::string wav = folder() + "/\xC3\xA4\xC3\xA4ni raita.wav";
    // Four samples in two channels, so two frames.
    ASSERT_TRUE(writeWavFile(wav, {1, 2, 3, 4}, 44100, 2, error)) << error;
    ASSERT_TRUE(writeWavFile(wav, {5, 6, 7, 8}, 44100, 2, error)) << error;  // over the old one
    DecodedMusic music;
    ASSERT_TRUE(decodeMusicFile(wav, music, error)) << error;
    // Each 16-bit sample comes back divided by 32768. That is a power of two, so the floats are
    // exact and can be compared with ==. Values from 5 to 8 show that the second write replaced
    // the first.
    EXPECT_EQ(music.samples, (std::vector<float>{5 / 32768.0f, 6 / 32768.0f, 7 / 32768.0f, 8 / 32768.0f}));
}

TEST_F(UnicodePaths, OneFileHasOneIdentityHoweverItsPathIsSpelled) {
    const std::string a = folder() + "/a.glsl";
    const std::string b = folder() + "/b.glsl";
    std::string error;
    // Both files get the same five bytes, so neither size nor contents can tell them apart and
    // sameFile has to go by something else.
    ASSERT_TRUE(replaceFileContents(a, "12345", 5, error)) << error;
    ASSERT_TRUE(replaceFileContents(b, "12345", 5, error)) << error;
    FileInfo info, again, other, folderInfo, missing;
    ASSERT_TRUE(fileInfo(a, info));
    EXPECT_EQ(info.kind, FileKind::Regular);
    EXPECT_EQ(info.size, 5u);
    // Goes up from the folder and back down into it by name, so the spelling differs while the
    // file is the same. Joining u8string() to a std::string relies on C++17, as C++20 makes it a
    // char8_t string.
    ASSERT_TRUE(fileInfo(folder() + "/../" + fs::u8path(folder()).filename().u8string() + "/a.glsl", again));
    EXPECT_TRUE(sameFile(info, again));
    ASSERT_TRUE(fileInfo(b, other));
    EXPECT_FALSE(sameFile(info, other));
    ASSERT_TRUE(fileInfo(folder(), folderInfo));
    EXPECT_EQ(folderInfo.kind, FileKind::Directory);
    EXPECT_FALSE(fileInfo(folder() + "/missing.glsl", missing));
}

// A path's last part, after this system's separators: '/' everywhere, '\'
// only where the system writes paths with it (Windows, whose preferred
// separator the standard library knows apart from this code).
TEST(PathName, TheLastPartFollowsTheSystemsSeparators) {
    const bool backslash = fs::path::preferred_separator == '\\';
    EXPECT_EQ(std::string(kPathSeparators), backslash ? "/\\" : "/");
    // Where '\' is no separator it is an ordinary character of the name: "songs/old\take 2.wav"
    // gives "old\take 2.wav" there and "take 2.wav" on Windows. A path that ends in a separator
    // has an empty name.
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"/home/me/music/garden.ogg", "garden.ogg"},
        {"garden.ogg", "garden.ogg"},
        {"music/", ""},
        {"", ""},
        {"\xC3\xA4\xC3\xA4ni/raita.wav", "raita.wav"},
        {"C:\\Music\\garden.ogg", backslash ? "garden.ogg" : "C:\\Music\\garden.ogg"},
        {"songs\\old/take 2.wav", "take 2.wav"},
        {"songs/old\\take 2.wav", backslash ? "take 2.wav" : "old\\take 2.wav"},
    };
    for (const auto& c : cases) EXPECT_EQ(fileNameOf(c.path), c.name) << c.path;
}

}  // namespace
