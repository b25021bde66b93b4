/*
 * Turns rendered RGBA images into an mp4, an mkv or a numbered series of PNG files. open() checks
 * the settings and builds a State, writeFrame() takes one image at a time, and finish() completes
 * the output. For video, each image is converted to the encoder's pixel format, encoded and
 * written, and the music is then encoded up to the next frame's start so both streams advance
 * together. Dropping the State is the one way to give up: its members remove an unfinished video
 * file.
 */
#include "capture/media_writer.h"

#include "capture/media_file.h"
#include "image/png_writer.h"
#include "io/pending_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <filesystem>
#include <system_error>
#include <vector>

namespace capture {

// The level applies to the whole process, so it also affects other code that uses libav.
void quietLibav() { av_log_set_level(AV_LOG_ERROR); }

// All that belongs to one output. It outlives a successful finish() so the frame count can still
// be read, while the open flag stops further frames.
struct MediaWriter::State {
    MediaSettings settings;
    int64_t firstFrame = 0;
    int64_t written = 0;
    bool open = false;

    // Video files.
    OutputFile file;
    // The writer's own copy, because AudioTrack keeps a pointer to it. Being declared before the
    // track, it is also destroyed after it.
    AudioSpan audioSpan;
    AudioTrack audio;
    bool hasAudio = false;
    AVCodecContext* codec = nullptr;
    // Owned by the container in file, so the destructor leaves it alone.
    AVStream* stream = nullptr;
    SwsContext* convert = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;

    // PNG sequences.
    FramePattern pattern;
    // One image without alpha, reused for each frame.
    std::vector<uint8_t> rgb;

    ~State() {
        avcodec_free_context(&codec);
        sws_freeContext(convert);
        av_frame_free(&frame);
        av_packet_free(&packet);
    }

