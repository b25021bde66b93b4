// The music's spectrum and wave at one sample frame, as the texture
// tSpectrum that scenes read: 512x2 bytes, in the layout a popular web shader
// site gives its audio input (the web audio analyser's byte frequency and
// time-domain data), so pasted audio shaders react as their authors saw.
// Computed from the decoded samples alone, never from the sound card, with no
// smoothing over time: the same frame gives the same bytes in the player, the
// studio and the capture. Pure arithmetic: no SDL, nothing system-specific.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr int kSpectrumWidth = 512;
inline constexpr int kSpectrumRows = 2;
inline constexpr int kSpectrumWindowFrames = 2048;
inline constexpr size_t kSpectrumBytes = kSpectrumWidth * kSpectrumRows;

// The byte levels of row 0: -100 dB is 0, -30 dB is 255 (the web analyser's
// default minDecibels and maxDecibels).
inline constexpr double kSpectrumMinDecibels = -100.0;
inline constexpr double kSpectrumMaxDecibels = -30.0;

// The Blackman window of the web audio analyser (a0 0.42, a1 0.5, a2 0.08)
// at n of kSpectrumWindowFrames.
double spectrumWindow(int n);

// A bin's byte from its level |X[k]| / N: floor(255 * (dB + 100) / 70),
// clamped to 0..255; 0 for a level of 0. The definition, with log10 (analyse
// compares powers against the same steps instead).
uint8_t spectrumLevelByte(double level);

// A wave sample's byte: clamp(floor(128 * (x + 1)), 0, 255), so -1..1 read
// as 0..1 in a shader; 0 for a sample that is no number.
inline uint8_t spectrumWaveByte(double x) {
    const double v = 128.0 * (x + 1.0);
    if (!(v > 0.0)) return 0;
    if (v >= 255.0) return 255;
    return static_cast<uint8_t>(v);
}

class SpectrumAnalyser {
public:
    SpectrumAnalyser();  // makes its window, twiddles and buffers once
    // The picture for sample frame `at` of the music (interleaved, `channels`
    // 1 or 2): row 0 the spectrum, row 1 the wave, kSpectrumBytes bytes into
    // `out`. Allocates nothing.
    //
    // The mono signal is the mean of the channels; frames outside
    // [0, frames) are silence. Row 0: frames at-2047 .. at, Blackman
    // windowed, a DFT of 2048; texel k is bin k (k * rate / 2048 Hz), its
    // byte as levelByte says. Row 1: frames at-511 .. at, the oldest at the
    // left and `at` itself at the right, as spectrumWaveByte. A call reads
    // nothing of earlier calls: the bytes are the samples' and `at`'s alone.
    void analyse(const float* interleaved, int64_t frames, int channels, int64_t at, uint8_t* out);

    // The byte analyse gives a bin of level |X[k]| / N: spectrumLevelByte's,
    // found by comparing powers with its steps (no log10 per bin), so it may
    // differ by one where a level is within rounding of a step.
    uint8_t levelByte(double level) const {
        const double scaled = 2.0 * kSpectrumWindowFrames * level;
        return static_cast<uint8_t>(powerByte(scaled * scaled));
    }

private:
    void gatherMono(const float* interleaved, int64_t frames, int channels, int64_t at);
    // The byte of a bin whose |2X|^2 is `power`: the number of steps at or under it.
    int powerByte(double power) const;

    std::vector<double> mono_;     // the window's frames, unwindowed
    std::vector<double> window_;   // the Blackman weights
    std::vector<double> re_, im_;  // the half-length complex FFT's data
    std::vector<double> stageRe_;  // its twiddles: stage of half-size h at [h, 2h)
    std::vector<double> stageIm_;
    std::vector<double> splitRe_;  // e^(-2 pi i k / 2048), k < 512: the real split's
    std::vector<double> splitIm_;
    std::vector<uint16_t> reverse_;   // bit reversal of the half-length indices
    std::vector<double> steps_;       // |2X|^2 where each byte 1..255 starts (256: infinity)
    std::vector<uint8_t> slotBytes_;  // the byte at the bottom of each slot (see powerByte)
    int64_t firstSlot_ = 0;
};
