/*
 * Recognises a music file by its first bytes and either reads its facts or decodes it to
 * interleaved float samples. WAV is converted here, block by block when it comes from a file;
 * FLAC, Ogg Vorbis and MP3 are loaded whole and passed to codecDecode, which hands samples back
 * through SampleSink. Both paths meet the same limits on rate, channels and sample count. A
 * failure returns false with the reason in `error`, and decodeMusicFile also relies on an empty
 * `error` as a signal to try again with the whole file.
 */
#include "music/music_decoder.h"

#include "io/byte_order.h"
#include "io/regular_file.h"
#include "music/codec_library.h"
#include "music/wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

const char* const kNotMusic = "is not a music file this program reads (WAV, FLAC, Ogg Vorbis or MP3)";

std::string rateRefusal(int64_t rate) {
    return "has a sample rate of " + std::to_string(rate) + " Hz; " + std::to_string(kMinMusicRate) + " to " +
           std::to_string(kMaxMusicRate) + " Hz are supported";
}

std::string channelRefusal(int64_t channels) {
    return "has " + std::to_string(channels) + " channels; only mono and stereo are supported";
}

std::string tooLong(int64_t maxSamples) { return "is too long: over " + std::to_string(maxSamples) + " samples"; }

// The header's rate and channels against the limits: "" when they hold.
std::string headerRefusal(int64_t rate, int64_t channels) {
    // Channels are tested first, so a header wrong in both is refused for its channels. The WAV
    // path and the codec path share this wording.
    if (channels < 1 || channels > kMaxMusicChannels) return channelRefusal(channels);
    if (rate < kMinMusicRate || rate > kMaxMusicRate) return rateRefusal(rate);
    return "";
}

int32_t signExtend24(const uint8_t* p) {
    const uint32_t raw =
        static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
    // Moving bit 23 up to bit 31 and shifting back copies the sign into the top byte: FF FF FF
    // becomes 0xFFFFFF00, then -1.
    return static_cast<int32_t>(raw << 8) >> 8;
}

