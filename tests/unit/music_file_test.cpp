// The check the music passes before the mixer opens it: special files and
// files larger than any WAV are refused with a reason; a regular file, or one
// that isn't there (the mixer reports that itself), passes.
#include "music/music_file.h"
#include "music/wav_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A file of that size without writing its bytes.
void writeSparse(const std::string& path, uint64_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
    close(fd);
}

TEST(MusicFile, SpecialAndOversizedFilesAreRefusedWithAReason) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string at = dir.path() + "/";
    std::string error;
    ASSERT_TRUE(writeWavFile(at + "music.wav", {1, 2, 3, 4}, 44100, 2, error)) << error;
    ASSERT_EQ(mkfifo((at + "fifo.wav").c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", (at + "zero.wav").c_str()), 0);
    ASSERT_EQ(mkdir((at + "folder.wav").c_str(), 0755), 0);
    writeSparse(at + "limit.wav", kMaxWavFileBytes);
    // An Ogg Vorbis whose comment count is past its packet, one whose first
    // packet is no Vorbis (for the mixer to judge), and the good one.
    std::vector<unsigned char> ogg;
    {
        FILE* file = std::fopen(QUILLMOTH_TEST_MUSIC_DIR "/tone_48k.ogg", "rb");
        ASSERT_NE(file, nullptr);
        unsigned char chunk[4096];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) ogg.insert(ogg.end(), chunk, chunk + got);
        std::fclose(file);
    }
    writeFile(at + "good.ogg", ogg);
    const unsigned char comments[] = {3, 'v', 'o', 'r', 'b', 'i', 's'};
    const size_t vendorAt =
        static_cast<size_t>(std::search(ogg.begin(), ogg.end(), std::begin(comments), std::end(comments)) -
                            ogg.begin()) +
        7;
    std::vector<unsigned char> lying = ogg;
    lying[vendorAt + 3] = 0x7F;  // a vendor string of some 2 GiB
    writeFile(at + "lying.ogg", lying);
    std::vector<unsigned char> notVorbis = lying;
    notVorbis[28] = 'X';  // "\x01vXrbis": another codec's stream
    writeFile(at + "other.ogg", notVorbis);
    writeSparse(at + "over.wav", kMaxWavFileBytes + 1);
    struct Case {
        const char* file;
        std::string refusal;
    };
    const std::vector<Case> cases = {
        {"music.wav", ""},
        {"missing.wav", ""},
        {"limit.wav", ""},
        {"fifo.wav", "is a FIFO, not a regular file"},
        {"zero.wav", "is a character device, not a regular file"},
        {"folder.wav", "is a directory, not a regular file"},
        {"over.wav", "is 4294967304 bytes, over the limit of 4294967303"},
        {"good.ogg", ""},
        {"lying.ogg", "has an Ogg Vorbis comment header that claims more than it holds"},
        {"other.ogg", ""},
    };
    alarm(60);  // a blocking open ends the binary instead of hanging it
    for (const Case& c : cases) EXPECT_EQ(musicFileRefusal(at + c.file), c.refusal) << c.file;
    alarm(0);
}

}  // namespace
