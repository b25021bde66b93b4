/* See codec_library.h. Every decoder below is compiled with its API made
 * static: the static mixer of the release builds defines the same names. */
#include "music/codec_library.h"

#include <assert.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define DR_FLAC_IMPLEMENTATION
#define DR_FLAC_NO_STDIO
#define DR_FLAC_NO_OGG
#define DRFLAC_API static
#include <dr_flac.h>

#define DR_MP3_IMPLEMENTATION
#define DR_MP3_NO_STDIO
#define DRMP3_API static
#include <dr_mp3.h>

/* stb_vorbis spells its API `extern`; every header it would include is
 * already in (this copy of it takes no alloca), so only its own declarations
 * turn static. */
#define STB_VORBIS_NO_STDIO 1
/* The whole file is in memory, so the interface for feeding data piece by piece isn't needed. */
#define STB_VORBIS_NO_PUSHDATA_API 1
#define extern static
#include <stb_vorbis.h>
#undef extern

/* Frames per decoding step. A frame is one sample for each channel, so the blocks of twice this
   size hold 4096 stereo frames. */
enum { kBlockFrames = 4096 };

/* Both ends of each range are allowed. Has to pass before any samples are decoded: its channel
   limit is what keeps a step within the blocks. The caller has filled audio by then, so a refused
   header's values can still be read from it. */
static CodecStatus checkHeader(const CodecAudio* audio, int minRate, int maxRate, int maxChannels) {
    if (audio->sampleRate < minRate || audio->sampleRate > maxRate) return kCodecBadHeader;
    if (audio->channels < 1 || audio->channels > maxChannels) return kCodecBadHeader;
    return kCodecOk;
}

static CodecStatus decodeFlac(const unsigned char* bytes, size_t size, int headerOnly, int minRate, int maxRate,
                              int maxChannels, const CodecSink* sink, CodecAudio* audio) {
    /* The decoder reads from bytes in place, so they have to stay valid until drflac_close. */
    drflac* flac = drflac_open_memory(bytes, size, NULL);
    if (!flac) return kCodecUnreadable;
    audio->sampleRate = (int)flac->sampleRate;
    audio->channels = flac->channels;
    audio->sourceBits = flac->bitsPerSample;
    CodecStatus status = checkHeader(audio, minRate, maxRate, maxChannels);
    if (status == kCodecOk && !headerOnly) {
        sink->expect(sink->user, flac->totalPCMFrameCount, audio->channels);
        /* Whole 32-bit integers, scaled here: up to 24 bits come out exact. */
        drflac_int32 block[kBlockFrames * 2];
        float converted[kBlockFrames * 2];
        for (;;) {
            const drflac_uint64 frames = drflac_read_pcm_frames_s32(flac, kBlockFrames, block);
            if (frames == 0) break;
            const size_t count = (size_t)frames * (size_t)audio->channels;
            /* Samples fill the 32 bits from the top, whatever the source depth: a 16-bit 16384
               arrives as 1073741824 and becomes 0.5. */
            for (size_t i = 0; i < count; ++i) converted[i] = (float)block[i] * (1.0f / 2147483648.0f);
            status = sink->take(sink->user, converted, count);
            /* The sink's status ends the decoding and is returned as it is, after the decoder is
               closed. */
            if (status != kCodecOk) break;
        }
    }
    drflac_close(flac);
    return status;
}

static CodecStatus decodeMp3(const unsigned char* bytes, size_t size, int headerOnly, int minRate, int maxRate,
                             int maxChannels, const CodecSink* sink, CodecAudio* audio) {
    /* Unlike drflac, drmp3 is set up in memory the caller provides. After a failed init only that
       memory is freed; after a good one, drmp3_uninit has to come before free. */
    drmp3* mp3 = (drmp3*)malloc(sizeof(drmp3));
    if (!mp3) return kCodecOutOfMemory;
    if (!drmp3_init_memory(mp3, bytes, size, NULL)) {
        free(mp3);
        return kCodecUnreadable;
    }
    audio->sampleRate = (int)mp3->sampleRate;
    audio->channels = (int)mp3->channels;
    /* Lossy audio has no sample depth of its own, so 0 is reported here and for Vorbis. */
    audio->sourceBits = 0;
    CodecStatus status = checkHeader(audio, minRate, maxRate, maxChannels);
    if (status == kCodecOk && !headerOnly) {
        /* 0 in place of a frame total: finding an MP3's length can take a walk through all its
           frames. */
        sink->expect(sink->user, 0, audio->channels);
        float block[kBlockFrames * 2];
        for (;;) {
            const drmp3_uint64 frames = drmp3_read_pcm_frames_f32(mp3, kBlockFrames, block);
            if (frames == 0) break;
            status = sink->take(sink->user, block, (size_t)frames * (size_t)audio->channels);
            if (status != kCodecOk) break;
        }
    }
    drmp3_uninit(mp3);
    free(mp3);
    return status;
}

