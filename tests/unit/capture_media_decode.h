// Decodes what the capture wrote, in process through libav*, for the capture
// media tests: every video frame as RGB24 with its time, and the audio as
// 16-bit and as 32-bit samples with the time of the first one.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace capture_test {

// Filled by decodeMedia. frames[i] belongs to frameSeconds[i], and samples and samples32 keep the
// same length, so one index serves both. Decoding appends to these vectors, so start from a fresh
// object for each file.
struct DecodedMedia {
    int width = 0;
    int height = 0;
    AVRational frameRate{0, 1};
    std::string videoCodec;
    std::vector<double> frameSeconds;          // presentation time of each frame, in order
    std::vector<std::vector<uint8_t>> frames;  // RGB24, rows top to bottom
    bool hasAudio = false;
    int sampleRate = 0;
    int channels = 0;
    double audioStartSeconds = 0;  // time of samples[0]
    std::vector<int16_t> samples;  // interleaved
    // The same at 32 bits, the stored sample in the top bits: a 24-bit
    // sample v is v * 256.
    std::vector<int32_t> samples32;
    std::string sampleFormat;  // the decoder's, e.g. "s16", "s32", "fltp"
    int bitsPerRawSample = 0;
    // Packets the decoder refused. Decoding carries on after each one, so check this as well as
    // the return value.
    int decodeErrors = 0;
};

