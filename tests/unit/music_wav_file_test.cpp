// The WAV container: the shipped music as the studio's strip reads it,
// special files in the music's place, and the layout the exact-seek source
// shares with the decoder.
#include "music/music_decoder.h"
#include "music/wav_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const char kShippedMusic[] = QUILLMOTH_SOURCE_DIR "/res/vexel_aineet.wav";

TEST(WavFile, ReadsTheShippedMusicIntoSamplesForAWaveform) {
    struct stat status;
    ASSERT_EQ(stat(kShippedMusic, &status), 0) << "the build renders " << kShippedMusic;
    DecodedMusic music;
    std::string error;
    ASSERT_TRUE(decodeMusicFile(kShippedMusic, music, error)) << error;
    EXPECT_EQ(music.info.sampleRate, 44100);
    EXPECT_EQ(music.info.channels, 2);
    EXPECT_EQ(music.info.sourceBits, 16);
    std::vector<int> samples(music.samples.size());
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int>(music.samples[i] * 32768.0f);
    // Every sample the file holds after its 44-byte header, whole frames.
    EXPECT_EQ(samples.size(), (static_cast<size_t>(status.st_size) - 44) / 2);
    EXPECT_EQ(samples.size() % 2, 0u);

    // Per-pixel min/max of the left channel over 1000 columns: most columns
    // of a song carry sound, and the loudest reaches well up the range.
    const size_t frames = samples.size() / 2;
    const size_t columns = 1000;
    size_t sounding = 0;
    int peak = 0;
    for (size_t column = 0; column < columns; ++column) {
        int low = 32767, high = -32768;
        for (size_t frame = frames * column / columns; frame < frames * (column + 1) / columns; ++frame) {
            low = std::min(low, samples[2 * frame]);
            high = std::max(high, samples[2 * frame]);
        }
        if (high - low > 1000) ++sounding;
        peak = std::max({peak, high, -low});
    }
    EXPECT_GT(sounding, columns / 2);
    EXPECT_GT(peak, 8000);
}

TEST(WavFile, SpecialFilesInTheMusicsPlaceAreRefusedAtOnce) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string fifo = dir.path() + "/fifo.wav";
    const std::string device = dir.path() + "/zero.wav";
    const std::string folder = dir.path() + "/folder.wav";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", device.c_str()), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    struct Case {
        std::string path;
        std::string error;
    };
    const std::vector<Case> cases = {
        {fifo, "is a FIFO, not a regular file"},
        {device, "is a character device, not a regular file"},
        {folder, "is a directory, not a regular file"},
        {dir.path() + "/missing.wav", "cannot open " + dir.path() + "/missing.wav"},
    };
    alarm(60);  // a blocking open ends the binary instead of hanging it
    for (const Case& c : cases) {
        DecodedMusic music;
        std::string error;
        EXPECT_FALSE(decodeMusicFile(c.path, music, error)) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
    }
    alarm(0);
}

TEST(WavFile, TheLayoutTakesAnyPcmWidthAndTheDecoderReadsIt) {
    const std::vector<uint8_t> sixteen = encodeWav({1, 2, 3, 4}, 22050, 2);
    std::vector<uint8_t> eight = sixteen;
    eight[34] = 8;  // bits per sample
    eight[32] = 2;  // block align: two one-byte channels
    struct Case {
        const std::vector<uint8_t>* bytes;
        uint32_t bits;
        uint32_t blockAlign;
        std::vector<float> samples;
    };
    // The same bytes as eight unsigned bits: 1, 0, 2, 0... far below the middle, 128.
    const Case cases[] = {
        {&sixteen, 16, 4, {1 / 32768.0f, 2 / 32768.0f, 3 / 32768.0f, 4 / 32768.0f}},
        {&eight, 8, 2, {-127 / 128.0f, -1.0f, -126 / 128.0f, -1.0f, -125 / 128.0f, -1.0f, -124 / 128.0f, -1.0f}}};
    for (const Case& c : cases) {
        WavLayout layout;
        std::string error;
        ASSERT_TRUE(readWavLayout(c.bytes->data(), c.bytes->size(), c.bytes->size(), layout, error)) << error;
        EXPECT_EQ(layout.channels, 2u);
        EXPECT_EQ(layout.sampleRate, 22050u);
        EXPECT_EQ(layout.bitsPerSample, c.bits);
        EXPECT_EQ(layout.blockAlign, c.blockAlign);
        EXPECT_EQ(layout.dataStart, 44u);
        EXPECT_EQ(layout.dataSize, 8u);
        DecodedMusic music;
        ASSERT_TRUE(decodeMusic(c.bytes->data(), c.bytes->size(), music, error)) << error;
        EXPECT_EQ(music.samples, c.samples);
    }
}

}  // namespace