// Expects a layout wavInfo has accepted: float that is not 32 bits wide is read as 64, and an
// integer width other than 8, 16 or 24 as 32.
float wavSample(const uint8_t* p, const WavLayout& layout) {
    if (layout.encoding == kWavFloat) {
        float value;
        if (layout.bitsPerSample == 32) {
            // Copied rather than cast, because `p` need not be aligned for a float.
            std::memcpy(&value, p, 4);
        } else {
            double wide;
            std::memcpy(&wide, p, 8);
            value = static_cast<float>(wide);
        }
        // NaN and infinity become silence, so each sample handed on is a finite number.
        return std::isfinite(value) ? value : 0.0f;
    }
    switch (layout.bitsPerSample) {
    // 8-bit WAV samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255 gives
    // 0.9921875.
    case 8: return (static_cast<float>(p[0]) - 128.0f) * (1.0f / 128.0f);
    case 16: return static_cast<float>(static_cast<int16_t>(p[0] | (p[1] << 8))) * (1.0f / 32768.0f);
    case 24: return static_cast<float>(signExtend24(p)) * (1.0f / 8388608.0f);
    default: {
        const uint32_t raw = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                             (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
        // A float keeps 24 significant bits, so the lowest bits of a 32-bit sample are rounded
        // away; 0x7FFFFFFF comes out as exactly 1.0.
        return static_cast<float>(static_cast<int32_t>(raw)) * (1.0f / 2147483648.0f);
    }
    }
}

// The layout's facts, or why they are not music this reader takes.
bool wavInfo(const WavLayout& layout, MusicInfo& info, std::string& error) {
    const bool pcm = layout.encoding == kWavPcm;
    const uint32_t bits = layout.bitsPerSample;
    // wavSample's fallback cases depend on this list; a width added here needs a case there too.
    const bool knownWidth = pcm ? (bits == 8 || bits == 16 || bits == 24 || bits == 32) : (bits == 32 || bits == 64);
    if (!knownWidth) {
        error = std::string("has ") + std::to_string(bits) + "-bit " + (pcm ? "PCM" : "float") +
                " samples; PCM of 8, 16, 24 or 32 bits and float of 32 or 64 bits are supported";
        return false;
    }
    error = headerRefusal(layout.sampleRate, layout.channels);
    if (!error.empty()) return false;
    // convertWav steps from sample to sample with no gap between frames, so padded frames can't be
    // accepted: 24-bit stereo must have 6 bytes. With channels and width already checked, this
    // also proves blockAlign nonzero for the division in wavFrames.
    if (layout.blockAlign != layout.channels * (bits / 8)) {
        error = "has a block alignment of " + std::to_string(layout.blockAlign) + " bytes where " +
                std::to_string(layout.channels * (bits / 8)) + " were expected";
        return false;
    }
    // Filled only after the last check, so a refused layout leaves `info` as it was.
    info.format = MusicFormat::Wav;
    info.sampleRate = static_cast<int>(layout.sampleRate);
    info.channels = static_cast<int>(layout.channels);
    info.sourceBits = static_cast<int>(bits);
    info.sourceFloat = !pcm;
    return true;
}

// The layout's facts and its samples' count, or why it is refused.
bool wavFrames(const WavLayout& layout, int64_t maxSamples, DecodedMusic& music, uint64_t& frames, std::string& error) {
    if (!wavInfo(layout, music.info, error)) return false;
    // The division drops an incomplete last frame: 10 bytes of 4-byte frames count as 2.
    frames = layout.dataSize / layout.blockAlign;
    // The limit counts samples over all channels, so stereo reaches it in half as many frames as
    // mono.
    if (frames * layout.channels > static_cast<uint64_t>(maxSamples)) {
        error = tooLong(maxSamples);
        return false;
    }
    return true;
}

// `count` samples from `data` into `out`.
void convertWav(const uint8_t* data, size_t count, const WavLayout& layout, float* out) {
    const size_t width = layout.bitsPerSample / 8;
    for (size_t i = 0; i < count; ++i) out[i] = wavSample(data + i * width, layout);
}

bool decodeWavSamples(const uint8_t* bytes, size_t size, int64_t maxSamples, DecodedMusic& music, std::string& error) {
    WavLayout layout;
    uint64_t frames = 0;
    if (!readWavLayout(bytes, size, size, layout, error) || !wavFrames(layout, maxSamples, music, frames, error))
        return false;
    music.samples.resize(static_cast<size_t>(frames * layout.channels));
    // Nothing here checks the range again: dataStart and dataSize must describe bytes inside the
    // buffer, which is why readWavLayout is given its real size.
    convertWav(bytes + layout.dataStart, music.samples.size(), layout, music.samples.data());
    return true;
}

// A WAV file a block at a time, so its bytes are never held whole beside its
// samples. False with `error` empty when its header is not within `head`
// (chunks before the samples larger than that): the caller reads it whole.
bool decodeWavFromFile(FILE* file, uint64_t fileSize, const std::vector<uint8_t>& head, DecodedMusic& music,
                       std::string& error) {
    WavLayout layout;
    if (!readWavLayout(head.data(), head.size(), fileSize, layout, error)) {
        // A head as long as the file has shown everything, so its error is final. A shorter one
        // may merely have stopped before the samples' chunk.
        if (head.size() < fileSize) error.clear();
        return false;
    }
    uint64_t frames = 0;
    if (!wavFrames(layout, kMaxDecodedSamples, music, frames, error)) return false;
    if (std::fseek(file, static_cast<long>(layout.dataStart), SEEK_SET) != 0) {
        error = "cannot be read";
        return false;
    }
    // Sized for the frames the header promises, then trimmed after the loop to those that were
    // read.
    music.samples.resize(static_cast<size_t>(frames * layout.channels));
    const size_t blockFrames = 65536;
    std::vector<uint8_t> block(blockFrames * layout.blockAlign);
    uint64_t done = 0;
    while (done < frames) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(blockFrames, frames - done));
        // A file cut short while read keeps the whole frames that were there.
        const size_t got = std::fread(block.data(), layout.blockAlign, want, file);
        // fread counts whole items of blockAlign bytes, so `got` is in frames and a torn last
        // frame is never converted.
        convertWav(block.data(), got * layout.channels, layout, music.samples.data() + done * layout.channels);
        done += got;
        if (got < want) break;
    }
    music.samples.resize(static_cast<size_t>(done * layout.channels));
    return true;
}

// The decoded samples' place: kept once, in the music's own vector, never
// past the limit.
struct SampleSink {
    // Borrowed from the caller's DecodedMusic, which must outlive the codecDecode call.
    std::vector<float>* samples;
    int64_t maxSamples;
    size_t compressedBytes;
};

