// Evaluation and lookup costs of the sync tracks.
#include "sync/sync_device.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

SyncTrack makeTrack(int32_t keys) {
    SyncTrack track;
    track.name = "bench";
    for (int32_t i = 0; i < keys; ++i) {
        track.keys.push_back({i * 8, static_cast<float>(i % 17), i % 4});
    }
    return track;
}

void BM_ValueAt(benchmark::State& state) {
    const SyncTrack track = makeTrack(static_cast<int32_t>(state.range(0)));
    const double lastRow = static_cast<double>(state.range(0)) * 8.0;
    // Rows stride through the whole track so the search is not always the same path.
    double row = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(track.valueAt(row));
        row += 7.3;
        if (row > lastRow) {
            row -= lastRow;
        }
    }
}
BENCHMARK(BM_ValueAt)->Arg(10)->Arg(1000)->Arg(100000);

void BM_FindExistingTrack(benchmark::State& state) {
    // No files: every track loads empty, which is what lookup cost needs.
    std::unique_ptr<SyncDevice> device = SyncDevice::create("quillmoth_bench_no_such_dir/sync");
    for (int i = 0; i < 100; ++i) {
        device->findOrLoadTrack(("Scene" + std::to_string(i) + ":rParam").c_str());
    }
    const std::string name = "Scene" + std::to_string(state.range(0)) + ":rParam";
    for (auto _ : state) {
        benchmark::DoNotOptimize(device->findOrLoadTrack(name.c_str()));
    }
}
BENCHMARK(BM_FindExistingTrack)->Arg(0)->Arg(50)->Arg(99);

}  // namespace
