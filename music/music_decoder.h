// The music as samples, from the files musicians export: WAV (PCM 8, 16, 24
// and 32-bit, float 32 and 64-bit, plain or extensible), FLAC, Ogg Vorbis and
// MP3, mono or stereo, 8 to 192 kHz. The one reader of music for everything
// that needs its samples (the studio's strip, the capture, the tools, new
// productions); the player streams through the mixer, which carries the same
// decoders. No SDL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class MusicFormat { Wav, Flac, OggVorbis, Mp3 };

const char* musicFormatName(MusicFormat format);

// What a music file holds, read from its header alone.
struct MusicInfo {
    MusicFormat format = MusicFormat::Wav;
    int sampleRate = 0;
    int channels = 0;
    // Bits of each source sample: 8, 16, 24 or 32 for PCM (and FLAC), 32 or
    // 64 for float WAV; 0 for the lossy formats, which have no depth.
    int sourceBits = 0;
    bool sourceFloat = false;
};

struct DecodedMusic {
    MusicInfo info;
    // Interleaved, full scale at +-1. A float holds 24 bits exactly, so a
    // source of up to 24 bits comes back as it was: sample * 2^(bits-1) is
    // the source's integer.
    std::vector<float> samples;

    int64_t frames() const { return info.channels > 0 ? static_cast<int64_t>(samples.size()) / info.channels : 0; }
    double seconds() const { return info.sampleRate > 0 ? static_cast<double>(frames()) / info.sampleRate : 0.0; }
};

// Limits a file is held to, whatever its header claims.
constexpr int kMinMusicRate = 8000;
constexpr int kMaxMusicRate = 192000;
constexpr int kMaxMusicChannels = 2;
// Decoded samples kept at most (1 GiB of floats: over an hour of 48 kHz
// stereo), so a header that lies about the length never exhausts memory.
constexpr int64_t kMaxDecodedSamples = int64_t{1} << 28;

// Whether an Ogg stream's comment header (its second packet) holds the
// lengths and count it claims within its own bytes. The Vorbis decoder
// trusts them, and a count or length past the packet makes it write out of
// its memory; a stream that fails this is refused before it is decoded.
bool vorbisCommentsFit(const uint8_t* bytes, size_t size);
// Whether an Ogg stream's first packet opens a Vorbis stream (and not Opus,
// FLAC or another codec in the same container).
bool isOggVorbis(const uint8_t* bytes, size_t size);

// The format by the file's first bytes (never its name).
bool sniffMusicFormat(const uint8_t* bytes, size_t size, MusicFormat& format);

// Decodes a whole file image. False with `error` saying why ("not a music
// file this program reads", "has 6 channels; only mono and stereo are
// supported", ...). A stream cut short keeps the samples before the cut.
// Float samples that are no numbers (NaN, infinities) come back as silence.
bool decodeMusic(const uint8_t* bytes, size_t size, DecodedMusic& music, std::string& error,
                 int64_t maxSamples = kMaxDecodedSamples);

// The same from a file, which must be a regular file within the size limit
// of a WAV (a FIFO or a device in its place is refused at once).
bool decodeMusicFile(const std::string& path, DecodedMusic& music, std::string& error);

// The header's facts without decoding the samples.
bool probeMusicFile(const std::string& path, MusicInfo& info, std::string& error);

// The first sample frame at or after `seconds` at `sampleRate`: where a seek
// to a row's time must land so that the row before is never heard.
int64_t firstFrameAtOrAfter(double seconds, int sampleRate);
