/*
 * Writes one mp4 or Matroska file through libav and encodes music into it. OutputFile holds the
 * muxer and a pending temporary file: open it, add streams with openEncoderStream, write the
 * header, pass it packets, then finish it, which closes and renames the file. AudioTrack feeds one
 * AudioSpan to an AAC or FLAC encoder in frame-sized pieces, with fed_ marking how far it has got,
 * and sends each finished packet to the OutputFile. For mp4 with music, the closed file is
 * reopened before the rename and a few box fields are overwritten so playback skips the encoder's
 * priming.
 */
#include "capture/media_file.h"

#include "capture/media_writer.h"
#include "io/pending_file.h"
#include "io/regular_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
}

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <system_error>
#include <vector>

namespace capture {

// The buffer has libav's own maximum length, and av_strerror puts a generic text in it even for a
// code it doesn't know, so the result can go straight into a message.
std::string avErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// ---------------------------------------------------------------- OutputFile

bool OutputFile::open(const std::string& finalPath, OutputKind kind, std::string& error) {
    // Drops whatever an earlier open() left behind, so one object can be opened again.
    abandon();
    const char* muxer = kind == OutputKind::Mp4 ? "mp4" : kind == OutputKind::Mkv ? "matroska" : nullptr;
    if (!muxer) {
        error = "output " + finalPath + ": not a video container";
        return false;
    }
    namespace fs = std::filesystem;
    std::error_code code;
    // The error_code overloads don't throw, and a path that doesn't exist yet simply counts as no
    // folder. A folder in the way is refused here, before any encoding, rather than at the rename
    // in finish().
    if (fs::is_directory(finalPath, code)) {
        error = "cannot write " + finalPath + ": it is a folder";
        return false;
    }
    // Videos go into a folder such as out/ that a fresh checkout lacks.
    const fs::path parent = fs::path(finalPath).parent_path();
    // A bare name such as clip.mp4 has an empty parent and needs no folder. A successful
    // create_directories clears the code, so the test after it sees only that call's result.
    if (!parent.empty() && !fs::is_directory(parent, code)) {
        fs::create_directories(parent, code);
        if (code) {
            error = "cannot create the folder " + parent.string() + " for " + finalPath + ": " + code.message();
            return false;
        }
    }
    // Made afresh and closed again: the muxer writes it by its name.
    std::string why;
    if (!pending_.create(finalPath, why) || !pending_.close(why)) {
        pending_.abandon();
        error = "cannot write " + finalPath + ": " + why;
        return false;
    }
    const std::string& temporary = pending_.temporaryPath();
    // The muxer comes from the final name's kind: the temporary name has no
    // telling extension.
    int result = avformat_alloc_output_context2(&format_, nullptr, muxer, temporary.c_str());
    // With format_ null again, a later abandon() or destructor won't touch a context that was
    // never made.
    if (result < 0 || !format_) {
        error = std::string("cannot set up the ") + muxer + " muxer: " + avErrorText(result);
        format_ = nullptr;
        pending_.abandon();
        return false;
    }
    result = avio_open(&format_->pb, temporary.c_str(), AVIO_FLAG_WRITE);
    if (result < 0) {
        // avio_open failed, so there is no pb to close and only the context is freed.
        avformat_free_context(format_);
        format_ = nullptr;
        error = "cannot write " + finalPath + ": " + avErrorText(result);
        pending_.abandon();
        return false;
    }
    // Set only once everything above has worked; writeHeader() and finish() rely on both.
    kind_ = kind;
    finalPath_ = finalPath;
    return true;
}

// Tells whether the container keeps codec headers in its own header instead of in the packets.
// False while no container is open.
bool OutputFile::globalHeader() const { return format_ && (format_->oformat->flags & AVFMT_GLOBALHEADER); }

// Needs a successful open() with every stream already added. The muxer may replace each stream's
// time base here, which is why packets are rescaled just before they are written.
bool OutputFile::writeHeader(int movieTimescale, std::string& error) {
    AVDictionary* options = nullptr;
    // Left out for Matroska, or when the timescale is 0, so that the muxer's own choice stands.
    if (kind_ == OutputKind::Mp4 && movieTimescale > 0) av_dict_set_int(&options, "movie_timescale", movieTimescale, 0);
    const int result = avformat_write_header(format_, &options);
    // The muxer takes out the options it used and leaves the rest in the dictionary, so it has to
    // be freed on success and failure alike.
    av_dict_free(&options);
    if (result < 0) {
        error = "cannot write the header of " + finalPath_ + ": " + avErrorText(result);
        return false;
    }
    // finish() writes a trailer only when this is set, because av_write_trailer is valid only
    // after a header that succeeded.
    headerWritten_ = true;
    return true;
}

// Expects stream_index set and times already in the stream's time base. The muxer may hold packets
// back to order them across streams, so an error can concern an earlier packet. The packet comes
// back blank, ready for the next receive call.
bool OutputFile::write(AVPacket* packet, std::string& error) {
    const int result = av_interleaved_write_frame(format_, packet);
    if (result < 0) {
        error = "cannot write to " + finalPath_ + ": " + avErrorText(result);
        return false;
    }
    return true;
}

// The order matters: the trailer completes the boxes, closing flushes them, the edit list is
// patched on the closed file, and only then does the file get its final name. Each failure ends in
// abandon(), so no half-made file appears under that name.
bool OutputFile::finish(const AudioEdit* audio, std::string& error) {
    if (!format_ || !headerWritten_) {
        error = "output " + finalPath_ + " was not started";
        abandon();
        return false;
    }
    // Also writes out packets still waiting to be interleaved.
    int result = av_write_trailer(format_);
    // Closed even if the trailer failed. Buffered bytes may reach the disk only now, so the close
    // has a result of its own; if both fail, the trailer's error is reported.
    const int closed = avio_closep(&format_->pb);
    avformat_free_context(format_);
    format_ = nullptr;
    if (result < 0 || closed < 0) {
        error = "cannot finish " + finalPath_ + ": " + avErrorText(result < 0 ? result : closed);
        abandon();
        return false;
    }
    // Reopens the file by its path, so it must come after the close above and before the rename.
    if (audio && kind_ == OutputKind::Mp4 && !fixMp4AudioEdit(pending_.temporaryPath(), *audio, error)) {
        error = "cannot finish " + finalPath_ + ": " + error;
        abandon();
        return false;
    }
    // A copy, so the message below doesn't depend on what commit() does to pending_.
    const std::string temporary = pending_.temporaryPath();
    std::string why;
    if (!pending_.commit(why)) {
        error = "cannot rename " + temporary + " to " + finalPath_ + ": " + why;
        abandon();
        return false;
    }
    headerWritten_ = false;
    return true;
}

// Works from any state, including one never opened. The container is closed without a trailer and
// before the pending file is dropped, and freeing the context alone would leave pb open.
void OutputFile::abandon() {
    if (format_) {
        if (format_->pb) avio_closep(&format_->pb);
        avformat_free_context(format_);
        format_ = nullptr;
    }
    pending_.abandon();
    headerWritten_ = false;
}

// ---------------------------------------------------------------- AudioTrack

AudioTrack::~AudioTrack() {
    // These calls accept null, so a track whose open() stopped halfway is freed the same way.
    // stream_ isn't freed here: it belongs to the container's context.
    avcodec_free_context(&codec_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
}

AVStream* openEncoderStream(OutputFile& file, AVCodecContext* codec, const AVCodec* encoder, const char* what,
                            std::string& error) {
    // Has to be set before avcodec_open2, since the encoder decides while opening where its
    // headers go.
    if (file.globalHeader()) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int result = avcodec_open2(codec, encoder, nullptr);
    if (result < 0) {
        error = std::string("cannot open the ") + what + " encoder: " + avErrorText(result);
        return nullptr;
    }
    AVStream* stream = avformat_new_stream(file.format(), nullptr);
    if (!stream) {
        error = std::string("cannot add the ") + what + " stream";
        return nullptr;
    }
    // Only a wish: the muxer may pick another time base when the header is written.
    stream->time_base = codec->time_base;
    // Done after the encoder is open, because opening it fills in the header bytes and other
    // parameters that are copied here.
    avcodec_parameters_from_context(stream->codecpar, codec);
    return stream;
}

namespace {

// A null list means the encoder names no limits, so any rate passes; otherwise the list ends with
// a zero.
bool encoderTakesRate(const AVCodec* codec, int sampleRate) {
    if (!codec->supported_samplerates) return true;
    for (const int* rate = codec->supported_samplerates; *rate != 0; ++rate)
        if (*rate == sampleRate) return true;
    return false;
}

}  // namespace

bool AudioTrack::open(OutputFile& file, const AudioSpan& span, OutputKind kind, std::string& error) {
    // The rate becomes a divisor in the time base below, so zero must not get past this point.
    if (span.sampleRate() <= 0 || span.channels() < 1 || span.channels() > 8) {
        error = "music has an unusable sample rate or channel count";
        return false;
    }
    mp4_ = kind == OutputKind::Mp4;
    const AVCodec* codec = avcodec_find_encoder(mp4_ ? AV_CODEC_ID_AAC : AV_CODEC_ID_FLAC);
    // A missing encoder and a failed allocation both leave codec_ null and share the message
    // below.
    codec_ = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!codec_) {
        error = std::string("no ") + (mp4_ ? "AAC" : "FLAC") + " encoder in this libavcodec";
        return false;
    }
    // Said plainly, before anything is rendered: the encoder alone would
    // only say "Invalid argument".
    if (!encoderTakesRate(codec, span.sampleRate())) {
        error = "AAC cannot carry music at " + std::to_string(span.sampleRate()) + " Hz (an .mkv keeps any rate)";
        return false;
    }
    // The music's own rate in every kind; FLAC keeps its depth too.
    codec_->sample_rate = span.sampleRate();
    // Picks libav's usual layout for the count: 2 channels become stereo.
    av_channel_layout_default(&codec_->ch_layout, span.channels());
    flacBits_ = losslessBitsFor(span.source);
    if (mp4_) {
        codec_->sample_fmt = AV_SAMPLE_FMT_FLTP;
        // The rate grows with the channels: mono gets 96000 bits a second, stereo 192000.
        codec_->bit_rate = 96000 * span.channels();
    } else if (flacBits_ == 16) {
        codec_->sample_fmt = AV_SAMPLE_FMT_S16;
    } else {
        // FLAC takes 24-bit samples in the top bits of 32.
        codec_->sample_fmt = AV_SAMPLE_FMT_S32;
        codec_->bits_per_raw_sample = 24;
    }
    // One tick is one sample, so frame times are plain sample numbers.
    codec_->time_base = AVRational{1, span.sampleRate()};
    stream_ = openEncoderStream(file, codec_, codec, "audio", error);
    if (!stream_) return false;
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!frame_ || !packet_) {
        error = "out of memory for audio frames";
        return false;
    }
    // av_frame_get_buffer works out the buffer's size from the format, the layout and nb_samples,
    // so all three are set before it.
    frame_->format = codec_->sample_fmt;
    frame_->sample_rate = span.sampleRate();
    av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout);
    // Encoders that take any frame size report none.
    frameSize_ = codec_->frame_size > 0 ? codec_->frame_size : 1024;
    frame_->nb_samples = static_cast<int>(frameSize_);
    int result = av_frame_get_buffer(frame_, 0);
    if (result < 0) {
        error = "cannot allocate an audio frame: " + avErrorText(result);
        return false;
    }
    // AAC packets come out initial_padding samples early (the priming). For
    // mp4 they go to the muxer at the span's own position so it always writes
    // an empty edit before the media; fixMp4AudioEdit then makes the media
    // start after the priming.
    ptsShift_ = mp4_ ? codec_->initial_padding : 0;
    // Plain pointers, not copies: the file, like the span, has to stay alive while the track
    // encodes.
    file_ = &file;
    span_ = &span;
    fed_ = 0;
    return true;
}

