/*
 * Puts music data through the decoder and the probe and compares samples, format facts and refusal
 * reasons. WAV images are built in memory by the helpers at the top, so each header field can be
 * right or wrong on purpose, while FLAC, Ogg and MP3 come from ready-made files that are used
 * whole, cut short or patched. Sound input must give interleaved float samples. Broken input must
 * give either a reason and no samples, or just the samples that are really there. The last test
 * covers the step from a time to a frame number.
 */
#include "music/music_decoder.h"

#include "io/regular_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string kMusicDir = QUILLMOTH_TEST_MUSIC_DIR;

// Writes the low byte first whatever the machine's own order, and drops anything above 16 bits:
// 0x1234 becomes 34 12. put32 builds on it, low half first.
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
// Takes exactly four characters and no closing zero, so a tag must be at least four long; "fmt "
// needs its space.
void putTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// The test tables fill this in by position, as in {1, 24, 2, 48000, true}, so the order of the
// fields must stay as it is. The defaults make a valid 16-bit stereo header.
struct WavHeader {
    uint32_t tag = 1;  // 1 PCM, 3 float
    uint32_t bits = 16;
    uint32_t channels = 2;
    uint32_t rate = 44100;
    bool extensible = false;
    int32_t blockAlign = -1;  // -1: the right one
    int64_t dataSize = -1;    // -1: the bytes given
};

// A WAV image around raw sample bytes, with the header's fields as given.
std::vector<uint8_t> wavImage(const WavHeader& h, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out;
    // Bytes in one frame: 2 channels of 16 bits give 4. A value of 0 counts as given, since only a
    // negative one asks for the right figure.
    const uint32_t align = h.blockAlign >= 0 ? static_cast<uint32_t>(h.blockAlign) : h.channels * h.bits / 8;
    const uint32_t fmtSize = h.extensible ? 40 : 16;
    putTag(out, "RIFF");
    // Counts what follows this field: "WAVE", the two chunk headers, the fmt fields and the data.
    // It uses the real data size even when dataSize below is made to lie.
    put32(out, static_cast<uint32_t>(4 + 8 + fmtSize + 8 + data.size()));
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, fmtSize);
    // The extensible form puts its own mark here and moves the real tag into the sub-format
    // further down, so a reader has to look there to tell PCM from float.
    put16(out, h.extensible ? 0xFFFE : h.tag);
    put16(out, h.channels);
    put32(out, h.rate);
    put32(out, h.rate * align);
    put16(out, align);
    put16(out, h.bits);
    if (h.extensible) {
        // The size of the extension: 2 bytes of valid bits, 4 of channel mask and 16 of
        // sub-format. With the 16 plain bytes and this 2-byte field that makes the 40 given as
        // fmtSize.
        put16(out, 22);
        put16(out, h.bits);
        put32(out, 3);  // front left and right
        put16(out, h.tag);
        // Together with the two bytes of the tag these fill the 16-byte sub-format.
        const uint8_t rest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        out.insert(out.end(), rest, rest + 14);
    }
    putTag(out, "data");
    // A size of 0xFFFFFFFF still fits this field; anything larger would lose its upper bits.
    put32(out, static_cast<uint32_t>(h.dataSize >= 0 ? h.dataSize : static_cast<int64_t>(data.size())));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Keeps the lowest bytes of each value, low byte first, so negative numbers come out in two's
// complement at any width: -1 in 3 bytes is FF FF FF, and -8388608 is 00 00 80.
std::vector<uint8_t> littleEndian(const std::vector<int64_t>& values, int bytes) {
    std::vector<uint8_t> out;
    for (int64_t v : values)
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
    return out;
}

// Copies the values as they lie in memory. WAV floats are little-endian, so the images built from
// this are right on a little-endian machine.
template <typename T>
std::vector<uint8_t> rawBytes(const std::vector<T>& values) {
    std::vector<uint8_t> out(values.size() * sizeof(T));
    std::memcpy(out.data(), values.data(), out.size());
    return out;
}

// Adds to what bytes already holds, so callers pass an empty vector. False means that the file
// could not be opened.
bool readFile(const std::string& path, std::vector<uint8_t>& bytes) {
    FILE* file = openFile(path.c_str(), "rb");
    if (!file) return false;
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return true;
}

