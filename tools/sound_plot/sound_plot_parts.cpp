#include "tools/sound_plot_parts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>

namespace soundplot {
namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

const std::map<char, std::array<uint8_t, 7>>& glyphs() {
    static const std::map<char, std::array<uint8_t, 7>> table = {
        {' ', {0, 0, 0, 0, 0, 0, 0}},
        {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
        {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
        {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
        {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
        {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
        {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
        {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
        {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
        {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
        {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
        {'A', {0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11}},
        {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
        {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
        {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
        {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
        {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
        {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
        {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
        {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
        {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
        {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
        {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
        {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
        {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
        {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
        {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
        {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
        {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
        {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
        {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
        {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
        {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
        {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
        {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
        {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}},
        {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
        {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
        {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
        {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
        {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}},
        {'_', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F}},
        {'/', {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00}},
        {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}},
        {'=', {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00}},
        {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}},
        {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}},
        {'[', {0x0E, 0x08, 0x08, 0x08, 0x08, 0x08, 0x0E}},
        {']', {0x0E, 0x02, 0x02, 0x02, 0x02, 0x02, 0x0E}},
        {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}},
    };
    return table;
}

}  // namespace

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
    return static_cast<int64_t>(std::floor(row * tempo.secondsPerRow() * sampleRate));
}

double rowsInSeconds(double seconds, const Tempo& tempo) { return seconds / tempo.secondsPerRow(); }

int rulerStepRows(const Tempo& tempo, double rowsShown, int width, double minPixels) {
    int step = tempo.rowsPerBar();
    // Bounded: a step past every row shown leaves room for any label.
    while ((step / rowsShown) * width < minPixels && step < rowsShown) step *= 2;
    return step;
}

int gridStepRows(const Tempo& tempo) { return 8 * tempo.rowsPerBar(); }

void fft(std::vector<std::complex<float>>& data) {
    const size_t n = data.size();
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
    static const float stops[][3] = {{0, 0, 0}, {20, 10, 80}, {130, 20, 140}, {230, 90, 40}, {255, 200, 60}, {255, 255, 210}};
    const float position = x * 5.0f;
    const int index = std::min(4, static_cast<int>(position));
    const float t = position - static_cast<float>(index);
    auto mixChannel = [&](int c) {
        return static_cast<uint8_t>(std::lround(stops[index][c] + (stops[index + 1][c] - stops[index][c]) * t));
    };
    return {mixChannel(0), mixChannel(1), mixChannel(2)};
}

void drawText(png::RgbImage& image, int x, int y, const std::string& text, Rgb colour) {
    const auto& table = glyphs();
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
        const auto found = table.find(c);
        const auto& rows = found != table.end() ? found->second : table.at('?');
        const int left = x + static_cast<int>(i) * kGlyphAdvance;
        for (int row = 0; row < kGlyphHeight; ++row)
            for (int column = 0; column < kGlyphWidth; ++column)
                if (rows[static_cast<size_t>(row)] & (0x10 >> column)) image.set(left + column, y + row, colour.r, colour.g, colour.b);
    }
}

}  // namespace soundplot
