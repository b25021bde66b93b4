/*
 * Joins separately rendered video segments by copying their compressed packets into one file,
 * encoding only the music. joinSegments() reads each segment twice: scanSegment() first finds its
 * frame range and codec parameters, which must match and follow on from the segment before, and
 * only then is the output opened and the packets copied. Times are turned into whole frame numbers
 * on the way in and into the output stream's time base on the way out. Music is encoded alongside,
 * up to the last frame written. inspectSegment() offers the first scan on its own.
 */
#include "capture/segment_join.h"

#include "capture/audio_span.h"
#include "capture/media_file.h"
#include "capture/output_kind.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace capture {
namespace {

// An input file that closes itself.
struct Input {
    AVFormatContext* format = nullptr;
    // Covers each early return; a file that failed to open leaves a null pointer, which
    // avformat_close_input accepts.
    ~Input() { avformat_close_input(&format); }
};

AVRational frameUnit(int fps) { return AVRational{1, fps}; }

// Rounds to the nearest frame because a container's time base may not hold frame times exactly: at
// 60 fps in units of 1/1000, frame 1 is stored as 17, which is 1.02 frames and comes back as 1.
// PASS_MINMAX lets the extreme int64 values through unscaled.
int64_t toFrames(int64_t time, AVRational timeBase, int fps) {
    return av_rescale_q_rnd(time, timeBase, frameUnit(fps),
                            static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

// Opens a segment and checks it holds one video stream at a whole frame rate.
bool openSegment(const std::string& path, Input& input, int& fps, std::string& error) {
    int result = avformat_open_input(&input.format, path.c_str(), nullptr, nullptr);
    if (result < 0) {
        error = "cannot read segment " + path + ": " + avErrorText(result);
        return false;
    }
    result = avformat_find_stream_info(input.format, nullptr);
    if (result < 0) {
        error = "cannot read segment " + path + ": " + avErrorText(result);
        return false;
    }
    // The count is tested first, so streams[0] is known to exist here and in the code that
    // follows.
    if (input.format->nb_streams != 1 || input.format->streams[0]->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) {
        error = "segment " + path +
                " must hold exactly one video stream and nothing else (render segments with "
                "--no-audio)";
        return false;
    }
    const AVStream* stream = input.format->streams[0];
    AVRational rate = stream->avg_frame_rate;
    // The average rate can come out fractional when timestamps were rounded, so the stream's base
    // rate gets a second try. 60/1 passes as 60; 30000/1001 leaves a remainder and is refused if
    // both rates are like it.
    if (rate.num <= 0 || rate.den <= 0 || rate.num % rate.den != 0) rate = stream->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0 || rate.num % rate.den != 0) {
        error = "segment " + path + " has no whole frame rate";
        return false;
    }
    fps = rate.num / rate.den;
    return true;
}

// The output has one video stream with one set of headers, taken from the first segment, so
// packets made with other headers might not decode. `difference` names the first mismatch and is
// left untouched when all match.
bool sameParameters(const AVCodecParameters* a, const AVCodecParameters* b, std::string& difference) {
    if (a->codec_id != b->codec_id)
        difference = "codec";
    else if (a->width != b->width || a->height != b->height)
        difference = "size";
    else if (a->format != b->format)
        difference = "pixel format";
    else if (a->extradata_size != b->extradata_size ||
             (a->extradata_size > 0 && std::memcmp(a->extradata, b->extradata, a->extradata_size) != 0))
        difference = "codec headers (other encoder settings or version)";
    else
        return true;
    return false;
}

// Reads the segment's frame range and, when asked, its codec parameters.
bool scanSegment(const std::string& path, SegmentInfo& info, AVCodecParameters* parameters, std::string& error) {
    Input input;
    int fps = 0;
    if (!openSegment(path, input, fps, error)) return false;
    // A deep copy, since `input` closes its streams when this function returns.
    if (parameters) avcodec_parameters_copy(parameters, input.format->streams[0]->codecpar);
    const AVRational timeBase = input.format->streams[0]->time_base;
    AVPacket* packet = av_packet_alloc();
    int64_t first = INT64_MAX, last = INT64_MIN, count = 0;
    int result;
    while ((result = av_read_frame(input.format, packet)) >= 0) {
        const int64_t pts = packet->pts;
        av_packet_unref(packet);
        if (pts == AV_NOPTS_VALUE) {
            av_packet_free(&packet);
            error = "segment " + path + " has a frame without a timestamp";
            return false;
        }
        const int64_t frame = toFrames(pts, timeBase, fps);
        // Packets arrive in decoding order, which can differ from display order, so the range
        // comes from the smallest and largest frame, not from the first and last packet.
        first = std::min(first, frame);
        last = std::max(last, frame);
        ++count;
    }
    av_packet_free(&packet);
    // The loop ends on any negative result; only end of file means that the whole segment was
    // read.
    if (result != AVERROR_EOF) {
        error = "cannot read segment " + path + ": " + avErrorText(result);
        return false;
    }
    // Must come before the range check: without packets, first and last still hold their extreme
    // start values and the subtraction would overflow.
    if (count == 0) {
        error = "segment " + path + " has no frames";
        return false;
    }
    // Frames 100 to 159 need 60 packets; one lost leaves 59, one repeated makes 61.
    if (last - first + 1 != count) {
        error = "segment " + path + " has " + std::to_string(count) + " frames for frames " + std::to_string(first) +
                " to " + std::to_string(last) + ": some are missing or repeated";
        return false;
    }
    info.path = path;
    info.firstFrame = first;
    info.endFrame = last + 1;
    info.fps = fps;
    return true;
}

}  // namespace

bool inspectSegment(const std::string& path, SegmentInfo& info, std::string& error) {
    return scanSegment(path, info, nullptr, error);
}

// Until the output stream has its copy of the parameters, each early return must call
// freeParameters() itself. Later returns leave the cleanup to destructors.
bool joinSegments(const std::string& outPath, const std::vector<std::string>& segmentPaths,
                  const std::string& musicPath, std::string& error) {
    std::string why;
    const OutputKind kind = outputKindFor(outPath, why);
    if (kind != OutputKind::Mp4 && kind != OutputKind::Mkv) {
        error = kind == OutputKind::Unsupported ? why : "join output " + outPath + " must be .mp4 or .mkv";
        return false;
    }
    if (segmentPaths.empty()) {
        error = "join needs at least one segment";
        return false;
    }
    // Everything is checked before anything is written.
    std::vector<SegmentInfo> infos(segmentPaths.size());
    std::vector<AVCodecParameters*> parameters;
    const auto freeParameters = [&parameters] {
        for (AVCodecParameters*& p : parameters) avcodec_parameters_free(&p);
    };
    for (size_t i = 0; i < segmentPaths.size(); ++i) {
        const std::string& path = segmentPaths[i];
        std::error_code code;
        // Compares the files themselves, not the spelling, so "./a.mp4" and "a.mp4" match. An
        // output that doesn't exist yet gives false with `code` set, which is fine here.
        if (std::filesystem::equivalent(path, outPath, code)) {
            error = "join output " + outPath + " is also one of its segments";
            freeParameters();
            return false;
        }
        if (outputKindFor(path, why) != kind) {
            error = "segment " + path + " is not a ." + outputKindName(kind) + " file like " + outPath;
            freeParameters();
            return false;
        }
        parameters.push_back(avcodec_parameters_alloc());
        if (!scanSegment(path, infos[i], parameters.back(), error)) {
            freeParameters();
            return false;
        }
        if (i == 0) continue;
        const SegmentInfo& before = infos[i - 1];
        const SegmentInfo& now = infos[i];
        std::string difference;
        // Parameters are compared with the first segment, the rate with the one before; as each
        // earlier pair matched, that is the first segment's rate too.
        if (now.fps != before.fps)
            difference = "frame rate";
        else
            sameParameters(parameters[0], parameters[i], difference);
        if (!difference.empty()) {
            error = "segments " + segmentPaths[0] + " and " + path + " differ in " + difference;
            freeParameters();
            return false;
        }
        // endFrame is one past the last: after a segment with endFrame 600 the next must start at
        // 600. Starting at 610 is a gap, at 590 an overlap, and the message gives 599 as the last
        // frame.
        if (now.firstFrame != before.endFrame) {
            const bool gap = now.firstFrame > before.endFrame;
            error = std::string(gap ? "gap" : "overlap") + " between segments: " + before.path + " ends with frame " +
                    std::to_string(before.endFrame - 1) + " but " + now.path + " starts at frame " +
                    std::to_string(now.firstFrame);
            freeParameters();
            return false;
        }
    }
    const int fps = infos[0].fps;
    const int64_t firstFrame = infos.front().firstFrame;
    const int64_t endFrame = infos.back().endFrame;

    AudioSpan music;
    if (!musicPath.empty() && !loadAudioSpan(musicPath, firstFrame, endFrame, fps, music, error)) {
        freeParameters();
        return false;
    }
    // Music that yields no samples for this range counts as no music, and no audio track is made.
    const bool hasAudio = music.frameCount() > 0;

    OutputFile file;
    if (!file.open(outPath, kind, error)) {
        freeParameters();
        return false;
    }
    AVStream* video = avformat_new_stream(file.format(), nullptr);
    if (!video) {
        error = "cannot add a video stream";
        freeParameters();
        return false;
    }
    avcodec_parameters_copy(video->codecpar, parameters[0]);
    freeParameters();
    // The copied tag belongs to the segment's container; 0 lets the muxer choose its own.
    video->codecpar->codec_tag = 0;
    // Only a request: libavformat may choose another time base when the header is written, so
    // packets are rescaled to video->time_base as it stands afterwards.
    video->time_base = frameUnit(fps);
    video->avg_frame_rate = video->r_frame_rate = AVRational{fps, 1};
    AudioTrack audio;
    // The audio stream has to be added before the header, which describes all the streams.
    if (hasAudio && !audio.open(file, music, kind, error)) return false;
    if (!file.writeHeader(hasAudio ? movieTimescaleFor(fps, music.sampleRate()) : 0, error)) return false;

    AVPacket* packet = av_packet_alloc();
    int64_t shownUntil = firstFrame;  // frames [firstFrame, shownUntil) have been written
    bool ok = packet != nullptr;
    for (size_t i = 0; ok && i < segmentPaths.size(); ++i) {
        Input input;
        int segmentFps = 0;
        ok = openSegment(segmentPaths[i], input, segmentFps, error);
        const AVRational timeBase = ok ? input.format->streams[0]->time_base : AVRational{1, 1};
        int result = 0;
        while (ok && (result = av_read_frame(input.format, packet)) >= 0) {
            // Timestamps are absolute frame indices already: kept as they are,
            // only expressed in frames.
            const int64_t pts = toFrames(packet->pts, timeBase, fps);
            // Reordered frames have a decoding time other than their display time, so each is
            // converted separately; a packet without one takes its display time.
            const int64_t dts = packet->dts == AV_NOPTS_VALUE ? pts : toFrames(packet->dts, timeBase, fps);
            packet->pts = pts;
            packet->dts = dts;
            packet->duration = 1;
            // The byte position in the segment means nothing in the output.
            packet->pos = -1;
            packet->stream_index = video->index;
            // With an output time base of 1/15360 at 60 fps, frame 90 becomes 90 * 256 = 23040 and
            // the duration 256.
            av_packet_rescale_ts(packet, frameUnit(fps), video->time_base);
            ok = file.write(packet, error);
            av_packet_unref(packet);
            // Uses the local `pts`, still in frames, as the packet's own was rescaled and then
            // cleared. The maximum keeps the mark from going back on reordered packets: frames 0,
            // 4, 2 give 1, 5, 5.
            shownUntil = std::max(shownUntil, pts + 1);
            if (ok && hasAudio) ok = audio.encodeUntil(sampleAtFrame(shownUntil, fps, music.sampleRate()), error);
        }
        if (ok && result != AVERROR_EOF) {
            error = "cannot read segment " + segmentPaths[i] + ": " + avErrorText(result);
            ok = false;
        }
    }
    av_packet_free(&packet);
    // Finishes the audio before audio.edit() is read and the file is closed off.
    if (ok && hasAudio) ok = audio.finish(error);
    if (!ok) return false;  // the OutputFile removes its temporary file
    OutputFile::AudioEdit edit;
    if (hasAudio) edit = audio.edit();
    return file.finish(hasAudio ? &edit : nullptr, error);
}

}  // namespace capture