// The level of one channel over [from, to) seconds (to the end by default).
double channelRms(const DecodedMusic& music, int channel, double from = 0.0, double to = 1e9) {
    double sum = 0.0;
    // Times become frames by cutting off the fraction. The default end of 1e9 s still fits 64 bits
    // at these rates and is then brought down to the length of the music.
    const int64_t first = static_cast<int64_t>(from * music.info.sampleRate);
    const int64_t end = std::min(music.frames(), static_cast<int64_t>(to * music.info.sampleRate));
    for (int64_t i = first; i < end; ++i) {
        // Samples are interleaved: channel 1 of frame 3 in stereo is sample 7.
        const double s = music.samples[static_cast<size_t>(i * music.info.channels + channel)];
        sum += s * s;
    }
    // A range that holds no frame gives 0 and avoids a division by zero.
    return end > first ? std::sqrt(sum / static_cast<double>(end - first)) : 0.0;
}

}  // namespace

// Every WAV encoding, each value back exactly as the source's integer over
// its full scale (or the float itself).
TEST(MusicDecoder, EveryWavEncodingComesBackExactly) {
    struct Case {
        const char* name;
        WavHeader header;
        std::vector<uint8_t> data;
        std::vector<float> expected;
    };
    // 8-bit samples are unsigned around 128, so 0 is -1.0 and 255 is 127/128; the wider ones are
    // signed. Float values past full scale are kept, as the 2.0 shows, while NaN and the
    // infinities become 0.
    const std::vector<Case> cases = {
        {"8-bit", {1, 8, 2, 8000}, {0, 128, 255, 129}, {-1.0f, 0.0f, 127.0f / 128, 1.0f / 128}},
        {"16-bit",
         {1, 16, 2, 44100},
         littleEndian({-32768, 32767, -1, 1234}, 2),
         {-1.0f, 32767.0f / 32768, -1.0f / 32768, 1234.0f / 32768}},
        {"24-bit",
         {1, 24, 2, 48000},
         littleEndian({-8388608, 8388607, -1, 4660}, 3),
         {-1.0f, 8388607.0f / 8388608, -1.0f / 8388608, 4660.0f / 8388608}},
        {"32-bit",
         {1, 32, 2, 96000},
         littleEndian({-2147483648LL, 1LL << 30, -(1LL << 8), 0}, 4),
         {-1.0f, 0.5f, -1.0f / (1 << 23), 0.0f}},
        {"float 32", {3, 32, 2, 48000}, rawBytes<float>({0.25f, -0.75f, 1.0f, -1e-7f}), {0.25f, -0.75f, 1.0f, -1e-7f}},
        {"float 64",
         {3, 64, 2, 192000},
         rawBytes<double>({0.125, -0.5, 0.3, 2.0}),
         {0.125f, -0.5f, static_cast<float>(0.3), 2.0f}},
        {"extensible 24-bit",
         {1, 24, 2, 48000, true},
         littleEndian({100, -100, 8388607, 0}, 3),
         {100.0f / 8388608, -100.0f / 8388608, 8388607.0f / 8388608, 0.0f}},
        {"extensible float",
         {3, 32, 2, 44100, true},
         rawBytes<float>({0.5f, 0.5f, -0.5f, -0.5f}),
         {0.5f, 0.5f, -0.5f, -0.5f}},
        {"mono 16-bit", {1, 16, 1, 22050}, littleEndian({16384, -16384}, 2), {0.5f, -0.5f}},
        {"floats that are no numbers",
         {3, 32, 2, 44100},
         rawBytes<float>({NAN, INFINITY, -INFINITY, 0.5f}),
         {0.0f, 0.0f, 0.0f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> image = wavImage(c.header, c.data);
        DecodedMusic music;
        std::string error;
        ASSERT_TRUE(decodeMusic(image.data(), image.size(), music, error)) << error;
        EXPECT_EQ(music.info.format, MusicFormat::Wav);
        EXPECT_EQ(music.info.sampleRate, static_cast<int>(c.header.rate));
        EXPECT_EQ(music.info.channels, static_cast<int>(c.header.channels));
        EXPECT_EQ(music.info.sourceBits, static_cast<int>(c.header.bits));
        EXPECT_EQ(music.info.sourceFloat, c.header.tag == 3);
        // Exact comparison works because each scale is a power of two and the integers chosen fit
        // a float's 24 bits. In 32-bit, -256 over 2^31 is exactly -1/2^23.
        EXPECT_EQ(music.samples, c.expected);
    }
}

// The compressed formats from files ffmpeg made of one tone: the lossless
// ones equal to the WAV they were made from, sample for sample; the lossy
// ones at the right rate, channels, length and level per channel.
TEST(MusicDecoder, EachFormatDecodesAtItsOwnRateAndDepth) {
    // bits is 0 for Ogg Vorbis and MP3, which have no sample depth of their own. A null reference
    // marks a source WAV, which is measured against the known tone instead.
    struct Case {
        const char* file;
        MusicFormat format;
        int rate;
        int channels;
        int bits;
        const char* reference;  // the WAV it was made from
        bool lossless;
    };
    const Case cases[] = {
        {"tone24_48k.wav", MusicFormat::Wav, 48000, 2, 24, nullptr, true},
        {"tone16_44k.wav", MusicFormat::Wav, 44100, 2, 16, nullptr, true},
        {"tone24_48k.flac", MusicFormat::Flac, 48000, 2, 24, "tone24_48k.wav", true},
        {"tone16_44k.flac", MusicFormat::Flac, 44100, 2, 16, "tone16_44k.wav", true},
        {"mono16_22k.flac", MusicFormat::Flac, 22050, 1, 16, "mono16_22k.wav", true},
        {"tone_48k.ogg", MusicFormat::OggVorbis, 48000, 2, 0, "tone24_48k.wav", false},
        {"tone_44k.mp3", MusicFormat::Mp3, 44100, 2, 0, "tone16_44k.wav", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        DecodedMusic music;
        std::string error;
        ASSERT_TRUE(decodeMusicFile(kMusicDir + "/" + c.file, music, error)) << error;
        EXPECT_EQ(music.info.format, c.format);
        EXPECT_EQ(music.info.sampleRate, c.rate);
        EXPECT_EQ(music.info.channels, c.channels);
        EXPECT_EQ(music.info.sourceBits, c.bits);

        // The probe must report the same format, rate and channels as the full decode.
        MusicInfo probed;
        ASSERT_TRUE(probeMusicFile(kMusicDir + "/" + c.file, probed, error)) << error;
        EXPECT_EQ(probed.format, c.format);
        EXPECT_EQ(probed.sampleRate, c.rate);
        EXPECT_EQ(probed.channels, c.channels);

        if (!c.reference) {
            // The tone itself: 1.5 s at half and a quarter of full scale.
            EXPECT_EQ(music.frames(), static_cast<int64_t>(c.rate * 1.5));
            // A sine's RMS is its peak over the root of two: 0.354 on the left and 0.177 on the
            // right. The unequal levels would also show channels that were swapped.
            EXPECT_NEAR(channelRms(music, 0), 0.5 / std::sqrt(2.0), 1e-3);
            EXPECT_NEAR(channelRms(music, 1), 0.25 / std::sqrt(2.0), 1e-3);
            continue;
        }
        DecodedMusic reference;
        ASSERT_TRUE(decodeMusicFile(kMusicDir + "/" + c.reference, reference, error)) << error;
        if (c.lossless) {
            // Comparing the vectors whole covers the length too: one frame more or less fails.
            EXPECT_EQ(music.samples, reference.samples);
            continue;
        }
        // A lossy coder's delay and padding (the MP3 reader keeps the
        // encoder's) move the ends by up to three of its frames; the levels
        // are compared away from them, within what the coder loses.
        EXPECT_NEAR(static_cast<double>(music.frames()), static_cast<double>(reference.frames()), 3500.0);
        // The second from 0.25 to 1.25 lies in the middle of the 1.5 s tone, clear of both ends.
        // Each channel may differ by 5 percent of its reference level.
        for (int channel = 0; channel < c.channels; ++channel)
            EXPECT_NEAR(channelRms(music, channel, 0.25, 1.25), channelRms(reference, channel, 0.25, 1.25),
                        0.05 * channelRms(reference, channel, 0.25, 1.25))
                << "channel " << channel;
    }
}

// Bad music gives one reason and no samples; nothing here may hang, crash or
// reserve more than the bytes given.
TEST(MusicDecoder, BadMusicIsRefusedWithItsReason) {
    std::vector<uint8_t> flac, ogg;
    ASSERT_TRUE(readFile(kMusicDir + "/tone16_44k.flac", flac));
    ASSERT_TRUE(readFile(kMusicDir + "/tone_48k.ogg", ogg));
    // Two sound stereo frames. The WAV cases use the same data, so what is refused is the header
    // and not the samples.
    const std::vector<uint8_t> frames = littleEndian({1, 2, 3, 4}, 2);
    auto header = [](uint32_t tag, uint32_t bits, uint32_t channels, uint32_t rate) {
        WavHeader h;
        h.tag = tag;
        h.bits = bits;
        h.channels = channels;
        h.rate = rate;
        return h;
    };
    WavHeader badAlign = header(1, 16, 2, 44100);
    badAlign.blockAlign = 3;
    WavHeader zeroAlign = header(1, 16, 2, 44100);
    zeroAlign.blockAlign = 0;
    const std::string text = "Just some notes about the song, saved as .ogg\n";
    std::vector<uint8_t> cutHeader = wavImage(header(1, 16, 2, 44100), frames);
    // 12 bytes of RIFF header, 8 of chunk header and 10 of the 16 fmt bytes: the chunk claims more
    // than is left.
    cutHeader.resize(30);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // A part of the message, so the words around it may change without touching the table.
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"empty", {}, "is empty"},
        {"a text file", std::vector<uint8_t>(text.begin(), text.end()), "is not a music file"},
        {"0 Hz", wavImage(header(1, 16, 2, 0), frames), "0 Hz"},
        {"a rate past 192 kHz", wavImage(header(1, 16, 2, 384000), frames), "384000 Hz"},
        {"1000 channels", wavImage(header(1, 16, 1000, 44100), frames), "1000 channels"},
        {"six channels", wavImage(header(1, 16, 6, 44100), frames), "6 channels; only mono and stereo"},
        {"12-bit PCM", wavImage(header(1, 12, 2, 44100), frames), "12-bit PCM"},
        {"16-bit float", wavImage(header(3, 16, 2, 44100), frames), "16-bit float"},
        {"a block alignment that lies", wavImage(badAlign, frames), "block alignment of 3"},
        {"no block alignment", wavImage(zeroAlign, frames), "block alignment of 0"},
        {"A-law", wavImage(header(6, 8, 2, 44100), frames), "neither PCM nor float"},
        {"a WAV header cut short", cutHeader, "fmt chunk too short"},
        {"FLAC's mark over noise", {'f', 'L', 'a', 'C', 0, 0, 0, 1, 9, 9, 9, 9, 9, 9}, "not a FLAC stream"},
        {"Ogg's mark over noise", {'O', 'g', 'g', 'S', 0, 2, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}, "not an Ogg Vorbis"},
        {"an MP3 tag with nothing after it", {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0}, "not an MP3 stream"},
        {"a FLAC cut in its header", std::vector<uint8_t>(flac.begin(), flac.begin() + 20), "not a FLAC stream"},
        {"an Ogg cut in its header", std::vector<uint8_t>(ogg.begin(), ogg.begin() + 60), "not an Ogg Vorbis"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedMusic music;
        std::string error;
        // For the empty case data() may be null with a size of 0, and decodeMusic has to answer
        // that with a reason too.
        EXPECT_FALSE(decodeMusic(c.bytes.data(), c.bytes.size(), music, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_TRUE(music.samples.empty());
    }
}

// Sizes that lie, and streams cut short: what is there is kept, never more.
TEST(MusicDecoder, SizesThatLieKeepTheSamplesTheFileHas) {
    // Three stereo frames of 4 bytes, 12 in all; the frame counts in the table follow from that.
    const std::vector<uint8_t> data = littleEndian({1000, -1000, 2000, -2000, 3000, -3000}, 2);
    struct Case {
        const char* name;
        int64_t dataSize;
        size_t cut;  // bytes dropped from the end
        int64_t frames;
    };
    // A claim of zero or of more than the file holds gives all 3 frames, while a smaller one is
    // obeyed: 4 bytes are 1 frame. Cutting 3 of the 12 bytes leaves 9, which is 2 whole frames and
    // one byte that is dropped.
    const Case cases[] = {
        {"as written", -1, 0, 3},           {"bigger than the file", 1 << 20, 0, 3},
        {"4 GiB", 0xFFFFFFFFLL, 0, 3},      {"zero (never filled in)", 0, 0, 3},
        {"smaller than the data", 4, 0, 1}, {"the file cut inside a frame", -1, 3, 2},
    };
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::vector<float> expected = {1000 / 32768.0f,  -1000 / 32768.0f, 2000 / 32768.0f,
                                         -2000 / 32768.0f, 3000 / 32768.0f,  -3000 / 32768.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WavHeader h;
        h.dataSize = c.dataSize;
        std::vector<uint8_t> image = wavImage(h, data);
        image.resize(image.size() - c.cut);
        // From memory, and from a file, which is read a block at a time.
        const std::string path = dir.path() + "/lying.wav";
        writeFile(path, image);
        // Both ways in must agree on each lie, although the file reader sees the size before it
        // has all the bytes.
        for (bool fromFile : {false, true}) {
            DecodedMusic music;
            std::string error;
            ASSERT_TRUE(fromFile ? decodeMusicFile(path, music, error)
                                 : decodeMusic(image.data(), image.size(), music, error))
                << error;
            EXPECT_EQ(music.frames(), c.frames) << (fromFile ? "file" : "memory");
            EXPECT_EQ(music.samples, std::vector<float>(expected.begin(), expected.begin() + c.frames * 2));
        }
    }

    // A chunk before the samples too big for the file's first block: the
    // file is read whole instead.
    std::vector<uint8_t> bigList = wavImage(WavHeader(), data);
    std::vector<uint8_t> list = {'L', 'I', 'S', 'T'};
    const uint32_t listSize = 100000;
    // The chunk's size, low byte first as RIFF wants it.
    for (int i = 0; i < 4; ++i) list.push_back(static_cast<uint8_t>(listSize >> (8 * i)));
    list.resize(list.size() + listSize, 'x');
    // Offset 36 is the end of the fmt chunk, 12 + 8 + 16, so the list comes between the format and
    // the data. The RIFF size at the front still has its old value, so the samples lie beyond the
    // end it gives.
    bigList.insert(bigList.begin() + 36, list.begin(), list.end());
    writeFile(dir.path() + "/big-list.wav", bigList);
    DecodedMusic music;
    std::string error;
    ASSERT_TRUE(decodeMusicFile(dir.path() + "/big-list.wav", music, error)) << error;
    EXPECT_EQ(music.samples, expected);

    // Compressed streams cut in half keep the samples before the cut.
    for (const char* file : {"tone16_44k.flac", "tone_48k.ogg", "tone_44k.mp3"}) {
        SCOPED_TRACE(file);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(readFile(kMusicDir + "/" + file, bytes));
        DecodedMusic whole, half;
        std::string error;
        ASSERT_TRUE(decodeMusic(bytes.data(), bytes.size(), whole, error)) << error;
        // Half of the bytes must still decode with success: a cut stream is shorter music, not an
        // error.
        ASSERT_TRUE(decodeMusic(bytes.data(), bytes.size() / 2, half, error)) << error;
        EXPECT_GT(half.frames(), 0);
        EXPECT_LT(half.frames(), whole.frames());
    }
}

// The Vorbis decoder trusts its comment header's lengths and count: a
// stream claiming more than the packet holds (a vendor string of 2 GiB, half
// a billion comments, one comment running past the end) is refused before it
// is decoded, never written out of memory.
TEST(MusicDecoder, AnOggCommentHeaderThatClaimsMoreThanItHoldsIsRefused) {
    std::vector<uint8_t> ogg;
    ASSERT_TRUE(readFile(kMusicDir + "/tone_48k.ogg", ogg));
    // The untouched stream has to pass first; otherwise the refusals below would prove nothing
    // about the patches.
    ASSERT_TRUE(vorbisCommentsFit(ogg.data(), ogg.size()));
    // The start of the comment header: packet type 3 and the codec's name. The vendor length
    // follows straight after these 7 bytes.
    const uint8_t mark[] = {3, 'v', 'o', 'r', 'b', 'i', 's'};
    const auto header = std::search(ogg.begin(), ogg.end(), std::begin(mark), std::end(mark));
    ASSERT_NE(header, ogg.end());
    const size_t vendorAt = static_cast<size_t>(header - ogg.begin()) + 7;
    // Three of the four length bytes are enough, as a real vendor string is far below 16 MiB. The
    // length leads to the comment count, and past its 4 bytes to the first comment's length.
    const uint32_t vendor = ogg[vendorAt] | (ogg[vendorAt + 1] << 8) | (ogg[vendorAt + 2] << 16);
    const size_t countAt = vendorAt + 4 + vendor;
    const size_t firstLengthAt = countAt + 4;
    // Without a comment there would be no first length, and two of the patches would hit other
    // data.
    ASSERT_GE(ogg[countAt], 1) << "ffmpeg writes an encoder comment";
    // Changes 4 bytes in a copy, low byte first. Nothing moves, so the offsets found above hold
    // for each patched stream.
    auto patched = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> bytes = ogg;
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
        return bytes;
    };
    // The sizes go wrong in different ways: 0xFFFFFFFF wraps round in 32 bits as soon as anything
    // is added to it, while 60000 is a believable length that merely runs past the packet.
    for (const std::vector<uint8_t>& bytes : {patched(vendorAt, 0x7FFFFFF0u), patched(countAt, 0x20000001u),
                                              patched(firstLengthAt, 0xFFFFFFFFu), patched(firstLengthAt, 60000u)}) {
        EXPECT_FALSE(vorbisCommentsFit(bytes.data(), bytes.size()));
        DecodedMusic music;
        std::string error;
        EXPECT_FALSE(decodeMusic(bytes.data(), bytes.size(), music, error));
        // The page checksums are not renewed after the patch, so the wording matters: it shows
        // that the header check refused the stream and not some later step.
        EXPECT_NE(error.find("its comment header claims more than it holds"), std::string::npos) << error;
    }
}

// The limit on samples holds whatever the stream claims: a WAV's size and a
// compressed stream's frames alike.
TEST(MusicDecoder, MusicPastTheSampleLimitIsRefused) {
    std::vector<uint8_t> flac;
    ASSERT_TRUE(readFile(kMusicDir + "/tone16_44k.flac", flac));
    // 64 samples are 32 stereo frames. With the limit at 32 the refusal shows that samples are
    // counted, since a count of frames would just fit.
    const std::vector<uint8_t> wav = wavImage(WavHeader(), littleEndian(std::vector<int64_t>(64, 7), 2));
    for (const std::vector<uint8_t>* bytes : std::vector<const std::vector<uint8_t>*>{&wav, &flac}) {
        DecodedMusic music;
        std::string error;
        EXPECT_FALSE(decodeMusic(bytes->data(), bytes->size(), music, error, 32));
        EXPECT_NE(error.find("is too long: over 32 samples"), std::string::npos) << error;
        EXPECT_TRUE(music.samples.empty());
        // The same bytes decode under a limit of 1048576, so the limit alone caused the refusal.
        // The FLAC tone needs 1.5 s of 44100 stereo frames, 132300 samples.
        EXPECT_TRUE(decodeMusic(bytes->data(), bytes->size(), music, error, 1 << 20)) << error;
    }
}

TEST(MusicDecoder, AFileThatCannotBeOpenedSaysSo) {
    DecodedMusic music;
    std::string error;
    EXPECT_FALSE(decodeMusicFile(kMusicDir + "/no-such-song.ogg", music, error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
    MusicInfo info;
    // The probe fails on a missing file as the decoder does, with a return value and not an
    // exception.
    EXPECT_FALSE(probeMusicFile(kMusicDir + "/no-such-song.ogg", info, error));
}

TEST(MusicDecoder, TheFirstFrameAtOrAfterATime) {
    struct Case {
        double seconds;
        int rate;
        int64_t frame;
    };
    // A time before the start gives frame 0. A time inside a frame moves on to the next, and one
    // that falls on a frame stays there, so a seek never lands early.
    const Case cases[] = {
        {0.0, 44100, 0},
        {-1.0, 44100, 0},
        {1.0, 44100, 44100},
        {1.0, 48000, 48000},
        {0.5 / 48000, 48000, 1},                    // half a frame in: the next one
        {1.0 / 48000, 48000, 1},                    // on a frame: that one
        {100.0 / (145.0 * 8 / 60), 44100, 228104},  // row 100 at 145 BPM: 228103.45
        {0.1, 44100, 4410},                         // 0.1 * 44100 is a hair over 4410 in binary
    };
    for (const Case& c : cases)
        EXPECT_EQ(firstFrameAtOrAfter(c.seconds, c.rate), c.frame) << c.seconds << " s at " << c.rate;
}