void expectSamples(void* user, uint64_t frames, int channels) {
    SampleSink& sink = *static_cast<SampleSink*>(user);
    // A header may lie: room is made for no more than the limit, nor more
    // than a stream of this size can plausibly hold (64 samples a byte).
    const uint64_t claimed = frames * static_cast<uint64_t>(channels);
    // A stream of 1,000 bytes gets room for at most 64,000 samples, whatever its header says. A
    // guess that is too low costs only reallocations, since takeSamples grows the vector.
    const uint64_t plausible = static_cast<uint64_t>(sink.compressedBytes) * 64;
    const uint64_t room = std::min({claimed, plausible, static_cast<uint64_t>(sink.maxSamples)});
    // The decoder calling this is C code, which an exception must not pass through; takeSamples
    // catches for the same reason.
    try {
        sink.samples->reserve(static_cast<size_t>(room));
    } catch (const std::bad_alloc&) {
        // Grown as the samples come instead.
    }
}

CodecStatus takeSamples(void* user, const float* samples, size_t count) {
    SampleSink& sink = *static_cast<SampleSink*>(user);
    // Compares with the room left instead of adding, so a huge `count` can't wrap. The subtraction
    // holds because this check keeps the size within the limit: with 8 of 10 stored, 2 more fit
    // and 3 are refused whole.
    if (count > static_cast<uint64_t>(sink.maxSamples) - sink.samples->size()) return kCodecTooLong;
    try {
        sink.samples->insert(sink.samples->end(), samples, samples + count);
    } catch (const std::bad_alloc&) {
        return kCodecOutOfMemory;
    }
    return kCodecOk;
}

bool decodeCompressed(MusicFormat format, const uint8_t* bytes, size_t size, bool headerOnly, int64_t maxSamples,
                      DecodedMusic& music, std::string& error) {
    // Whatever is neither FLAC nor Ogg Vorbis is taken for MP3, so WAV must have been dealt with
    // before this call.
    const CodecKind kind = format == MusicFormat::Flac        ? kCodecFlac
                           : format == MusicFormat::OggVorbis ? kCodecVorbis
                                                              : kCodecMp3;
    SampleSink samples{&music.samples, maxSamples, size};
    const CodecSink sink{&samples, expectSamples, takeSamples};
    CodecAudio audio;
    const CodecStatus status = codecDecode(kind, bytes, size, headerOnly ? 1 : 0, kMinMusicRate, kMaxMusicRate,
                                           kMaxMusicChannels, &sink, &audio);
    // Assigning a new vector gives the memory back, where clear() would keep the capacity of a
    // partly decoded file.
    if (status != kCodecOk) music.samples = std::vector<float>();
    switch (status) {
    case kCodecOk: break;
    case kCodecUnreadable:
        error = std::string(format == MusicFormat::Flac ? "is not a " : "is not an ") + musicFormatName(format) +
                " stream this program can decode";
        return false;
    // codecDecode leaves the offending rate and channels in `audio`, so the message can name them.
    case kCodecBadHeader: error = headerRefusal(audio.sampleRate, audio.channels); return false;
    case kCodecTooLong: error = tooLong(maxSamples); return false;
    case kCodecOutOfMemory: error = "does not fit in memory"; return false;
    }
    music.info.format = format;
    music.info.sampleRate = audio.sampleRate;
    music.info.channels = audio.channels;
    music.info.sourceBits = audio.sourceBits;
    music.info.sourceFloat = false;
    return true;
}

// The second packet of the first logical stream, gathered across pages.
// False when the pages end before it does.
bool secondOggPacket(const uint8_t* bytes, size_t size, std::vector<uint8_t>& packet) {
    // Each page is a 27-byte header, a table with one length byte per segment, then the segments'
    // data. The serial number sits at byte 14 and the segment count at byte 26.
    size_t at = 0;
    int packetIndex = 0;
    bool haveSerial = false;
    uint32_t serial = 0;
    while (at + 27 <= size && std::memcmp(bytes + at, "OggS", 4) == 0) {
        const uint32_t pageSerial = readLittle32(bytes + at + 14);
        const size_t segments = bytes[at + 26];
        const size_t table = at + 27;
        if (table + segments > size) return false;
        size_t data = table + segments;
        // The first page decides which stream is followed. Pages of other streams are stepped
        // over, but their segments are still measured to find the next page.
        if (!haveSerial) {
            haveSerial = true;
            serial = pageSerial;
        }
        for (size_t i = 0; i < segments; ++i) {
            const size_t lace = bytes[table + i];
            if (data + lace > size) return false;
            if (pageSerial == serial && packetIndex == 1) {
                packet.insert(packet.end(), bytes + data, bytes + data + lace);
                // A length of 255 means the packet goes on, possibly on a later page; anything
                // less ends it. A 600-byte packet is stored as 255, 255, 90, and one of 510 bytes
                // as 255, 255, 0.
                if (lace < 255) return true;
            } else if (pageSerial == serial && lace < 255) {
                // Reached only while the first packet is passing, because the end of the second
                // one returns above.
                ++packetIndex;
            }
            data += lace;
        }
        at = data;
    }
    return false;
}