static CodecStatus decodeVorbis(const unsigned char* bytes, size_t size, int headerOnly, int minRate, int maxRate,
                                int maxChannels, const CodecSink* sink, CodecAudio* audio) {
    /* stb_vorbis takes the length as an int, so a larger size would be cut by the cast below. */
    if (size > INT_MAX) return kCodecTooLong;
    /* The decoder's own memory (headers, codebooks, its scratch) comes from
     * one block of bounded size, touched only as far as it is used, so no
     * length a header claims can make it take more. */
    enum { kVorbisMemory = 64 << 20 };
    stb_vorbis_alloc memory;
    memory.alloc_buffer = (char*)malloc(kVorbisMemory);
    memory.alloc_buffer_length_in_bytes = kVorbisMemory;
    if (!memory.alloc_buffer) return kCodecOutOfMemory;
    int error = 0;
    /* The decoder itself lives in the block, so the block is freed only after stb_vorbis_close, or
       at once when the open fails. The error code isn't told apart: each failed open is
       kCodecUnreadable. */
    stb_vorbis* vorbis = stb_vorbis_open_memory(bytes, (int)size, &error, &memory);
    if (!vorbis) {
        free(memory.alloc_buffer);
        return kCodecUnreadable;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    /* The rate is unsigned in the header; clamped, a huge value can't turn negative in the cast
       and is still judged by checkHeader. */
    audio->sampleRate = info.sample_rate > INT_MAX ? INT_MAX : (int)info.sample_rate;
    audio->channels = info.channels;
    audio->sourceBits = 0;
    CodecStatus status = checkHeader(audio, minRate, maxRate, maxChannels);
    if (status == kCodecOk && !headerOnly) {
        /* The length is in samples per channel, the same unit as FLAC's frame total. */
        sink->expect(sink->user, stb_vorbis_stream_length_in_samples(vorbis), audio->channels);
        float block[kBlockFrames * 2];
        for (;;) {
            /* Takes the room in floats but returns frames per channel: stereo offers 8192 floats,
               gets up to 4096 frames, and the sink is told 8192 samples again. */
            const int frames = stb_vorbis_get_samples_float_interleaved(vorbis, audio->channels, block,
                                                                        kBlockFrames * audio->channels);
            if (frames <= 0) break;
            status = sink->take(sink->user, block, (size_t)frames * (size_t)audio->channels);
            if (status != kCodecOk) break;
        }
    }
    stb_vorbis_close(vorbis);
    free(memory.alloc_buffer);
    return status;
}

CodecStatus codecDecode(CodecKind kind, const unsigned char* bytes, size_t size, int headerOnly, int minRate,
                        int maxRate, int maxChannels, const CodecSink* sink, CodecAudio* audio) {
    /* Cleared before anything can fail, so a file that can't be opened leaves zeros and not an
       earlier file's values. */
    memset(audio, 0, sizeof(*audio));
    /* The blocks hold two channels. */
    if (maxChannels > 2) maxChannels = 2;
    /* A null sink is fine for a header-only call, as the decoders use it only when decoding
       samples. */
    if (!headerOnly && !sink) return kCodecUnreadable;
    switch (kind) {
    case kCodecFlac: return decodeFlac(bytes, size, headerOnly, minRate, maxRate, maxChannels, sink, audio);
    case kCodecMp3: return decodeMp3(bytes, size, headerOnly, minRate, maxRate, maxChannels, sink, audio);
    case kCodecVorbis: return decodeVorbis(bytes, size, headerOnly, minRate, maxRate, maxChannels, sink, audio);
    }
    /* Reached when kind holds a value outside the three cases. */
    return kCodecUnreadable;
}
