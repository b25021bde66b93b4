#include "tools/sound_plot_parts.h"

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

TEST(SoundPlot, TextDrawsGlyphPixelsOnly) {
    png::RgbImage image(20, 9);
    soundplot::drawText(image, 1, 1, "i ", {255, 0, 0});  // lower case drawn as 'I'
    int lit = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) lit += image.pixels[(static_cast<size_t>(y) * image.width + x) * 3] == 255;
    EXPECT_EQ(lit, 3 + 5 + 3);  // 'I': top bar, stem, bottom bar
    EXPECT_EQ(image.pixels[(1 * 20 + 2) * 3], 255);  // top bar starts one column in
    EXPECT_EQ(soundplot::textWidth("abc"), 18);
}

TEST(SoundPlot, HeatColourRunsFromBlackToPale) {
    const soundplot::Rgb quiet = soundplot::heatColour(-200.0f);
    const soundplot::Rgb loud = soundplot::heatColour(10.0f);
    EXPECT_EQ(quiet.r + quiet.g + quiet.b, 0);
    EXPECT_GT(loud.r + loud.g + loud.b, 600);
    EXPECT_GT(soundplot::heatColour(-30.0f).r, soundplot::heatColour(-60.0f).r);
}

}  // namespace
