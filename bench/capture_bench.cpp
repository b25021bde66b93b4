// What capturing costs on top of rendering: the same frames of the production
// in ./res rendered alone (no readback, no encoding) and captured to a file,
// alternated in one run so that both see the same machine. Run from a
// production's root:
//   quillmoth_capture_bench [--size 1280x720] [--first 1590] [--frames 120] [--rounds 3] [--out /tmp/x.mp4]
#include "capture/capture_run.h"
#include "capture/media_writer.h"
#include "capture/output_kind.h"
#include "capture/readback.h"
#include "cli/parser.h"
#include "cli/values.h"
#include "demo/demo.h"
#include "demo/scene_table.h"
#include "gpu/render_target.h"
#include "music/tempo.h"
#include "platform/offscreen_context.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Wall time of one call, taken on a monotonic clock so that a change of the system time can't
// distort it. The time is given whether or not the work succeeded.
double secondsOf(const std::function<bool()>& work, bool& ok) {
    const auto start = std::chrono::steady_clock::now();
    ok = work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Sorts its own copy, so the caller's values keep their round order. An even count gives the mean
// of the middle two: 1, 2, 4, 9 gives 3.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

}  // namespace

int main(int argc, char** argv) {
    // Line buffering lets each round's result appear as it ends, even when the output goes to a
    // pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    capture::quietLibav();
    int width = 1280, height = 720, fps = 60, rounds = 3;
    long long first = 1590, frames = 120;  // row 512 at 60 fps: the main section's first scene
    std::string out = "/tmp/quillmoth_capture_bench.mp4";
    CLI::App app("Frames a second of the capture's stages, rendered offscreen, over rounds of a span of frames.\n",
                 "quillmoth_capture_bench");
    cli::setUp(app);
    cli::addSize(app, "the frames' size (1280x720)", width, height);
    // Makes the reader for a whole-number option: it writes to the caller's variable only when the
    // text is a number within limits. The cast serves both the long long options and the int one,
    // and the upper limit of 1,000,000,000 fits a 32-bit int. The variables are held by reference,
    // so they must still exist when the command line is read.
    const auto whole = [](long long low, auto& into) {
        return [low, &into](const std::string& text) {
            long long value = 0;
            if (!cli::readWholeNumber(text, low, 1000000000LL, value)) return false;
            into = static_cast<std::remove_reference_t<decltype(into)>>(value);
            return true;
        };
    };
    cli::addValue(app, "--first", "FRAME", "the first frame (1590)", "a whole number from 0", whole(0, first));
    cli::addValue(app, "--frames", "N", "frames a round (120)", "a whole number from 1", whole(1, frames));
    cli::addValue(app, "--rounds", "N", "rounds, the median reported (3)", "a whole number from 1", whole(1, rounds));
    cli::addValue(app, "--out", "FILE", "the video written", "a file name", [&out](const std::string& text) {
        out = text;
        return !text.empty();
    });
    cli::Reading reading;
    cli::read(app, argc, argv, reading);
    int status = 0;
    if (cli::answered("quillmoth_capture_bench", reading, status)) return status;

    OffscreenContext context;
    if (!openOffscreenContext(context) || !capture::readbackSupported()) return 1;
    {
        // The enclosing block ends before closeOffscreenContext, so that the demo and the target
        // are destroyed while the context still exists.
        Demo demo;
        std::printf("building the production's programs...\n");
        if (!demo.build(width, height)) return 1;
        const AttachmentSpec rgba8 = {GL_RGBA8,   GL_RGBA,          GL_UNSIGNED_BYTE, GL_NEAREST,
                                      GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
        // Only the render-only runs draw here; the capture isn't handed this target.
        RenderTarget output(width, height, {rgba8});

        capture::CaptureJob job;
        job.out = out;
        std::string error;
        job.settings.width = width;
        job.settings.height = height;
        job.settings.fps = fps;
        job.settings.crf = 18;
        job.settings.kind = capture::outputKindFor(out, error);
        // The preroll starts at the first frame itself, so the plan adds no frames ahead of the
        // span. With the defaults the span starts at 1590 and endFrame is 1590 + 120 = 1710.
        job.plan.prerollStart = job.plan.firstFrame = first;
        job.plan.endFrame = first + frames;
        job.plan.fps = fps;
        job.plan.rowsPerSecond = kShippedTempo.rowsPerSecond();
        job.plan.width = width;
        job.plan.height = height;

        std::vector<double> renderTimes, captureTimes, ratios;
        for (int round = 0; round < rounds; ++round) {
            bool ok = false;
            const double render = secondsOf(
                [&] {
                    // Uses the same plan as the capture below, so that the two times cover the
                    // same span of frames.
                    return capture::renderFrames(demo, job.plan, output.framebuffer(), nullptr, nullptr, {}, nullptr,
                                                 error);
                },
                ok);
            const double captured =
                secondsOf([&] { return capture::captureToFile(demo, job, {}, nullptr, error); }, ok);
            if (!ok) {
                std::fprintf(stderr, "capture failed: %s\n", error.c_str());
                return 1;
            }
            renderTimes.push_back(render);
            captureTimes.push_back(captured);
            // Pairs two runs made back to back, so a slow drift in the machine's speed largely
            // cancels out. A render of 2.0 s and a capture of 2.5 s give 1.25, or 60 and 48 fps
            // for 120 frames.
            ratios.push_back(captured / render);
            std::printf("round %d: render only %.2f s (%.2f fps), capture %.2f s (%.2f fps), ratio %.3f\n", round + 1,
                        render, frames / render, captured, frames / captured, captured / render);
        }
        // The peak covers the whole process up to here, building the programs included. Linux
        // reports ru_maxrss in kilobytes, hence the division by 1024 for megabytes.
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        // The median ratio is taken over the rounds, so it needn't equal the quotient of the two
        // median times: renders of 2, 4 and 5 s with captures of 3, 4.4 and 10 s have a median
        // ratio of 1.5, while 4.4 / 4 is 1.1. Taking the lowest needs at least one ratio, which
        // holds because --rounds refuses values below 1 and a failed round returns early.
        std::printf(
            "%lld frames at %dx%d to %s, median of %d rounds: render %.2f s, capture %.2f s; "
            "capture / render: median %.3f, lowest %.3f; peak RSS %.0f MB\n",
            frames, width, height, out.c_str(), rounds, median(renderTimes), median(captureTimes), median(ratios),
            *std::min_element(ratios.begin(), ratios.end()), usage.ru_maxrss / 1024.0);
    }
    closeOffscreenContext(context);
    return 0;
}