// One frame sent may yield no packet or several, so this loops until the encoder has no more to
// give. The time base that packets are rescaled to is settled only by writeHeader(), so nothing
// may be encoded before that.
bool AudioTrack::drain(std::string& error) {
    for (;;) {
        const int result = avcodec_receive_packet(codec_, packet_);
        // Both are normal ends: EAGAIN means the encoder wants more input, EOF that it has been
        // flushed.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0) {
            error = "audio encoding failed: " + avErrorText(result);
            return false;
        }
        packet_->stream_index = stream_->index;
        // With a priming of 1024 and a span starting at sample 48000, the first packet comes out
        // at 46976 and is moved to 48000. For mkv the shift is 0.
        packet_->pts += ptsShift_;
        packet_->dts += ptsShift_;
        av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
        if (!file_->write(packet_, error)) return false;
    }
}

// Encodes the next count samples from fed_ onwards. The count must not exceed frameSize_, since
// the frame's buffer was allocated for that many.
bool AudioTrack::encodeFrame(int64_t count, std::string& error) {
    // The encoder may still hold the buffer from the last call; in that case this gives the frame
    // a new one, so the samples already sent aren't overwritten.
    int result = av_frame_make_writable(frame_);
    if (result < 0) {
        error = "cannot reuse the audio frame: " + avErrorText(result);
        return false;
    }
    frame_->nb_samples = static_cast<int>(count);
    const int64_t channels = span_->channels();
    const float* samples = span_->samples.data() + fed_ * channels;
    if (fed_ + count > span_->storedFrames()) {
        // Into the silence after the music: what's stored, then zeros.
        silence_.assign(static_cast<size_t>(count * channels), 0.0f);
        // With 1500 stored frames, fed_ at 1024 and a count of 1024, 476 frames are copied and 548
        // stay silent. Once fed_ is past the stored music, the maximum gives 0 and the whole frame
        // is silence.
        const int64_t stored = std::max<int64_t>(0, span_->storedFrames() - fed_);
        std::copy(samples, samples + stored * channels, silence_.begin());
        samples = silence_.data();
    }
    const int64_t total = count * channels;
    if (mp4_) {
        // AAC takes the floats as they are, one plane per channel.
        for (int64_t c = 0; c < channels; ++c) {
            // The span is interleaved: in stereo, sample 3 of channel 1 is samples[7].
            float* plane = reinterpret_cast<float*>(frame_->extended_data[c]);
            for (int64_t i = 0; i < count; ++i) plane[i] = samples[i * channels + c];
        }
    } else if (flacBits_ == 16) {
        // Packed formats keep all channels in one plane, in the span's own order, so a single loop
        // covers them.
        int16_t* out = reinterpret_cast<int16_t*>(frame_->data[0]);
        for (int64_t i = 0; i < total; ++i) out[i] = static_cast<int16_t>(sampleToInteger(samples[i], 16));
    } else {
        int32_t* out = reinterpret_cast<int32_t*>(frame_->data[0]);
        // Times 256 moves the value up by 8 bits: 8388607 becomes 2147483392, which still fits in
        // an int32_t. A multiplication is also well defined for negative samples.
        for (int64_t i = 0; i < total; ++i) out[i] = sampleToInteger(samples[i], 24) * 256;
    }
    // Counted from the start of the whole timeline, not of the span, so music that begins late
    // lines up with the picture.
    frame_->pts = span_->firstSample + fed_;
    result = avcodec_send_frame(codec_, frame_);
    if (result < 0) {
        error = "audio encoding failed: " + avErrorText(result);
        return false;
    }
    // Moves on only after the encoder has taken the frame.
    fed_ += count;
    return drain(error);
}

