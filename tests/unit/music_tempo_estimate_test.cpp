// The tempo of songs made here with a known beat: a kick on every beat, a
// snare on 2 and 4, hats on the eighths (straight or swung) and a bass line,
// at the tempi and rates music comes in; and nothing for silence or noise.
#include "music/tempo_estimate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A fixed-seed generator, so every run hears the same noise.
struct Noise {
    uint32_t state = 0x12345678u;
    float next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }
};

enum class Bass { Quarters, Offbeats };

struct Song {
    double bpm = 120.0;
    int rate = 44100;
    double seconds = 24.0;
    bool swung = false;  // the second eighth of each beat two thirds of the way in
    Bass bass = Bass::Quarters;
    int channels = 2;
    double startSeconds = 0.13;  // where the first beat falls: never on a frame edge
};

// Adds a hit starting at `start` (seconds) to a mono buffer, `make(t)` giving
// its samples for `length` seconds.
template <typename Make>
void addHit(std::vector<float>& mono, int rate, double start, double length, Make make) {
    const int64_t first = static_cast<int64_t>(std::ceil(start * rate));
    const int64_t last =
        std::min<int64_t>(static_cast<int64_t>(mono.size()), first + static_cast<int64_t>(length * rate));
    for (int64_t i = std::max<int64_t>(first, 0); i < last; ++i) mono[i] += make(static_cast<double>(i) / rate - start);
}

std::vector<float> makeSong(const Song& song) {
    const size_t frames = static_cast<size_t>(song.seconds * song.rate);
    std::vector<float> mono(frames, 0.0f);
    Noise noise;
    const double beat = 60.0 / song.bpm;
    const double notes[] = {55.0, 55.0, 65.41, 49.0};  // A, A, C, G: a bar each
    for (int n = 0; song.startSeconds + n * beat < song.seconds; ++n) {
        const double at = song.startSeconds + n * beat;
        // Kick: a falling sine, 150 Hz down to 50.
        addHit(mono, song.rate, at, 0.3, [](double t) {
            const double phase = 2.0 * kPi * (50.0 * t + 100.0 * 0.03 * (1.0 - std::exp(-t / 0.03)));
            return static_cast<float>(0.8 * std::exp(-t / 0.12) * std::sin(phase));
        });
        // Snare on 2 and 4: a tone and noise.
        if (n % 2 == 1) {
            addHit(mono, song.rate, at, 0.25, [&noise](double t) {
                return static_cast<float>(std::exp(-t / 0.06) *
                                          (0.3 * std::sin(2.0 * kPi * 190.0 * t) + 0.35 * noise.next()));
            });
        }
        // Hats on the eighths: noise, differenced to keep its highs.
        for (int half = 0; half < 2; ++half) {
            const double offset = half == 0 ? 0.0 : (song.swung ? beat * 2.0 / 3.0 : beat * 0.5);
            float previous = 0.0f;
            addHit(mono, song.rate, at + offset, 0.06, [&noise, &previous](double t) {
                const float white = noise.next();
                const float high = white - previous;
                previous = white;
                return static_cast<float>(0.12 * std::exp(-t / 0.015)) * high;
            });
        }
        // Bass: a saw a beat long on the beat, or an eighth long on the off-beat.
        const double hz = notes[(n / 4) % 4];
        const double bassAt = song.bass == Bass::Quarters ? at : at + beat * 0.5;
        const double length = song.bass == Bass::Quarters ? beat * 0.9 : beat * 0.45;
        addHit(mono, song.rate, bassAt, length, [hz, length](double t) {
            const double saw = 2.0 * (hz * t - std::floor(hz * t + 0.5));
            const double edge = std::min({1.0, t / 0.005, (length - t) / 0.005});
            return static_cast<float>(0.25 * edge * saw);
        });
    }
    std::vector<float> samples(frames * song.channels);
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < song.channels; ++c) samples[i * song.channels + c] = mono[i];
    return samples;
}

TempoEstimate estimateSong(const Song& song) {
    const std::vector<float> samples = makeSong(song);
    return estimateTempo(samples.data(), samples.size() / song.channels, song.channels, song.rate);
}

