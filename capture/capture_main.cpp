// quillmoth_capture: renders the production in ./res to a video file (or a
// PNG per frame), frame-exact and with its music, on any machine: frame n
// shows the time n / fps, whatever the rendering costs.
#include "capture/audio_span.h"
#include "capture/capture_options.h"
#include "capture/capture_run.h"
#include "capture/media_writer.h"
#include "capture/output_kind.h"
#include "capture/readback.h"
#include "capture/segment_join.h"
#include "cli/reading.h"
#include "demo/demo.h"
#include "demo/production.h"
#include "demo/scene_table.h"
#include "io/process.h"
#include "music/music_decoder.h"
#include "music/tempo.h"
#include "platform/offscreen_context.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

namespace {

const char* const kProgram = "quillmoth_capture";
// Enough for the composite's trails and flow to settle (they fall below one
// 8-bit step within about 2.5 s at their longest), so a segment that starts
// later matches a run from frame 0.
const double kPrerollSeconds = 3.0;

std::atomic<bool> interrupted{false};

void onSignal(int) { interrupted.store(true); }

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string sizeText(const std::string& path) {
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(path, ec);
    if (ec) return "";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

// Progress on standard error: a redrawn bar on a terminal, otherwise a line
// at every 5 %.
class Progress {
public:
    Progress(int64_t total) : total_(total), terminal_(isTerminal(stderr)), start_(std::chrono::steady_clock::now()) {}

    void update(int64_t done) {
        const double elapsed = secondsSince(start_);
        if (terminal_) {
            if (done < total_ && elapsed - lastDraw_ < 0.25) return;
            lastDraw_ = elapsed;
            std::fprintf(stderr, "\r%s\x1b[K", capture::progressLine(done, total_, elapsed, true).c_str());
            if (done == total_) std::fputc('\n', stderr);
            return;
        }
        const int64_t step = total_ * 100 / 5 > 0 ? (done * 20) / total_ : 0;
        if (step > lastStep_) {
            lastStep_ = step;
            std::fprintf(stderr, "%s\n", capture::progressLine(done, total_, elapsed, false).c_str());
        }
    }
    double elapsed() const { return secondsSince(start_); }

private:
    int64_t total_;
    bool terminal_;
    std::chrono::steady_clock::time_point start_;
    double lastDraw_ = -1.0;
    int64_t lastStep_ = 0;
};

int join(const capture::CaptureOptions& options, const Production& production) {
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    const std::string music = options.noAudio ? "" : production.musicPath();
    if (!capture::joinSegments(options.out, options.segments, music, error)) {
        std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
        return 1;
    }
    std::fprintf(stderr, "Joined %zu segments into %s (%s) in %.1f s\n", options.segments.size(), options.out.c_str(),
                 sizeText(options.out).c_str(), secondsSince(start));
    return 0;
}

int capture_(const capture::CaptureOptions& options, const ProductionReading& reading) {
    const Production& production = reading.production;
    std::string error;
    const capture::OutputKind kind = capture::outputKindFor(options.out, error);
    if (kind == capture::OutputKind::Unsupported) {
        std::fprintf(stderr, "%s\n", cli::refusalLine(kProgram, error).c_str());
        return cli::kRefusedStatus;
    }

    const std::string musicPath = production.musicPath();
    DecodedMusic music;
    if (!decodeMusicFile(musicPath, music, error)) {
        std::fprintf(stderr, "%s: %s: %s\n", kProgram, musicPath.c_str(), error.c_str());
        return 1;
    }
    const int64_t endFrame =
        options.endFrame >= 0 ? options.endFrame : capture::framesForDuration(music.seconds(), options.fps);
    if (options.firstFrame >= endFrame) {
        const std::string why = "--frames: nothing to capture, the music ends at frame " + std::to_string(endFrame);
        std::fprintf(stderr, "%s\n", cli::refusalLine(kProgram, why).c_str());
        return cli::kRefusedStatus;
    }

    capture::AudioSpan audio;
    const bool withAudio = !options.noAudio && kind != capture::OutputKind::PngSequence;
    if (withAudio) {
        audio = capture::audioSpanFrom(
            music, capture::sampleRangeForFrames(options.firstFrame, endFrame, options.fps, music.info.sampleRate));
    }
    // Parties ask for stereo sound: a mono song plays on both sides.
    if (options.party) audio = capture::stereoFrom(std::move(audio));
    music = DecodedMusic{};  // the span is all that's needed from here

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    OffscreenContext context;
    if (!openOffscreenContext(context)) return 1;
    if (!capture::readbackSupported()) {
        std::fprintf(stderr, "%s: the GL context lacks fences or buffer mapping\n", kProgram);
        closeOffscreenContext(context);
        return 1;
    }

    int status = 0;
    {
        // The demo's GL objects go before the context does.
        Demo demo;
        DemoBuildOptions buildOptions = demoBuildOptions(reading);
        // A scene that does not build is refused at the author's line, not
        // captured as black frames.
        buildOptions.reportMode = CompileReportMode::EveryForm;
        buildOptions.refuseUnbuilt = true;
        if (!demo.build(options.width, options.height, buildOptions)) status = 1;
        capture::CaptureJob job;
        job.out = options.out;
        job.settings.width = options.width;
        job.settings.height = options.height;
        job.settings.fps = options.fps;
        job.settings.crf = options.crf;
        job.settings.mainProfileLevel41 = options.party;
        job.settings.kind = kind;
        job.audio = withAudio ? &audio : nullptr;
        job.plan.firstFrame = options.firstFrame;
        job.plan.prerollStart =
            options.firstFrame - capture::prerollFrames(options.firstFrame, options.fps, kPrerollSeconds);
        job.plan.endFrame = endFrame;
        job.plan.fps = options.fps;
        job.plan.rowsPerSecond = production.tempo.rowsPerSecond();
        job.plan.width = options.width;
        job.plan.height = options.height;
        // Scenes with memory on screen at the first frame remember back to
        // where their stretch on screen began: render from there, so that a
        // segment's frames are a whole capture's.
        if (status == 0) {
            const capture::RenderPlan& plan = job.plan;
            const auto memoryScenesAtFrame = [&](int64_t frame) {
                return demo.memoryScenesAt(capture::frameRow(frame, plan.fps, plan.rowsPerSecond));
            };
            const int64_t memoryStart = memoryStretchStart(plan.firstFrame, memoryScenesAtFrame);
            if (memoryStart < plan.prerollStart) {
                const std::string& scene =
                    production.scenes[static_cast<size_t>(memoryScenesAtFrame(plan.firstFrame).front())].name;
                std::fprintf(
                    stderr, "%s: %s remembers back to frame %lld: rendering the %lld frames before %lld first\n",
                    kProgram, scene.c_str(), static_cast<long long>(memoryStart),
                    static_cast<long long>(plan.firstFrame - memoryStart), static_cast<long long>(plan.firstFrame));
                job.plan.prerollStart = memoryStart;
            }
        }

        const int64_t total = endFrame - options.firstFrame;
        Progress progress(total);
        if (status != 0) {
            // build() has said why, above.
            std::fprintf(stderr, "%s: the production could not be set up; %s was not written\n", kProgram,
                         options.out.c_str());
        } else if (capture::captureToFile(
                       demo, job, [&progress](int64_t done) { progress.update(done); }, &interrupted, error)) {
            const double seconds = progress.elapsed();
            const std::string size = kind == capture::OutputKind::PngSequence ? "" : " (" + sizeText(options.out) + ")";
            std::fprintf(stderr,
                         "Captured %lld frames (%lld to %lld) at %dx%d, %d fps in %.1f s (%.2f frames per second) to "
                         "%s%s\n",
                         static_cast<long long>(total), static_cast<long long>(options.firstFrame),
                         static_cast<long long>(endFrame - 1), options.width, options.height, options.fps, seconds,
                         seconds > 0.0 ? static_cast<double>(total) / seconds : 0.0, options.out.c_str(), size.c_str());
        } else if (interrupted.load()) {
            std::fprintf(stderr, "\n%s: interrupted; %s was not written\n", kProgram, options.out.c_str());
            status = 130;
        } else {
            std::fprintf(stderr, "\n%s: %s; %s was not written\n", kProgram, error.c_str(), options.out.c_str());
            status = 1;
        }
    }
    closeOffscreenContext(context);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    capture::quietLibav();  // the encoders' statistics would break the progress line
    capture::CaptureOptions options;
    std::string error;
    capture::parseCaptureOptions(argc, argv, options, error);
    int status = 0;
    if (cli::answered(kProgram, options, status)) return status;
    // Before anything is rendered or written.
    const ProductionReading reading = loadProduction();
    if (!reading.ok) return 1;
    return options.join ? join(options, reading.production) : capture_(options, reading);
}