bool AudioTrack::encodeUntil(int64_t end, std::string& error) {
    // An end before the span's start gives a negative limit, so nothing is encoded yet.
    const int64_t limit = std::min(end - span_->firstSample, span_->frameCount());
    // An encoder with a fixed frame size takes a short frame only as its last, so the remainder
    // waits. With 1024-sample frames and a span starting at 0, an end of 1600 encodes one frame
    // and leaves 576 samples for the next call.
    while (limit - fed_ >= frameSize_)
        if (!encodeFrame(frameSize_, error)) return false;
    return true;
}

bool AudioTrack::finish(std::string& error) {
    const int64_t total = span_->frameCount();
    // Only the last frame may be short: 2500 samples go in as 1024, 1024 and 452.
    while (fed_ < total)
        if (!encodeFrame(std::min(frameSize_, total - fed_), error)) return false;
    // A null frame tells the encoder that the input is over, so drain() then gets the packets it
    // was holding back.
    const int result = avcodec_send_frame(codec_, nullptr);
    if (result < 0) {
        error = "audio encoding failed: " + avErrorText(result);
        return false;
    }
    return drain(error);
}

// Everything here is in samples. It reads the span and the encoder, so it needs a successful
// open().
OutputFile::AudioEdit AudioTrack::edit() const {
    OutputFile::AudioEdit edit;
    edit.firstSample = span_->firstSample;
    edit.sampleCount = span_->frameCount();
    edit.priming = codec_->initial_padding;
    edit.sampleRate = span_->sampleRate();
    return edit;
}

