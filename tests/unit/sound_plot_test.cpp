#include "demo/generated_music.h"
#include "tools/sound_plot/sound_plot_parts.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(SoundPlot, TrackNameComesFromTheFileName) {
    const struct {
        const char* path;
        const char* prefix;
        const char* name;
    } cases[] = {
        {"res/rocket/sync_pingScene.track", "sync", "pingScene"},
        {"res/rocket/sync_RayMarch-3ArGlow.track", "sync", "RayMarch:rGlow"},
        {"sync_a-20b-2Dc.track", "sync", "a b-c"},
        {"/abs/dir/sync_x-e9.track", "sync", "x\xe9"},
        {"other_name.track", "sync", "other_name"},  // no prefix: the whole stem
        {"sync_name", "sync", "name"},               // no suffix
        {"sync_bad-2.track", "sync", "bad-2"},       // cut escape kept as it is
        {"sync_bad-ZZ.track", "sync", "bad-ZZ"},
        {"demo_sync_x.track", "demo", "sync_x"},
    };
    for (const auto& c : cases) EXPECT_EQ(soundplot::trackNameFromPath(c.path, c.prefix), c.name) << c.path;
}

// The shipped tempo and one that shares none of its numbers, with a fractional
// beat, so an axis frozen at the shipped tempo fails.
constexpr Tempo kOtherTempo{127.5, 4, 3};

TEST(SoundPlot, TheTimeAxisCountsRowsAtTheProductionsTempo) {
    const struct {
        Tempo tempo;
        double row;
        int sampleRate;
        int64_t frame;
    } cases[] = {
        {kShippedTempo, 0.0, 44100, 0},
        {kShippedTempo, 512.0, 44100, 1167889},  // 512 * 60 / 145 / 8 s = 26.4827... s
        {kShippedTempo, 1.0, 48000, 2482},
        {kOtherTempo, 512.0, 44100, 2656376},  // 512 * 60 / 127.5 / 4 s = 60.2352... s
        {kOtherTempo, 1.0, 48000, 5647},
        {kOtherTempo, -1.0, 48000, -5648},  // before the music: floored
    };
    for (const auto& c : cases) {
        EXPECT_EQ(soundplot::sampleFrameAtRow(c.row, c.tempo, c.sampleRate), c.frame)
            << c.tempo.beatsPerMinute << " " << c.row;
        EXPECT_NEAR(soundplot::rowsInSeconds(c.tempo.secondsAtRow(c.row), c.tempo), c.row, 1e-9);
    }
    EXPECT_EQ(soundplot::rowsInSeconds(60.0, kOtherTempo), 510.0);  // 127.5 beats of 4 rows
    // 145 / 60 x 8 is 19.333334 rows a second in the clock's single precision.
    EXPECT_EQ(soundplot::rowsInSeconds(60.0, kShippedTempo), 60.0 * static_cast<double>(19.333334f));
}

// Frames whose row the player's clock (rows per second in single precision)
// and an exact double-precision tempo would count differently: a song 21
// minutes in, and one at 1.25 s. The plot must agree with the player.
TEST(SoundPlot, AgreesWithThePlayersClockAboutEachFramesRow) {
    const struct {
        Tempo tempo;
        int64_t frame;  // at 60 frames a second
        double row;     // the clock's whole row at that frame
    } cases[] = {
        {{120.5, 4, 4}, 75839, 10154.0},  // 1263.98 s: 10153.9994 rows in double precision
        {{174.0, 8, 4}, 75, 29.0},        // 1.25 s: 28.999999999999996
    };
    for (const auto& c : cases) {
        const double seconds = static_cast<double>(c.frame) / 60.0;
        const double clockRow = rowAt(rowsPerSecondFor(c.tempo.beatsPerMinute, c.tempo.rowsPerBeat), seconds);
        ASSERT_EQ(std::floor(clockRow), c.row) << c.frame;
        EXPECT_EQ(std::floor(soundplot::rowsInSeconds(seconds, c.tempo)), c.row) << c.frame;
        // The row starts no later than the frame's music.
        EXPECT_LE(soundplot::sampleFrameAtRow(c.row, c.tempo, 48000), static_cast<int64_t>(seconds * 48000)) << c.frame;
    }
}

