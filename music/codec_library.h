/* The compressed formats' decoders behind a small C interface of our own.
 * They are the ones SDL2_mixer carries (dr_flac, dr_mp3, stb_vorbis),
 * compiled in one C file with every symbol of theirs private, so a program
 * that links the static mixer, which has its own copies, sees no second
 * definition. */
#ifndef QUILLMOTH_CODEC_LIBRARY_H
#define QUILLMOTH_CODEC_LIBRARY_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum CodecKind { kCodecFlac, kCodecVorbis, kCodecMp3 } CodecKind;

typedef enum CodecStatus {
    kCodecOk = 0,
    kCodecUnreadable, /* not a stream of this kind, or broken before any sample */
    kCodecBadHeader,  /* rate or channels out of range: see the fields */
    kCodecTooLong,    /* more samples than the caller allows */
    kCodecOutOfMemory
} CodecStatus;

typedef struct CodecAudio {
    int sampleRate;
    int channels;
    int sourceBits; /* FLAC's bits per sample; 0 for the lossy formats */
} CodecAudio;

/* Where the decoded samples go, a block at a time, so they are kept once. */
typedef struct CodecSink {
    void* user;
    /* Once before any samples: the length the stream's header claims, in
     * frames (0 when it does not say), which may be a lie. */
    void (*expect)(void* user, uint64_t frames, int channels);
    /* Takes `count` interleaved samples (+-1); anything but kCodecOk stops
     * the decoding with that status. */
    CodecStatus (*take)(void* user, const float* samples, size_t count);
} CodecSink;

/* Decodes the whole stream in `bytes` into `sink`. With `headerOnly` set,
 * fills the rate, channels and depth and decodes nothing (`sink` may be
 * null). The header's rate and channels are checked against the limits
 * before any sample is decoded. */
CodecStatus codecDecode(CodecKind kind, const unsigned char* bytes, size_t size, int headerOnly, int minRate,
                        int maxRate, int maxChannels, const CodecSink* sink, CodecAudio* audio);

#ifdef __cplusplus
}
#endif

#endif
