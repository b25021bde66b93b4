// What a scene's buffers cost: one frame of the pass graph at 960x540 with a
// scene alone, the same scene with two buffers that each draw what the scene
// draws, and a trivial scene (the rest of the frame), in one run. Each buffer
// should cost about its own drawing: (with buffers - alone) / 2 close to
// (alone - trivial); buffers that draw nothing of their own give what a
// buffer's pass and float target cost by themselves. Allocations per frame
// are counted too.
//   quillmoth_scene_memory_bench [--benchmark_min_time=...]
#include "demo/demo.h"
#include "demo/scene_table.h"
#include "platform/offscreen_context.h"
#include "support/alloc_counter.h"
#include "support/fixture_res.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

const int kWidth = 960;
const int kHeight = 540;

// A few dozen steps of arithmetic a pixel: enough that drawing, not the
// passes' set-up, is what a frame costs. `input` is added so that a buffer
// reads what it remembers.
std::string busy(const std::string& input) {
    return "#version 410 core\n"
           "uniform float uTime;\n"
           "uniform vec2 uRes;\n" +
           (input.empty() ? std::string() : "uniform sampler2D " + input + ";\n") +
           "layout(location = 0) out vec4 fragColor;\n"
           "void main() {\n"
           "    vec2 p = gl_FragCoord.xy / uRes.y;\n"
           "    float v = 0.0;\n"
           "    for (int i = 0; i < 16; ++i) v += sin(p.x * float(i) + uTime) * cos(p.y * float(i));\n"
           "    fragColor = vec4(v * 0.01) " +
           (input.empty() ? std::string() : "+ 0.5 * texelFetch(" + input + ", ivec2(gl_FragCoord.xy), 0)") + ";\n}\n";
}

// A buffer that only carries what it read on: the cost of a buffer's pass
// and its float target without drawing of its own.
const char* const kFlat =
    "#version 410 core\n"
    "uniform float uTime;\n"
    "uniform vec2 uRes;\n"
    "uniform sampler2D tA;\n"
    "layout(location = 0) out vec4 fragColor;\n"
    "void main() { fragColor = 0.5 * texelFetch(tA, ivec2(gl_FragCoord.xy), 0) + vec4(uTime / uRes.x); }\n";

enum class Variant { Trivial, Alone, TwoBuffers, TwoFlatBuffers };

// A demo over a fixture production whose scene 0 is on the ping side (pong
// shows trivial scene 5), built as the variant asks.
struct Bench {
    TempDir dir;
    std::unique_ptr<WorkingDirectory> inside;
    OffscreenContext context;
    std::unique_ptr<Demo> demo;
    bool ok = false;

    explicit Bench(Variant variant) {
        writeFixtureRes(dir.path(), 120.0);
        writeTrack(dir.path() + "/res/rocket/sync_pingScene.track", {{0, 0.0f, 0}});
        writeTrack(dir.path() + "/res/rocket/sync_pongScene.track", {{0, 5.0f, 0}});
        inside = std::make_unique<WorkingDirectory>(dir.path());
        if (!openOffscreenContext(context)) return;
        DemoBuildOptions options;
        if (variant != Variant::Trivial) writeFile(sceneFragmentFile(0), busy(variant == Variant::Alone ? "" : "tB"));
        if (variant == Variant::TwoBuffers || variant == Variant::TwoFlatBuffers) {
            const bool flat = variant == Variant::TwoFlatBuffers;
            writeFile("res/shader/bench_a.glsl", flat ? kFlat : busy("tA"));
            writeFile("res/shader/bench_b.glsl", flat ? kFlat : busy("tA"));
            options.scenes[0].buffers = {{"A", "bench_a.glsl"}, {"B", "bench_b.glsl"}};
        }
        demo = std::make_unique<Demo>();
        ok = demo->build(kWidth, kHeight, options);
    }
    ~Bench() {
        demo.reset();
        closeOffscreenContext(context);
    }
};

void frames(benchmark::State& state, Variant variant) {
    Bench bench(variant);
    if (!bench.ok) {
        state.SkipWithError("the demo did not build");
        return;
    }
    FrameInput input;
    input.width = kWidth;
    input.height = kHeight;
    input.timeStep = 1.0 / 60.0;
    int64_t frame = 0;
    const auto one = [&] {
        input.seconds = static_cast<double>(frame++) / 60.0;
        bench.demo->render(input);
        glFinish();  // the GPU's work is the frame's cost
    };
    one();  // the driver's first-use work is not the frame's
    const size_t before = allocationCount();
    for (auto _ : state) one();
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocationCount() - before) / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK_CAPTURE(frames, trivial_scene, Variant::Trivial)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(frames, scene_alone, Variant::Alone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(frames, scene_with_two_buffers, Variant::TwoBuffers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(frames, scene_with_two_flat_buffers, Variant::TwoFlatBuffers)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_MAIN();