bool decodeOrProbe(const uint8_t* bytes, size_t size, bool headerOnly, int64_t maxSamples, DecodedMusic& music,
                   std::string& error) {
    // Cleared first, so nothing from an earlier decode remains when this one fails.
    music = DecodedMusic{};
    if (size == 0) {
        error = "is empty";
        return false;
    }
    MusicFormat format;
    if (!sniffMusicFormat(bytes, size, format)) {
        error = kNotMusic;
        return false;
    }
    // Done for probes as well as full decodes, before codecDecode sees the stream.
    if (format == MusicFormat::OggVorbis && !vorbisCommentsFit(bytes, size)) {
        error = "is not an Ogg Vorbis stream this program can decode: its comment header claims more than it holds";
        return false;
    }
    if (format != MusicFormat::Wav) return decodeCompressed(format, bytes, size, headerOnly, maxSamples, music, error);
    if (!headerOnly) return decodeWavSamples(bytes, size, maxSamples, music, error);
    WavLayout layout;
    // probeMusicFile passes only the head of a WAV, so `size` may be less than the file's; for
    // that reason just the header's facts are taken here and no frame count.
    return readWavLayout(bytes, size, size, layout, error) && wavInfo(layout, music.info, error);
}

// The music file, which must be a regular file within the size limit of a
// WAV; false with `error` saying why not.
bool openMusicFile(const std::string& path, OpenedFile& opened, std::string& error) {
    // On success the caller owns opened.file and has to close it. The WAV size limit is applied to
    // every format, as the format is not yet known.
    opened = openRegularFile(path, kMaxWavFileBytes);
    if (opened.status == FileOpenStatus::CannotOpen) {
        error = "cannot open " + path;
        return false;
    }
    if (opened.status != FileOpenStatus::Ok) {
        error = opened.why;
        return false;
    }
    return true;
}

// A file's first bytes: a WAV's header is near its start.
constexpr size_t kHeadBytes = 65536;

std::vector<uint8_t> readHead(const OpenedFile& opened) {
    std::vector<uint8_t> head(static_cast<size_t>(std::min<uint64_t>(opened.size, kHeadBytes)));
    // Shrinks to what was really read and leaves the file positioned just after it, where readRest
    // carries on.
    head.resize(std::fread(head.data(), 1, head.size(), opened.file));
    return head;
}

// The rest of the file after the bytes read so far. A file cut short while
// read keeps what was there.
void readRest(const OpenedFile& opened, std::vector<uint8_t>& bytes) {
    // Counts on the file position still being at the end of `bytes`, so nothing may seek between
    // readHead and this call.
    const size_t had = bytes.size();
    if (opened.size <= had) return;
    bytes.resize(static_cast<size_t>(opened.size));
    bytes.resize(had + std::fread(bytes.data() + had, 1, bytes.size() - had, opened.file));
}

}  // namespace

// Walks the comment packet as a decoder would: vendor length and text, entry count, then a length
// and text per entry. Each length is compared with the bytes left before it is used, so no read or
// step leaves the packet.
bool vorbisCommentsFit(const uint8_t* bytes, size_t size) {
    std::vector<uint8_t> packet;
    if (!secondOggPacket(bytes, size, packet)) return false;
    // The smallest packet worth reading has the type byte 3, "vorbis" and the 4-byte vendor
    // length.
    if (packet.size() < 7 + 4 || packet[0] != 3 || std::memcmp(packet.data() + 1, "vorbis", 6) != 0) return false;
    size_t at = 7;
    const uint64_t vendor = readLittle32(packet.data() + at);
    at += 4;
    // The extra 4 keeps room for the entry count read next, and 64-bit arithmetic stops the sum
    // from wrapping. In a 20-byte packet 9 bytes remain here, so the vendor text may take 5.
    if (vendor + 4 > packet.size() - at) return false;
    at += static_cast<size_t>(vendor);
    const uint64_t count = readLittle32(packet.data() + at);
    at += 4;
    // Every entry needs at least its 4-byte length, so a count beyond a quarter of the remaining
    // bytes is impossible. This also bounds the loop and guarantees the first entry's length
    // field.
    if (count > (packet.size() - at) / 4) return false;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t length = readLittle32(packet.data() + at);
        at += 4;
        if (length > packet.size() - at) return false;
        at += static_cast<size_t>(length);
        // Makes sure the next entry's length can be read; after the last entry there is none to
        // require.
        if (i + 1 < count && packet.size() - at < 4) return false;
    }
    return true;
}