TEST(TempoEstimate, FindsTheBeatOfSongsWithinHalfABeatPerMinute) {
    const Song songs[] = {
        {90.0, 44100, 24.0, false, Bass::Quarters},  {100.0, 48000, 24.0, true, Bass::Offbeats},
        {120.0, 48000, 20.0, false, Bass::Offbeats}, {128.0, 44100, 24.0, false, Bass::Quarters},
        {128.0, 48000, 24.0, true, Bass::Offbeats},  {140.0, 44100, 22.0, true, Bass::Quarters},
        {145.0, 48000, 24.0, false, Bass::Quarters}, {160.0, 44100, 20.0, false, Bass::Offbeats},
        {174.0, 48000, 24.0, true, Bass::Quarters},  {97.3, 44100, 26.0, true, Bass::Offbeats},
    };
    for (const Song& song : songs) {
        const TempoEstimate estimate = estimateSong(song);
        std::printf("%6.1f BPM at %d Hz, %s, bass on %s: %.3f (confidence %.2f)\n", song.bpm, song.rate,
                    song.swung ? "swung" : "straight", song.bass == Bass::Quarters ? "beats" : "off-beats",
                    estimate.beatsPerMinute, estimate.confidence);
        EXPECT_TRUE(estimate.found) << song.bpm << " at " << song.rate;
        EXPECT_NEAR(estimate.beatsPerMinute, song.bpm, 0.5) << song.bpm << " at " << song.rate;
    }
}

TEST(TempoEstimate, MonoReadsAsStereoDoes) {
    Song song{128.0, 44100, 20.0, false, Bass::Quarters};
    song.channels = 1;
    const TempoEstimate mono = estimateSong(song);
    EXPECT_TRUE(mono.found);
    EXPECT_NEAR(mono.beatsPerMinute, 128.0, 0.5);
}

TEST(TempoEstimate, SilenceNoiseAndTooLittleFindNothing) {
    const int rate = 44100;
    const std::vector<float> silence(static_cast<size_t>(20 * rate) * 2, 0.0f);
    EXPECT_FALSE(estimateTempo(silence.data(), silence.size() / 2, 2, rate).found);

    std::vector<float> noise(static_cast<size_t>(20 * rate));
    Noise source;
    for (float& sample : noise) sample = 0.3f * source.next();
    const TempoEstimate fromNoise = estimateTempo(noise.data(), noise.size(), 1, rate);
    std::printf("noise: %.3f (confidence %.3f)\n", fromNoise.beatsPerMinute, fromNoise.confidence);
    EXPECT_FALSE(fromNoise.found);

    // A song shorter than the least that tells, and arguments that hold none.
    const Song shortSong{128.0, rate, kMinTempoSeconds * 0.9, false, Bass::Quarters};
    EXPECT_FALSE(estimateSong(shortSong).found);
    const std::vector<float> song = makeSong(Song{128.0, rate, 10.0, false, Bass::Quarters});
    EXPECT_FALSE(estimateTempo(song.data(), song.size() / 2, 0, rate).found);
    EXPECT_FALSE(estimateTempo(song.data(), song.size() / 2, 2, 0).found);
    EXPECT_FALSE(estimateTempo(nullptr, 0, 2, rate).found);
    EXPECT_FALSE(estimateTempo(song.data(), song.size() / 2, 2, rate, TempoRange{150.0, 100.0}).found);
    EXPECT_TRUE(estimateTempo(song.data(), song.size() / 2, 2, rate).found);
}

TEST(TempoEstimate, TheEstimateStaysInTheRangeAsked) {
    // Asked for 40-100, a 128 song is at its half; asked for 150-300, its double.
    const std::vector<float> song = makeSong(Song{128.0, 44100, 20.0, false, Bass::Quarters});
    const TempoEstimate slow = estimateTempo(song.data(), song.size() / 2, 2, 44100, TempoRange{40.0, 100.0});
    const TempoEstimate fast = estimateTempo(song.data(), song.size() / 2, 2, 44100, TempoRange{150.0, 300.0});
    EXPECT_NEAR(slow.beatsPerMinute, 64.0, 0.25);
    EXPECT_NEAR(fast.beatsPerMinute, 256.0, 1.0);
}

}  // namespace
