// Cost of the music clock's per-frame update, and how far its smoothed
// position strays from the mixer's reported position and from wall time over
// a few seconds of playback at 60 updates per second. Runs on SDL's dummy
// audio driver unless SDL_AUDIODRIVER says otherwise.
#include "music/clock_smoothing.h"
#include "music/music_clock.h"
#include "music/wav_file.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// 16-bit stereo 44.1 kHz sine, as a RIFF WAVE file.
std::string writeSineWav(double seconds) {
    const std::string path = "/tmp/quillmoth_music_bench_" + std::to_string(getpid()) + "_" +
                             std::to_string(static_cast<int>(seconds)) + ".wav";
    const int rate = 44100;
    const size_t frames = static_cast<size_t>(seconds * rate);
    std::vector<int16_t> samples(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        samples[2 * i] = samples[2 * i + 1] =
            static_cast<int16_t>(6000.0 * std::sin(6.283185307 * 220.0 * static_cast<double>(i) / rate));
    }
    std::string error;
    return writeWavFile(path, samples, rate, 2, error) ? path : "";
}

// The 60 s file is written once: the benchmark runner calls its function
// several times while it settles the iteration count.
const std::string& longWav() {
    // Never destroyed, so the exit handler can still read it.
    static const std::string* path = [] {
        auto* p = new std::string(writeSineWav(60.0));
        std::atexit([] { std::remove(longWav().c_str()); });
        return p;
    }();
    return *path;
}

bool initAudio() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return SDL_WasInit(SDL_INIT_AUDIO) || SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

void BM_SmoothingStep(benchmark::State& state) {
    double position = 0.0, reported = 1.0;
    for (auto _ : state) {
        position = smoothedPosition(position, reported, 16666667);
        reported += 1e-3;
        benchmark::DoNotOptimize(position);
    }
}
BENCHMARK(BM_SmoothingStep);

// One frame's worth of clock reads while the music plays: currentRow, then
// currentSeconds, then isPlaying. The rate counter is the most frames per
// second the clock alone would allow.
void BM_FrameClockReadsWhilePlaying(benchmark::State& state) {
    if (!initAudio()) {
        state.SkipWithError("no audio");
        return;
    }
    const std::string& path = longWav();
    MusicClock clock;
    const bool opened = clock.open(path.c_str(), 145.0, 8);  // prints the audio line once
    if (!opened) {
        state.SkipWithError("open failed");
        return;
    }
    clock.play();
    double sum = 0.0;
    for (auto _ : state) {
        sum += clock.currentRow();
        sum += clock.currentSeconds();
        benchmark::DoNotOptimize(clock.isPlaying());
    }
    benchmark::DoNotOptimize(sum);
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    clock.close();
}
BENCHMARK(BM_FrameClockReadsWhilePlaying)->Unit(benchmark::kNanosecond);

// One update while stopped: no mixer position query, no clock read.
void BM_CurrentRowWhileStopped(benchmark::State& state) {
    MusicClock clock;
    for (auto _ : state) benchmark::DoNotOptimize(clock.currentRow());
}
BENCHMARK(BM_CurrentRowWhileStopped);

// A run of ~3 s at 60 updates per second, the way the demo reads the clock.
// Counters (milliseconds): smoothed minus the mixer's reported position, and
// smoothed minus wall time since play; positive means the smoothed clock leads.
void BM_SmoothingLagOverPlayback(benchmark::State& state) {
    if (!initAudio()) {
        state.SkipWithError("no audio");
        return;
    }
    const std::string path = writeSineWav(4.0);
    for (auto _ : state) {
        MusicClock clock;
        if (!clock.open(path.c_str(), 145.0, 8)) {
            state.SkipWithError("open failed");
            break;
        }
        const auto frame = std::chrono::nanoseconds(16666667);
        const auto started = std::chrono::steady_clock::now();
        clock.play();
        double sumReported = 0.0, worstReported = 0.0, sumWall = 0.0, worstWall = 0.0;
        double previous = 0.0, worstStepError = 0.0;
        int frames = 0, backwards = 0;
        auto next = started;
        while (clock.isPlaying() && frames < 180) {
            next += frame;
            std::this_thread::sleep_until(next);
            clock.currentRow();
            const double seconds = clock.currentSeconds();
            const double reported = Mix_GetMusicPosition(nullptr);
            const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            const double vsReported = (seconds - reported) * 1000.0;
            const double vsWall = (seconds - wall) * 1000.0;
            sumReported += vsReported;
            sumWall += vsWall;
            if (std::fabs(vsReported) > std::fabs(worstReported)) worstReported = vsReported;
            if (std::fabs(vsWall) > std::fabs(worstWall)) worstWall = vsWall;
            if (frames > 0) {
                if (seconds < previous) ++backwards;
                worstStepError = std::max(worstStepError, std::fabs((seconds - previous) * 1000.0 - 16.667));
            }
            previous = seconds;
            ++frames;
        }
        clock.close();
        state.counters["frames"] = frames;
        state.counters["vs_reported_mean_ms"] = frames ? sumReported / frames : 0.0;
        state.counters["vs_reported_worst_ms"] = worstReported;
        state.counters["vs_wall_mean_ms"] = frames ? sumWall / frames : 0.0;
        state.counters["vs_wall_worst_ms"] = worstWall;
        state.counters["step_worst_error_ms"] = worstStepError;
        state.counters["backward_steps"] = backwards;
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_SmoothingLagOverPlayback)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