// ------------------------------------------------------ mp4 audio edit list

int movieTimescaleFor(int fps, int sampleRate) {
    if (fps <= 0 || sampleRate <= 0) return 1000;
    // The least common multiple, divided before multiplying to keep the numbers small. At 44100 Hz
    // and 24 fps the gcd is 12, which gives 3675 * 24 = 88200: a frame is 3675 ticks and a sample
    // is 2.
    const int64_t both = static_cast<int64_t>(sampleRate) / std::gcd(sampleRate, fps) * fps;
    // If that is too large, sample times stay exact and frame times may be rounded.
    return both <= INT_MAX ? static_cast<int>(both) : sampleRate;
}

namespace {

// One mp4 box as byte offsets into the file; its contents are [body, end).
struct Box {
    int64_t start = 0;  // first byte of the header
    int64_t body = 0;   // first byte after the header
    int64_t end = 0;    // one past the last byte
    // Four bytes from the file, plus a zero that ends the string.
    char type[5] = {};
};

// Takes at most 8 bytes: 00 00 01 00 gives 256.
uint64_t bigEndian(const uint8_t* p, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | p[i];
    return value;
}

// The reverse of bigEndian. Bits that don't fit in the width are dropped silently, so the caller
// has to check the range first.
void putBigEndian(uint8_t* p, uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i, value >>= 8) p[i] = static_cast<uint8_t>(value & 0xFF);
}