// Opens a decoder for the first video and the first audio stream, feeds each its packets in file
// order, and collects frames through takeFrames. It returns false, with error set, only when the
// file can't be opened; a file without video or audio still gives true and leaves those fields at
// their defaults.
inline bool decodeMedia(const std::string& path, DecodedMedia& out, std::string& error) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        error = "cannot open " + path;
        return false;
    }
    // Reads ahead in the file to work out what the headers may not say, such as the average frame
    // rate.
    avformat_find_stream_info(format, nullptr);
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int videoIndex = -1, audioIndex = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVStream* stream = format->streams[i];
        const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
        AVCodecContext* context = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(context, stream->codecpar);
        // The decoder needs the unit of the packet times. Without it, an audio decoder that drops
        // priming samples can't move the first timestamp to match.
        context->pkt_timebase = stream->time_base;
        avcodec_open2(context, decoder, nullptr);
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !video) {
            video = context;
            videoIndex = static_cast<int>(i);
            out.width = context->width;
            out.height = context->height;
            out.frameRate = stream->avg_frame_rate;
            out.videoCodec = decoder ? decoder->name : "";
        } else if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && !audio) {
            audio = context;
            audioIndex = static_cast<int>(i);
            out.hasAudio = true;
            out.sampleRate = context->sample_rate;
            out.channels = context->ch_layout.nb_channels;
            // Read after avcodec_open2, since a decoder may settle its sample format only on
            // opening.
            const char* name = av_get_sample_fmt_name(context->sample_fmt);
            out.sampleFormat = name ? name : "";
            out.bitsPerRawSample = context->bits_per_raw_sample;
        } else {
            // Packets of a stream dropped here match neither index in the read loop and are
            // skipped.
            avcodec_free_context(&context);
        }
    }
    SwsContext* toRgb = nullptr;
    SwrContext* toS16 = nullptr;
    SwrContext* toS32 = nullptr;
    bool firstAudio = true;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    // Takes every frame the decoder has ready, which may be none or several after one packet. The
    // same AVFrame is reused each time, so pixels and samples are copied out before the next
    // receive.
    const auto takeFrames = [&](AVCodecContext* context, int index) {
        const AVRational timeBase = format->streams[index]->time_base;
        while (avcodec_receive_frame(context, frame) == 0) {
            // Timestamps count ticks of the stream's time base: tick 256 at 1/15360 is 1/60 s.
            const double seconds = frame->best_effort_timestamp * av_q2d(timeBase);
            if (context == video) {
                // Made from the first frame, when size and pixel format are known, then used for
                // all later ones, which must match it.
                if (!toRgb) {
                    toRgb =
                        sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                       frame->width, frame->height, AV_PIX_FMT_RGB24,
                                       SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
                    // swscale assumes BT.601 unless told otherwise, which would shift the colours
                    // of BT.709 video. The output is full range, and 1 << 16 is 1.0 in fixed
                    // point, so contrast and saturation stay as they are.
                    if (frame->colorspace == AVCOL_SPC_BT709) {
                        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
                        sws_setColorspaceDetails(toRgb, bt709, frame->color_range == AVCOL_RANGE_JPEG, bt709, 1, 0,
                                                 1 << 16, 1 << 16);
                    }
                }
                std::vector<uint8_t> rgb(static_cast<size_t>(frame->width) * frame->height * 3);
                uint8_t* planes[1] = {rgb.data()};
                // Rows are packed without padding: 640 pixels take 1920 bytes.
                const int strides[1] = {frame->width * 3};
                sws_scale(toRgb, frame->data, frame->linesize, 0, frame->height, planes, strides);
                out.frames.push_back(std::move(rgb));
                out.frameSeconds.push_back(seconds);
            } else {
                // Only the sample format changes, not rate or layout, so each call gives as many
                // samples as it takes. Both converters read the decoded frame itself, so samples32
                // keeps the bits that 16-bit samples lose.
                if (!toS16) {
                    swr_alloc_set_opts2(&toS16, &frame->ch_layout, AV_SAMPLE_FMT_S16, frame->sample_rate,
                                        &frame->ch_layout, static_cast<AVSampleFormat>(frame->format),
                                        frame->sample_rate, 0, nullptr);
                    swr_init(toS16);
                    swr_alloc_set_opts2(&toS32, &frame->ch_layout, AV_SAMPLE_FMT_S32, frame->sample_rate,
                                        &frame->ch_layout, static_cast<AVSampleFormat>(frame->format),
                                        frame->sample_rate, 0, nullptr);
                    swr_init(toS32);
                }
                // Later audio times aren't kept: sample frame i is taken to play at
                // audioStartSeconds + i / sampleRate.
                if (firstAudio) out.audioStartSeconds = seconds;
                firstAudio = false;
                // Counts single values, not sample frames: 1024 stereo frames add 2048. The target
                // pointer is taken after the resize, which may move the buffer.
                const size_t at = out.samples.size();
                out.samples.resize(at + static_cast<size_t>(frame->nb_samples) * out.channels);
                uint8_t* target = reinterpret_cast<uint8_t*>(out.samples.data() + at);
                swr_convert(toS16, &target, frame->nb_samples, const_cast<const uint8_t**>(frame->extended_data),
                            frame->nb_samples);
                out.samples32.resize(out.samples.size());
                uint8_t* target32 = reinterpret_cast<uint8_t*>(out.samples32.data() + at);
                swr_convert(toS32, &target32, frame->nb_samples, const_cast<const uint8_t**>(frame->extended_data),
                            frame->nb_samples);
            }
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        AVCodecContext* context = packet->stream_index == videoIndex   ? video
                                  : packet->stream_index == audioIndex ? audio
                                                                       : nullptr;
        if (context) {
            if (avcodec_send_packet(context, packet) < 0) ++out.decodeErrors;
            takeFrames(context, packet->stream_index);
        }
        av_packet_unref(packet);
    }
    if (video) {
        // A null packet tells the decoder that the input has ended. It then hands over the frames
        // it held back for reordering, which would otherwise be missing from the end.
        avcodec_send_packet(video, nullptr);
        takeFrames(video, videoIndex);
    }
    if (audio) {
        avcodec_send_packet(audio, nullptr);
        takeFrames(audio, audioIndex);
    }
    // These calls accept pointers that are still null, so a file with only video or only audio
    // needs no separate path.
    av_packet_free(&packet);
    av_frame_free(&frame);
    sws_freeContext(toRgb);
    swr_free(&toS16);
    swr_free(&toS32);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    avformat_close_input(&format);
    return true;
}

// Index of the loudest sample frame (first channel).
inline int64_t loudestSample(const DecodedMedia& media) {
    int64_t best = -1;
    // Starting below zero lets complete silence give index 0, while no samples at all give -1.
    // Only a greater level replaces the best, so the first of equals wins: stereo samples 3, 9,
    // -5, 0 have levels 3 and 5 and give 1.
    int bestLevel = -1;
    for (size_t i = 0; i * media.channels < media.samples.size(); ++i) {
        // Widened to int first, because the magnitude of -32768 doesn't fit in 16 bits.
        const int level = std::abs(static_cast<int>(media.samples[i * media.channels]));
        if (level > bestLevel) {
            bestLevel = level;
            best = static_cast<int64_t>(i);
        }
    }
    return best;
}

}  // namespace capture_test