    bool openVideo(const std::string& path, std::string& error);
    bool drainVideo(std::string& error);
};

// Stream order and header order are fixed here: the video stream is added first, then the music,
// and the header last, since no stream can be added after it. On failure the caller drops the
// State, which cleans up whatever was set up so far.
bool MediaWriter::State::openVideo(const std::string& path, std::string& error) {
    const bool mp4 = settings.kind == OutputKind::Mp4;
    const AVCodec* encoder = mp4 ? avcodec_find_encoder_by_name("libx264") : avcodec_find_encoder(AV_CODEC_ID_FFV1);
    // Checked before the file is opened, so a missing encoder leaves no folder or temporary file
    // behind.
    if (!encoder) {
        error = std::string("no ") + (mp4 ? "libx264" : "FFV1") + " encoder in this libavcodec";
        return false;
    }
    if (!file.open(path, settings.kind, error)) return false;
    codec = avcodec_alloc_context3(encoder);
    frame = av_frame_alloc();
    packet = av_packet_alloc();
    if (!codec || !frame || !packet) {
        error = "out of memory for the video encoder";
        return false;
    }
    codec->width = settings.width;
    codec->height = settings.height;
    // One tick is one frame, so a frame's time is simply its index.
    codec->time_base = AVRational{1, settings.fps};
    codec->framerate = AVRational{settings.fps, 1};
    if (mp4) {
        codec->pix_fmt = AV_PIX_FMT_YUV420P;
        codec->color_range = AVCOL_RANGE_MPEG;
        codec->colorspace = AVCOL_SPC_BT709;
        codec->color_primaries = AVCOL_PRI_BT709;
        codec->color_trc = AVCOL_TRC_BT709;
        // veryfast: the encoder shares the CPU with a software renderer, and
        // at crf 18 the slower presets mostly buy smaller files, not a better
        // picture.
        av_opt_set(codec->priv_data, "preset", "veryfast", 0);
        av_opt_set_double(codec->priv_data, "crf", settings.crf, 0);
        if (settings.mainProfileLevel41) {
            av_opt_set(codec->priv_data, "profile", "main", 0);
            codec->profile = FF_PROFILE_H264_MAIN;
            codec->level = 41;
            // Level 4.1's ceilings for Main: 50 Mb/s and a 62.5 Mbit buffer.
            // crf still decides the quality below them.
            codec->rc_max_rate = 50000000;
            codec->rc_buffer_size = 62500000;
        }
    } else {
        // bgr0 is FFV1's packed RGB: the decoded pixels equal the input.
        codec->pix_fmt = AV_PIX_FMT_BGR0;
        codec->level = 3;
    }
    stream = openEncoderStream(file, codec, encoder, "video", error);
    if (!stream) return false;
    // Tells the muxer that the rate is constant, instead of leaving it to be worked out from the
    // packets.
    stream->avg_frame_rate = stream->r_frame_rate = codec->framerate;

    // The size stays the same; only the pixel format changes.
    convert = sws_getContext(settings.width, settings.height, AV_PIX_FMT_RGBA, settings.width, settings.height,
                             codec->pix_fmt, SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!convert) {
        error = "cannot set up the pixel conversion";
        return false;
    }
    if (mp4) {
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        // The converter must use the BT.709 matrix that the stream is tagged with, or players
        // would show shifted colours. The input is full range (1) and the output limited (0), so
        // white at 255 becomes luma 235. The last two arguments are contrast and saturation, where
        // 1 << 16 means 1.0.
        sws_setColorspaceDetails(convert, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    }
    frame->format = codec->pix_fmt;
    frame->width = settings.width;
    frame->height = settings.height;
    int result = av_frame_get_buffer(frame, 0);
    if (result < 0) {
        error = "cannot allocate a video frame: " + avErrorText(result);
        return false;
    }
    // The track adds its stream to the container, so this has to come before writeHeader().
    if (hasAudio && !audio.open(file, audioSpan, settings.kind, error)) return false;
    // Without music no edit needs exact sample times, and 0 leaves the muxer's default.
    const int timescale = hasAudio ? movieTimescaleFor(settings.fps, audioSpan.sampleRate()) : 0;
    return file.writeHeader(timescale, error);
}

bool MediaWriter::State::drainVideo(std::string& error) {
    for (;;) {
        const int result = avcodec_receive_packet(codec, packet);
        // EAGAIN asks for another image, and EOF follows the flush in finish(); neither is an
        // error.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0) {
            error = "video encoding failed: " + avErrorText(result);
            return false;
        }
        packet->stream_index = stream->index;
        // Gives the packet the length of one frame, so the last picture has a duration as well. It
        // is set before the rescale because it counts in 1/fps ticks: at 30 fps and a stream base
        // of 1/15360 it becomes 512.
        if (packet->duration == 0) packet->duration = 1;
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        if (!file.write(packet, error)) return false;
    }
}

MediaWriter::MediaWriter() = default;
MediaWriter::~MediaWriter() { abandon(); }

// Still answers after a successful finish(), but drops to 0 once the State is gone, as after a
// failed finish() or abandon().
int64_t MediaWriter::framesWritten() const { return state_ ? state_->written : 0; }

// Settings are checked before anything is created on disk. A failure leaves the writer closed, and
// also ends any output that was open before the call.
bool MediaWriter::open(const std::string& finalPath, const MediaSettings& settings, const AudioSpan* audio,
                       int64_t firstFrame, std::string& error) {
    abandon();
    if (settings.width <= 0 || settings.height <= 0 || settings.fps <= 0) {
        error = "output " + finalPath + ": size and frame rate must be positive";
        return false;
    }
    if (firstFrame < 0) {
        error = "output " + finalPath + ": frames start at 0";
        return false;
    }
    std::string why;
    const OutputKind kind = outputKindFor(finalPath, why);
    // The kind is worked out again from the path, so a setting that disagrees with the file name
    // is refused.
    if (kind == OutputKind::Unsupported || kind != settings.kind) {
        error = kind == OutputKind::Unsupported ? why : "output " + finalPath + " does not match the chosen kind";
        return false;
    }
    // yuv420p stores one colour sample for each 2x2 block of pixels.
    if (kind == OutputKind::Mp4 && (settings.width % 2 != 0 || settings.height % 2 != 0)) {
        error = "output " + finalPath + ": H.264 in yuv420p needs an even width and height, not " +
                std::to_string(settings.width) + "x" + std::to_string(settings.height);
        return false;
    }
    if (kind == OutputKind::Mp4 && (settings.crf < 0 || settings.crf > 51)) {
        error = "output " + finalPath + ": crf must be 0 to 51";
        return false;
    }
    state_ = std::make_unique<State>();
    State& s = *state_;
    s.settings = settings;
    s.firstFrame = firstFrame;
    if (kind == OutputKind::PngSequence) {
        parseFramePattern(finalPath, s.pattern, why);
        // Three bytes a pixel, so 1920x1080 takes 6220800. The cast makes the product a size_t,
        // which keeps large sizes from overflowing an int.
        s.rgb.resize(static_cast<size_t>(settings.width) * settings.height * 3);
        // Fail now, not after the first frame has been rendered.
        namespace fs = std::filesystem;
        const std::string first = framePath(s.pattern, firstFrame);
        const fs::path folder = fs::u8path(first).parent_path();
        std::error_code code;
        if (!folder.empty() && !fs::is_directory(folder, code)) fs::create_directories(folder, code);
        // The first frame's file made and dropped again, as the writer will.
        PendingFile probe;
        std::string probeWhy;
        // The probe isn't tried if the folder couldn't be made.
        if (code || !probe.create(first, probeWhy)) {
            error = "cannot write " + finalPath + ": folder " + (folder.empty() ? "." : folder.u8string()) +
                    " is not writable";
            state_.reset();
            return false;
        }
    } else {
        // A null span or one of no length gives a video without an audio stream.
        s.hasAudio = audio && audio->frameCount() > 0;
        if (s.hasAudio) s.audioSpan = *audio;
        if (!s.openVideo(finalPath, error)) {
            // Destroying the State also removes the temporary file, if openVideo got that far.
            state_.reset();
            return false;
        }
    }
    s.open = true;
    return true;
}

// Expects 4 bytes a pixel in RGBA order, at the size given to open(). The image is read during the
// call and no pointer to it is kept.
bool MediaWriter::writeFrame(const uint8_t* firstRow, ptrdiff_t strideBytes, std::string& error) {
    if (!state_ || !state_->open) {
        error = "media writer is not open";
        return false;
    }
    State& s = *state_;
    const int width = s.settings.width, height = s.settings.height;
    // Numbered on the whole timeline: with a first frame of 120, the third call writes 122. The
    // same index names a PNG and times a video frame.
    const int64_t index = s.firstFrame + s.written;
    if (s.settings.kind == OutputKind::PngSequence) {
        for (int y = 0; y < height; ++y) {
            // The offset is signed, so a negative stride reads an image stored bottom row first.
            const uint8_t* in = firstRow + y * strideBytes;
            uint8_t* out = s.rgb.data() + static_cast<size_t>(y) * width * 3;
            // Copies red, green and blue and drops alpha.
            for (int x = 0; x < width; ++x, in += 4, out += 3) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
            }
        }
        if (!png::writePng(framePath(s.pattern, index), width, height, 3, s.rgb.data(), width * 3, error)) return false;
        ++s.written;
        return true;
    }
    // The encoder may still refer to the last image's buffer, and converting into it would change
    // a frame already sent.
    int result = av_frame_make_writable(s.frame);
    if (result < 0) {
        error = "cannot reuse the video frame: " + avErrorText(result);
        return false;
    }
    const uint8_t* planes[1] = {firstRow};
    const int strides[1] = {static_cast<int>(strideBytes)};
    sws_scale(s.convert, planes, strides, 0, height, s.frame->data, s.frame->linesize);
    s.frame->pts = index;
    result = avcodec_send_frame(s.codec, s.frame);
    if (result < 0) {
        error = "video encoding failed: " + avErrorText(result);
        return false;
    }
    // Emptied after each image, so finished packets don't pile up and block the next send.
    if (!s.drainVideo(error)) return false;
    ++s.written;
    // The music up to the next frame's start, so packets interleave.
    if (s.hasAudio && !s.audio.encodeUntil(sampleAtFrame(index + 1, s.settings.fps, s.audioSpan.sampleRate()), error))
        return false;
    return true;
}