// The boxes directly inside [from, to).
bool listBoxes(FILE* file, int64_t from, int64_t to, std::vector<Box>& boxes) {
    boxes.clear();
    int64_t at = from;
    // Fewer than 8 bytes left can't hold a header, and they are skipped.
    while (at + 8 <= to) {
        uint8_t header[16];
        if (!seekFile(file, at, SEEK_SET) || std::fread(header, 1, 8, file) != 8) return false;
        Box box;
        box.start = at;
        std::memcpy(box.type, header + 4, 4);
        // The size counts the header too. A 1 says that the real size follows in 8 more bytes, and
        // a 0 that the box runs to the end of the enclosing range.
        uint64_t size = bigEndian(header, 4);
        box.body = at + 8;
        if (size == 1) {
            if (std::fread(header + 8, 1, 8, file) != 8) return false;
            size = bigEndian(header + 8, 8);
            box.body = at + 16;
        } else if (size == 0) {
            size = static_cast<uint64_t>(to - at);
        }
        // A box can't be smaller than its own header, so at grows on each pass and the loop ends;
        // nor can it reach beyond its parent.
        if (size < static_cast<uint64_t>(box.body - at) || size > static_cast<uint64_t>(to - at)) return false;
        box.end = at + static_cast<int64_t>(size);
        boxes.push_back(box);
        at = box.end;
    }
    return true;
}

// Returns the first match, as a pointer into the vector: it goes stale once listBoxes() fills that
// vector again.
const Box* findBox(const std::vector<Box>& boxes, const char* type) {
    for (const Box& box : boxes)
        if (std::memcmp(box.type, type, 4) == 0) return &box;
    return nullptr;
}