TEST(SoundPlot, RulerAndGridStepInTheProductionsBars) {
    const struct {
        Tempo tempo;
        double rowsShown;
        int width;
        int rulerStep;
        int gridStep;
    } cases[] = {
        {kShippedTempo, 3000.0, 1600, 128, 256},  // 32 rows a bar: 32 and 64 rows are closer than 44 px
        {kShippedTempo, 256.0, 1600, 32, 256},
        {kOtherTempo, 3000.0, 1600, 96, 96},  // 12 rows a bar, eight bars a grid line
        {kOtherTempo, 96.0, 1600, 12, 96},
        {kOtherTempo, 10.0, 64, 12, 96},  // fewer rows than a bar: one bar
    };
    for (const auto& c : cases) {
        EXPECT_EQ(soundplot::rulerStepRows(c.tempo, c.rowsShown, c.width), c.rulerStep)
            << c.tempo.beatsPerMinute << " " << c.rowsShown;
        EXPECT_EQ(soundplot::gridStepRows(c.tempo), c.gridStep) << c.tempo.beatsPerMinute;
    }
}

TEST(SoundPlot, OnlyTheGeneratedSongAtItsTempoHasTheSynthsSections) {
    const Production shipped;
    Production renamed;  // name and scenes don't change the music
    renamed.name = "Other";
    renamed.scenes.resize(2);
    Production otherMusic;
    otherMusic.musicFile = "res/garden.ogg";
    Production otherTempo;
    otherTempo.tempo.beatsPerMinute = 127.5;
    Production otherRows;
    otherRows.tempo.rowsPerBeat = 4;
    const struct {
        const Production* production;
        bool generated;
    } cases[] = {{&shipped, true}, {&renamed, true}, {&otherMusic, false}, {&otherTempo, false}, {&otherRows, false}};
    for (const auto& c : cases) EXPECT_EQ(playsGeneratedMusic(*c.production), c.generated) << c.production->musicFile;
}

TEST(SoundPlot, SpectrumFindsASineAtItsBinAndLevel) {
    const int n = 1024;
    const int bin = 37;
    std::vector<float> frame(n);
    for (int i = 0; i < n; ++i) frame[static_cast<size_t>(i)] = 0.5f * std::sin(2.0 * M_PI * bin * i / n);
    const std::vector<float> magnitudes = soundplot::magnitudeSpectrum(frame);
    ASSERT_EQ(magnitudes.size(), static_cast<size_t>(n / 2 + 1));
    size_t loudest = 0;
    for (size_t i = 0; i < magnitudes.size(); ++i)
        if (magnitudes[i] > magnitudes[loudest]) loudest = i;
    EXPECT_EQ(loudest, static_cast<size_t>(bin));
    EXPECT_NEAR(magnitudes[bin], 0.5f, 0.01f);
    EXPECT_LT(magnitudes[bin + 5], 0.001f);  // the window's leakage stays close
}

TEST(SoundPlot, FftOfAnImpulseIsFlat) {
    std::vector<std::complex<float>> data(64);
    data[0] = 1.0f;
    soundplot::fft(data);
    for (const auto& value : data) EXPECT_NEAR(std::abs(value), 1.0f, 1e-5f);
}

TEST(SoundPlot, HeatColourRunsFromBlackToPale) {
    const soundplot::Rgb quiet = soundplot::heatColour(-200.0f);
    const soundplot::Rgb loud = soundplot::heatColour(10.0f);
    EXPECT_EQ(quiet.r + quiet.g + quiet.b, 0);
    EXPECT_GT(loud.r + loud.g + loud.b, 600);
    EXPECT_GT(soundplot::heatColour(-30.0f).r, soundplot::heatColour(-60.0f).r);
}

}  // namespace
