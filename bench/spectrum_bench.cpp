// The scenes' tSpectrum texture for one frame: one analyse call on four
// minutes of 44.1 kHz stereo noise, at positions spread over the song (so
// each call reads samples not in the cache, as a frame after a seek would).
#include "music/spectrum.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int64_t kFrames = int64_t{240} * kRate;

const std::vector<float>& fourMinutesOfNoise() {
    static const std::vector<float> samples = [] {
        std::vector<float> noise(2 * kFrames);
        std::mt19937 random(1);
        std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
        for (float& x : noise) x = uniform(random);
        return noise;
    }();
    return samples;
}

void BM_SpectrumAnalyse(benchmark::State& state) {
    const std::vector<float>& music = fourMinutesOfNoise();
    std::vector<int64_t> positions(4096);
    std::mt19937_64 random(2);
    std::uniform_int_distribution<int64_t> frame(0, kFrames - 1);
    for (int64_t& at : positions) at = frame(random);
    SpectrumAnalyser analyser;
    uint8_t out[kSpectrumBytes];
    size_t next = 0;
    for (auto _ : state) {
        analyser.analyse(music.data(), kFrames, 2, positions[next], out);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
        next = (next + 1) % positions.size();
    }
}

// Frame after frame at 60 per second: the samples just read are read again.
void BM_SpectrumAnalyseSuccessiveFrames(benchmark::State& state) {
    const std::vector<float>& music = fourMinutesOfNoise();
    SpectrumAnalyser analyser;
    uint8_t out[kSpectrumBytes];
    int64_t at = kRate;
    for (auto _ : state) {
        analyser.analyse(music.data(), kFrames, 2, at, out);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
        at += kRate / 60;
        if (at >= kFrames) at = kRate;
    }
}

BENCHMARK(BM_SpectrumAnalyse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpectrumAnalyseSuccessiveFrames)->Unit(benchmark::kMicrosecond);

}  // namespace