bool readAt(FILE* file, int64_t at, uint8_t* bytes, size_t count) {
    return seekFile(file, at, SEEK_SET) && std::fread(bytes, 1, count, file) == count;
}

// Like readAt, it seeks on each call. C requires that between reading and writing a stream opened
// for update.
bool writeAt(FILE* file, int64_t at, const uint8_t* bytes, size_t count) {
    return seekFile(file, at, SEEK_SET) && std::fwrite(bytes, 1, count, file) == count;
}

// The duration field of an mvhd or tkhd box: its offset after the version
// and flags, and its width, by version.
int64_t durationOffset(const char* type, int version) {
    // Version 1 has 8-byte dates, version 0 has 4-byte ones: the offsets are 24 and 16. In tkhd,
    // the track number and a reserved field stand before the duration, which gives 28 and 20.
    if (std::memcmp(type, "mvhd", 4) == 0) return version == 1 ? 4 + 8 + 8 + 4 : 4 + 4 + 4 + 4;
    return version == 1 ? 4 + 8 + 8 + 4 + 4 : 4 + 4 + 4 + 4 + 4;  // tkhd
}

// Finds the audio track and overwrites its edit entries, its duration and the movie's duration.
// Values keep the width they had, so no box changes size and offsets stored elsewhere in the file
// remain right.
bool fixAudioEdit(FILE* file, const OutputFile::AudioEdit& edit, std::string& error) {
    const auto fail = [&error](const char* why) {
        error = why;
        return false;
    };
    seekFile(file, 0, SEEK_END);
    const int64_t fileSize = tellFile(file);
    std::vector<Box> top, movie, track, media, edits;
    if (!listBoxes(file, 0, fileSize, top)) return fail("unreadable mp4 boxes");
    const Box* moov = findBox(top, "moov");
    if (!moov || !listBoxes(file, moov->body, moov->end, movie)) return fail("no movie box");
    const Box* mvhd = findBox(movie, "mvhd");
    if (!mvhd) return fail("no movie header");
    uint8_t bytes[40];
    if (!readAt(file, mvhd->body, bytes, 24)) return fail("unreadable movie header");
    const int mvhdVersion = bytes[0];
    // The timescale comes right before the duration, at byte 12 or 20 by version, so the 24 bytes
    // read cover both.
    const uint64_t timescale = bigEndian(bytes + (mvhdVersion == 1 ? 20 : 12), 4);
    if (timescale == 0) return fail("movie timescale is zero");
    // Rounds to the nearest movie tick: at 44100 Hz and a timescale of 1000, 100 samples are 2.27
    // ticks and give 2. With a timescale from movieTimescaleFor, a multiple of the rate, the
    // result is exact.
    const auto toMovie = [&](int64_t samples) {
        return static_cast<uint64_t>((samples * static_cast<int64_t>(timescale) + edit.sampleRate / 2) /
                                     edit.sampleRate);
    };

    // The movie lasts as long as its longest track, so this collects the durations, in movie
    // ticks, of tracks of both sorts.
    uint64_t longest = 0;
    bool fixed = false;
    for (const Box& trak : movie) {
        if (std::memcmp(trak.type, "trak", 4) != 0) continue;
        if (!listBoxes(file, trak.body, trak.end, track)) return fail("unreadable track box");
        const Box* tkhd = findBox(track, "tkhd");
        const Box* mdia = findBox(track, "mdia");
        if (!tkhd || !mdia || !listBoxes(file, mdia->body, mdia->end, media)) return fail("incomplete track");
        const Box* hdlr = findBox(media, "hdlr");
        if (!hdlr || !readAt(file, hdlr->body, bytes, 12)) return fail("track without handler");
        uint8_t head[4];
        if (!readAt(file, tkhd->body, head, 1)) return fail("unreadable track header");
        const int tkhdVersion = head[0];
        const int durationBytes = tkhdVersion == 1 ? 8 : 4;
        const int64_t tkhdDuration = tkhd->body + durationOffset("tkhd", tkhdVersion);
        // The handler type stands at byte 8. Tracks other than sound are only measured, never
        // changed.
        if (std::memcmp(bytes + 8, "soun", 4) != 0) {
            if (!readAt(file, tkhdDuration, bytes, durationBytes)) return fail("unreadable track header");
            longest = std::max(longest, bigEndian(bytes, durationBytes));
            continue;
        }
        const Box* edts = findBox(track, "edts");
        const Box* elst = nullptr;
        if (edts && listBoxes(file, edts->body, edts->end, edits)) elst = findBox(edits, "elst");
        if (!elst || !readAt(file, elst->body, bytes, 8)) return fail("audio track has no edit list");
        const int version = bytes[0];
        const uint64_t count = bigEndian(bytes + 4, 4);
        const int field = version == 1 ? 8 : 4;
        // An entry is a duration and a media time, each of the field's width, and 4 bytes of rate:
        // 12 bytes in version 0 and 20 in version 1.
        const int64_t entrySize = 2 * field + 4;
        const uint64_t expected = edit.firstSample > 0 ? 2 : 1;
        // Any other number of entries means the muxer laid out the list differently, and writing
        // at these positions would spoil it.
        if (count != expected || elst->body + 8 + static_cast<int64_t>(count) * entrySize > elst->end)
            return fail("audio edit list has an unexpected shape");
        // With a start of 48000, a length of 96000 and a timescale equal to the 48000 Hz rate, the
        // empty edit lasts 48000 ticks, the media 96000 and the track 144000.
        const uint64_t emptyDuration = toMovie(edit.firstSample);
        const uint64_t mediaDuration = toMovie(edit.sampleCount);
        // Checked before the first write, since putBigEndian would cut the values off. Media time
        // is a signed field, hence its lower limit.
        if (field == 4 && (emptyDuration > UINT32_MAX || mediaDuration > UINT32_MAX || edit.priming > INT32_MAX))
            return fail("audio edit does not fit the edit list");
        int64_t entry = elst->body + 8;
        uint8_t out[8];
        if (count == 2) {
            // Only the duration changes; the entry's media time, which marks it as empty, stays as
            // the muxer wrote it.
            putBigEndian(out, emptyDuration, field);
            if (!writeAt(file, entry, out, field)) return fail("cannot write the audio edit");
            entry += entrySize;
        }
        putBigEndian(out, mediaDuration, field);
        if (!writeAt(file, entry, out, field)) return fail("cannot write the audio edit");
        // Media time counts in the track's own units, here samples, so the priming isn't converted
        // to movie ticks.
        putBigEndian(out, static_cast<uint64_t>(edit.priming), field);
        if (!writeAt(file, entry + field, out, field)) return fail("cannot write the audio edit");
        const uint64_t trackDuration = emptyDuration + mediaDuration;
        putBigEndian(out, trackDuration, durationBytes);
        if (!writeAt(file, tkhdDuration, out, durationBytes)) return fail("cannot write the audio track header");
        longest = std::max(longest, trackDuration);
        fixed = true;
    }
    if (!fixed) return fail("no audio track");
    const int mvhdBytes = mvhdVersion == 1 ? 8 : 4;
    uint8_t out[8];
    // Written after the loop, when all tracks have been measured.
    putBigEndian(out, longest, mvhdBytes);
    if (!writeAt(file, mvhd->body + durationOffset("mvhd", mvhdVersion), out, mvhdBytes))
        return fail("cannot write the movie header");
    return true;
}

}  // namespace

bool fixMp4AudioEdit(const std::string& path, const OutputFile::AudioEdit& edit, std::string& error) {
    // toMovie divides by the rate.
    if (edit.sampleRate <= 0) {
        error = "audio edit without a sample rate";
        return false;
    }
    // Opens for reading and writing without emptying the file.
    FILE* file = openFile(path.c_str(), "r+b");
    if (!file) {
        error = "cannot reopen " + path;
        return false;
    }
    const bool fixed = fixAudioEdit(file, edit, error);
    // Closing flushes the last writes, so its failure counts as a write error. An error from the
    // edit itself keeps its own message.
    const bool closed = std::fclose(file) == 0;
    if (fixed && !closed) error = "cannot write " + path;
    return fixed && closed;
}

}  // namespace capture
