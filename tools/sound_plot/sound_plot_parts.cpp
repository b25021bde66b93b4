/*
 * Supplies the calculations behind the plot: track names from file paths, conversions between rows
 * and audio time, ruler and grid steps, spectra and colours. For a spectrogram column,
 * magnitudeSpectrum windows a copy of the samples, runs fft on it in place and scales the result;
 * the caller turns that into decibels for heatColour. Nothing is remembered between calls, so they
 * can come in any order.
 */
#include "tools/sound_plot/sound_plot_parts.h"

#include <algorithm>
#include <cmath>

namespace soundplot {
namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

// Folder, suffix and prefix go before the escapes are decoded, so a decoded character can't be
// mistaken for one of them. With base prefix sync, out/sync_cam-3Ax.track gives cam:x. A dash
// without two hex digits after it stays as it is.
std::string trackNameFromPath(const std::string& path, const std::string& basePrefix) {
    const size_t slash = path.find_last_of('/');
    std::string stem = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string suffix = ".track";
    if (stem.size() >= suffix.size() && stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) == 0)
        stem.resize(stem.size() - suffix.size());
    const std::string prefix = basePrefix + "_";
    if (stem.compare(0, prefix.size(), prefix) == 0) stem.erase(0, prefix.size());
    std::string name;
    for (size_t i = 0; i < stem.size(); ++i) {
        if (stem[i] == '-' && i + 2 < stem.size() && hexDigit(stem[i + 1]) >= 0 && hexDigit(stem[i + 2]) >= 0) {
            name += static_cast<char>(hexDigit(stem[i + 1]) * 16 + hexDigit(stem[i + 2]));
            i += 2;
        } else {
            name += stem[i];
        }
    }
    return name;
}

int64_t sampleFrameAtRow(double row, const Tempo& tempo, int sampleRate) {
    return static_cast<int64_t>(std::floor(tempo.secondsAtRow(row) * sampleRate));
}

double rowsInSeconds(double seconds, const Tempo& tempo) { return tempo.rowAtSeconds(seconds); }

// Doubling from one bar keeps labels on bar lines. With 16 rows per bar, 1600 rows in 1600 pixels
// and minPixels 40, the step goes 16, 32, 64. rowsShown must be above zero.
int rulerStepRows(const Tempo& tempo, double rowsShown, int width, double minPixels) {
    int step = tempo.rowsPerBar();
    // Bounded: a step past every row shown leaves room for any label.
    while ((step / rowsShown) * width < minPixels && step < rowsShown) step *= 2;
    return step;
}

int gridStepRows(const Tempo& tempo) { return 8 * tempo.rowsPerBar(); }

// In-place radix-2 transform without normalisation. The size must be a power of two, because the
// passes below keep doubling the length.
void fft(std::vector<std::complex<float>>& data) {
    const size_t n = data.size();
    // j counts along with i in bit-reversed order: for n = 8, i = 1 pairs with j = 4. Swapping
    // only when i < j keeps a pair from being swapped back.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(data[i], data[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1) {
        const double angle = -2.0 * 3.14159265358979323846 / static_cast<double>(length);
        const std::complex<float> step(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
        for (size_t start = 0; start < n; start += length) {
            std::complex<float> w(1.0f, 0.0f);
            for (size_t k = 0; k < length / 2; ++k) {
                const std::complex<float> even = data[start + k];
                const std::complex<float> odd = data[start + k + length / 2] * w;
                data[start + k] = even + odd;
                data[start + k + length / 2] = even - odd;
                w *= step;
            }
        }
    }
}

// Returns bins 0 to n/2 only, since for real input the rest mirror them. The frame's size must be
// a power of two for fft.
std::vector<float> magnitudeSpectrum(const std::vector<float>& frame) {
    const size_t n = frame.size();
    std::vector<std::complex<float>> data(n);
    for (size_t i = 0; i < n; ++i) {
        const float window = 0.5f - 0.5f * static_cast<float>(std::cos(2.0 * 3.14159265358979323846 * i / n));
        data[i] = frame[i] * window;
    }
    fft(data);
    // A sine of amplitude 1 gives n/4 on its bin under a Hann window.
    std::vector<float> magnitudes(n / 2 + 1);
    const float scale = n > 0 ? 4.0f / static_cast<float>(n) : 0.0f;
    for (size_t i = 0; i < magnitudes.size(); ++i) magnitudes[i] = std::abs(data[i]) * scale;
    return magnitudes;
}

Rgb heatColour(float db) {
    const float x = std::clamp((db + 90.0f) / 90.0f, 0.0f, 1.0f);
    // Piecewise-linear ramp through a few stops.
    static const float stops[][3] = {{0, 0, 0},     {20, 10, 80},   {130, 20, 140},
                                     {230, 90, 40}, {255, 200, 60}, {255, 255, 210}};
    const float position = x * 5.0f;
    // At 0 dB position is 5, and the limit of 4 keeps index + 1 on the last stop. -45 dB gives
    // position 2.5, halfway between the third and fourth stops: 180, 55, 90.
    const int index = std::min(4, static_cast<int>(position));
    const float t = position - static_cast<float>(index);
    auto mixChannel = [&](int c) {
        return static_cast<uint8_t>(std::lround(stops[index][c] + (stops[index + 1][c] - stops[index][c]) * t));
    };
    return {mixChannel(0), mixChannel(1), mixChannel(2)};
}

}  // namespace soundplot
