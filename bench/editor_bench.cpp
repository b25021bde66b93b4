// Costs of the track editor's document on a production-sized text: loading
// it, writing it back, and one key's edit with its undo.
#include "demo/production.h"
#include "studio/track_document.h"
#include "sync/track_text.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr int kTracks = 100;
constexpr int kKeysPerTrack = 250;  // 25,000 keys in all

// Laid out as an author writes: a heading comment per track, aligned columns,
// a comment on every tenth key, blank lines between tracks.
std::string syntheticProduction() {
    std::string text = "# synthetic production: 100 tracks, 25,000 keys\n\n";
    for (int t = 0; t < kTracks; ++t) {
        text += "# scene " + std::to_string(t) + "\ntrack Scene" + std::to_string(t) + ":rParam\n";
        for (int k = 0; k < kKeysPerTrack; ++k) {
            const std::string row = std::to_string(k * 8);
            text += row + std::string(6 - row.size(), ' ') + std::to_string((k * 37 + t) % 100) + ".25 " +
                    (k % 4 == 0 ? "step  " : "linear");
            text += k % 10 == 0 ? "   # beat " + std::to_string(k) + "\n" : "\n";
        }
        text += "\n";
    }
    return text;
}

const std::string& production() {
    static const std::string text = syntheticProduction();
    return text;
}

std::string shippedTracks() {
    std::ifstream in(std::string(QUILLMOTH_SOURCE_DIR) + "/" + trackTextFile(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void loadOrFail(benchmark::State& state, TrackDocument& doc, const std::string& text) {
    std::string error;
    if (!doc.load(text, "bench.tracks", error)) {
        state.SkipWithError(error.c_str());
    }
}

void BM_LoadProduction(benchmark::State& state) {
    for (auto _ : state) {
        TrackDocument doc;
        loadOrFail(state, doc, production());
        benchmark::DoNotOptimize(doc.tracks().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * production().size()));
}
BENCHMARK(BM_LoadProduction)->Unit(benchmark::kMillisecond);

// The parser alone, for what load adds to it.
void BM_ParseProduction(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<NamedTrack> tracks;
        std::string error;
        benchmark::DoNotOptimize(parseTrackSet(production(), "bench.tracks", tracks, error));
    }
}
BENCHMARK(BM_ParseProduction)->Unit(benchmark::kMillisecond);

void BM_TextProduction(benchmark::State& state) {
    TrackDocument doc;
    loadOrFail(state, doc, production());
    for (auto _ : state) {
        benchmark::DoNotOptimize(doc.text());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * production().size()));
}
BENCHMARK(BM_TextProduction)->Unit(benchmark::kMillisecond);

// One key in the middle of the middle track: its value set, then undone.
void BM_SetValueAndUndo(benchmark::State& state) {
    TrackDocument doc;
    loadOrFail(state, doc, production());
    const std::string name = "Scene50:rParam";
    const SyncKey key = doc.keysOf(name)[kKeysPerTrack / 2];
    for (auto _ : state) {
        doc.edit(name, {{key.row, SyncKey{key.row, key.value + 1.0f, key.interpolation}}});
        doc.undo();
    }
}
BENCHMARK(BM_SetValueAndUndo)->Unit(benchmark::kMicrosecond);

// The edit alone; the history stays at its cap after the first thousand.
void BM_SetValue(benchmark::State& state) {
    TrackDocument doc;
    loadOrFail(state, doc, production());
    const std::string name = "Scene50:rParam";
    const SyncKey key = doc.keysOf(name)[kKeysPerTrack / 2];
    float value = key.value;
    for (auto _ : state) {
        value += 1.0f;
        doc.edit(name, {{key.row, SyncKey{key.row, value, key.interpolation}}});
    }
}
BENCHMARK(BM_SetValue)->Unit(benchmark::kMicrosecond);

// A key moved past its neighbour (its line moves), then undone.
void BM_MoveAndUndo(benchmark::State& state) {
    TrackDocument doc;
    loadOrFail(state, doc, production());
    const std::string name = "Scene50:rParam";
    const SyncKey key = doc.keysOf(name)[kKeysPerTrack / 2];
    for (auto _ : state) {
        doc.edit(name, {{key.row, SyncKey{key.row + 12, key.value, key.interpolation}}});
        doc.undo();
    }
}
BENCHMARK(BM_MoveAndUndo)->Unit(benchmark::kMicrosecond);

void BM_LoadShipped(benchmark::State& state) {
    const std::string text = shippedTracks();
    for (auto _ : state) {
        TrackDocument doc;
        loadOrFail(state, doc, text);
        benchmark::DoNotOptimize(doc.tracks().data());
    }
}
BENCHMARK(BM_LoadShipped)->Unit(benchmark::kMicrosecond);

void BM_TextShipped(benchmark::State& state) {
    TrackDocument doc;
    loadOrFail(state, doc, shippedTracks());
    for (auto _ : state) {
        benchmark::DoNotOptimize(doc.text());
    }
}
BENCHMARK(BM_TextShipped)->Unit(benchmark::kMicrosecond);

}  // namespace