// Both encoders are flushed before the container is finished, because the trailer must follow the
// last packet. PNG files are complete as they are written, so for them this only closes the
// writer.
bool MediaWriter::finish(std::string& error) {
    if (!state_ || !state_->open) {
        error = "media writer is not open";
        return false;
    }
    State& s = *state_;
    bool ok = true;
    if (s.settings.kind != OutputKind::PngSequence) {
        const int result = avcodec_send_frame(s.codec, nullptr);
        if (result < 0) {
            error = "video encoding failed: " + avErrorText(result);
            ok = false;
        }
        // Each step runs only if those before it worked, so the error text stays that of the first
        // failure.
        ok = ok && s.drainVideo(error);
        ok = ok && (!s.hasAudio || s.audio.finish(error));
        OutputFile::AudioEdit edit;
        // Passed for mkv as well, but OutputFile::finish applies it only to mp4.
        if (ok && s.hasAudio) edit = s.audio.edit();
        ok = ok && s.file.finish(s.hasAudio ? &edit : nullptr, error);
    }
    s.open = false;
    // On failure the State goes, and with it the temporary file and the frame count.
    if (!ok) state_.reset();
    return ok;
}

// PNG files already written stay on disk, since the State keeps no list of them.
void MediaWriter::abandon() {
    // The State's OutputFile removes the temporary file as it goes.
    state_.reset();
}

}  // namespace capture