bool isOggVorbis(const uint8_t* bytes, size_t size) {
    if (size < 27 || std::memcmp(bytes, "OggS", 4) != 0) return false;
    // The first packet starts behind the segment table, so with one segment it is at byte 28. It
    // must open with type 1 and "vorbis", which tells Vorbis from other codecs in Ogg.
    const size_t data = 27 + static_cast<size_t>(bytes[26]);
    return data + 7 <= size && bytes[data] == 1 && std::memcmp(bytes + data + 1, "vorbis", 6) == 0;
}

const char* musicFormatName(MusicFormat format) {
    switch (format) {
    case MusicFormat::Wav: return "WAV";
    case MusicFormat::Flac: return "FLAC";
    case MusicFormat::OggVorbis: return "Ogg Vorbis";
    case MusicFormat::Mp3: return "MP3";
    }
    return "?";
}

// Looks at the opening bytes only: any Ogg stream counts as Ogg Vorbis here, and it is left to the
// later steps to refuse others. `format` is untouched when nothing matches.
bool sniffMusicFormat(const uint8_t* bytes, size_t size, MusicFormat& format) {
    if (size >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WAVE", 4) == 0) {
        format = MusicFormat::Wav;
    } else if (size >= 4 && std::memcmp(bytes, "fLaC", 4) == 0) {
        format = MusicFormat::Flac;
    } else if (size >= 4 && std::memcmp(bytes, "OggS", 4) == 0) {
        format = MusicFormat::OggVorbis;
    } else if ((size >= 3 && std::memcmp(bytes, "ID3", 3) == 0) ||
               (size >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0)) {
        // A tag, or the first frame's sync word.
        format = MusicFormat::Mp3;
    } else {
        return false;
    }
    return true;
}

bool decodeMusic(const uint8_t* bytes, size_t size, DecodedMusic& music, std::string& error, int64_t maxSamples) {
    return decodeOrProbe(bytes, size, false, maxSamples, music, error);
}

bool decodeMusicFile(const std::string& path, DecodedMusic& music, std::string& error) {
    music = DecodedMusic{};
    OpenedFile opened;
    if (!openMusicFile(path, opened, error)) return false;
    std::vector<uint8_t> bytes = readHead(opened);
    MusicFormat format;
    if (sniffMusicFormat(bytes.data(), bytes.size(), format) && format == MusicFormat::Wav) {
        const bool decoded = decodeWavFromFile(opened.file, opened.size, bytes, music, error);
        // False with an empty `error` comes only from the header parse, before any seek, so
        // readRest can still continue from the end of the head.
        if (decoded || !error.empty()) {
            std::fclose(opened.file);
            // wavFrames may have filled in the facts before refusing the length, so they are wiped
            // as well.
            if (!decoded) music = DecodedMusic{};
            return decoded;
        }
    }
    // Anything else is decoded from the whole file.
    readRest(opened, bytes);
    std::fclose(opened.file);
    return decodeMusic(bytes.data(), bytes.size(), music, error);
}

bool probeMusicFile(const std::string& path, MusicInfo& info, std::string& error) {
    // A WAV's header is near its start; the compressed formats' may carry
    // pictures, so they are read whole (they are small).
    OpenedFile opened;
    if (!openMusicFile(path, opened, error)) return false;
    std::vector<uint8_t> bytes = readHead(opened);
    MusicFormat format;
    if (sniffMusicFormat(bytes.data(), bytes.size(), format) && format != MusicFormat::Wav) readRest(opened, bytes);
    std::fclose(opened.file);
    DecodedMusic music;
    if (!decodeOrProbe(bytes.data(), bytes.size(), true, kMaxDecodedSamples, music, error)) return false;
    // Copied only on success; the caller's `info` keeps its old values otherwise.
    info = music.info;
    return true;
}

int64_t firstFrameAtOrAfter(double seconds, int sampleRate) {
    // Written as a negated comparison so that NaN gives frame 0 too, along with zero and negative
    // times.
    if (!(seconds > 0.0) || sampleRate <= 0) return 0;
    // A row's time times the rate lands a hair above a whole frame when the
    // product is exact in decimal but not in binary: that hair is no later frame.
    const double exact = seconds * sampleRate;
    const double nearest = std::round(exact);
    // A product of 73206.0000000001 gives frame 73206, where rounding up alone would give 73207;
    // 73206.3 is beyond the tolerance and does become 73207.
    if (std::fabs(exact - nearest) < 1e-6) return static_cast<int64_t>(nearest);
    return static_cast<int64_t>(std::ceil(exact));
}
