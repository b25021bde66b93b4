// Pieces the media writer and the segment join share: a container written
// under a temporary name, and the music encoded into it a little at a time.
// Internal to quillmoth_media; callers use media_writer.h and segment_join.h.
#pragma once

#include "capture/audio_span.h"
#include "capture/output_kind.h"
#include "io/pending_file.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
struct AVFormatContext;
struct AVCodec;
struct AVCodecContext;
struct AVStream;
struct AVFrame;
struct AVPacket;
struct AVDictionary;
}

namespace capture {

std::string avErrorText(int code);

// A container written as a PendingFile (io/pending_file.h): under a
// temporary name beside the final path, renamed into place only when complete.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile() { abandon(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Mp4 or Mkv only. Creates the parent folder and the temporary file.
    bool open(const std::string& finalPath, OutputKind kind, std::string& error);
    AVFormatContext* format() const { return format_; }
    const std::string& finalPath() const { return finalPath_; }
    bool globalHeader() const;
    // After every stream is added. For mp4, `movieTimescale` (0: the
    // muxer's own) is the unit of the edit lists, so one that holds frame and
    // sample times exactly keeps the audio's start exact.
    bool writeHeader(int movieTimescale, std::string& error);
    bool write(AVPacket* packet, std::string& error);  // interleaved; takes the packet's data
    // Trailer, close, the mp4 audio edit (when `audio` is set), rename.
    struct AudioEdit {
        int64_t firstSample = 0;
        int64_t sampleCount = 0;
        int64_t priming = 0;
        int sampleRate = 0;
    };
    bool finish(const AudioEdit* audio, std::string& error);
    void abandon();  // closes and removes the temporary file

private:
    AVFormatContext* format_ = nullptr;
    OutputKind kind_ = OutputKind::Unsupported;
    std::string finalPath_;
    PendingFile pending_;
    bool headerWritten_ = false;
};

// Opens an encoder whose context is set up and adds its stream to `file`,
// with the encoder's time base and parameters; null with `error` ("audio" or
// "video" naming which) on failure. Before the file's header is written.
AVStream* openEncoderStream(OutputFile& file, AVCodecContext* codec, const AVCodec* encoder, const char* what,
                            std::string& error);

// Encodes one AudioSpan into a new stream of an OutputFile, in pieces, so
// audio and video packets interleave as they are made.
class AudioTrack {
public:
    AudioTrack() = default;
    ~AudioTrack();
    AudioTrack(const AudioTrack&) = delete;
    AudioTrack& operator=(const AudioTrack&) = delete;

    // AAC for mp4, FLAC for mkv, both at the span's own rate; FLAC at 16 or
    // 24 bits as losslessBitsFor says. Before the file's header is written;
    // the span must outlive the track.
    bool open(OutputFile& file, const AudioSpan& span, OutputKind kind, std::string& error);
    // Encodes the span's samples before absolute sample `end` that fill whole
    // encoder frames.
    bool encodeUntil(int64_t end, std::string& error);
    // Encodes the rest and drains the encoder.
    bool finish(std::string& error);
    // What the mp4 edit list needs to present exactly the span.
    OutputFile::AudioEdit edit() const;

private:
    bool encodeFrame(int64_t count, std::string& error);
    bool drain(std::string& error);

    OutputFile* file_ = nullptr;
    const AudioSpan* span_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVStream* stream_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    int64_t frameSize_ = 1024;
    int64_t fed_ = 0;             // samples of the span given to the encoder
    std::vector<float> silence_;  // one encoder frame, where the span runs past the music
    int flacBits_ = 16;           // mkv: the depth FLAC keeps (losslessBitsFor)
    int64_t ptsShift_ = 0;        // added to packet times; see open()
    bool mp4_ = false;
};

// The mp4 muxer writes an audio edit list from packet times alone, so a track
// that starts later than zero plays its encoder priming instead of skipping
// it. This rewrites the audio track's edits in place (the muxer wrote an
// empty edit up to firstSample when it is after zero, then the media) so the
// media starts after the priming and lasts sampleCount samples.
bool fixMp4AudioEdit(const std::string& path, const OutputFile::AudioEdit& edit, std::string& error);

// The smallest timescale that holds both the frame times and the sample times
// exactly (when it fits in an int; else a multiple of the sample rate).
int movieTimescaleFor(int fps, int sampleRate);

}  // namespace capture
