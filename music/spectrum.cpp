#include "music/spectrum.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kN = kSpectrumWindowFrames;
// The real signal of kN samples is transformed as kN / 2 complex ones (the
// even samples the real parts, the odd the imaginary) and split after.
constexpr int kHalf = kN / 2;
constexpr int kHalfBits = 10;
static_assert(1 << kHalfBits == kHalf, "the half length is a power of two");
static_assert(kSpectrumWidth <= kHalf, "the bins shown are all below Nyquist");
constexpr int kWaveFrames = kSpectrumWidth;
// The byte lookup reads a power's binary exponent and this many of its
// mantissa's top bits: a slot of 2^-6 of an octave is narrower than a byte's
// step (0.27 dB, 0.09 of an octave), so it holds one step at most.
constexpr int kSlotBits = 6;
constexpr int kMantissaBits = 52;

uint64_t bitsOf(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// The double's biased exponent and top mantissa bits, as one number that
// grows with a positive double.
int64_t slotOf(double x) { return static_cast<int64_t>(bitsOf(x) >> (kMantissaBits - kSlotBits)); }

// One radix-2 stage's butterflies over a block: a += w b, b = a - w b.
void butterflies(double* __restrict aRe, double* __restrict aIm, double* __restrict bRe, double* __restrict bIm,
                 const double* __restrict wr, const double* __restrict wi, int h) {
    for (int j = 0; j < h; ++j) {
        const double tr = wr[j] * bRe[j] - wi[j] * bIm[j];
        const double ti = wr[j] * bIm[j] + wi[j] * bRe[j];
        bRe[j] = aRe[j] - tr;
        bIm[j] = aIm[j] - ti;
        aRe[j] += tr;
        aIm[j] += ti;
    }
}

}  // namespace

double spectrumWindow(int n) {
    const double x = 2.0 * kPi * n / kN;
    return 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2.0 * x);
}

uint8_t spectrumLevelByte(double level) {
    if (!(level > 0.0)) return 0;
    const double decibels = 20.0 * std::log10(level);
    const double v =
        std::floor(255.0 * (decibels - kSpectrumMinDecibels) / (kSpectrumMaxDecibels - kSpectrumMinDecibels));
    if (!(v > 0.0)) return 0;
    if (v >= 255.0) return 255;
    return static_cast<uint8_t>(v);
}

SpectrumAnalyser::SpectrumAnalyser()
    : mono_(kN),
      window_(kN),
      re_(kHalf),
      im_(kHalf),
      stageRe_(kHalf),
      stageIm_(kHalf),
      splitRe_(kSpectrumWidth),
      splitIm_(kSpectrumWidth),
      reverse_(kHalf),
      steps_(257) {
    for (int n = 0; n < kN; ++n) window_[n] = spectrumWindow(n);
    for (int h = 1; h < kHalf; h *= 2) {
        for (int j = 0; j < h; ++j) {
            stageRe_[h + j] = std::cos(-kPi * j / h);
            stageIm_[h + j] = std::sin(-kPi * j / h);
        }
    }
    for (int k = 0; k < kSpectrumWidth; ++k) {
        splitRe_[k] = std::cos(-2.0 * kPi * k / kN);
        splitIm_[k] = std::sin(-2.0 * kPi * k / kN);
    }
    for (int m = 0; m < kHalf; ++m) {
        int r = 0;
        for (int bit = 0; bit < kHalfBits; ++bit) r |= ((m >> bit) & 1) << (kHalfBits - 1 - bit);
        reverse_[m] = static_cast<uint16_t>(r);
    }
    // Byte j starts where 255 * (dB + 100) / 70 reaches j, dB being
    // 10 log10 of the power |X|^2 / N^2; the split below gives 2X, so the
    // steps are in |2X|^2 = 4 N^2 |X|^2 / N^2 (a power of two: exact).
    steps_[0] = 0.0;
    for (int j = 1; j < 256; ++j) {
        const double decibels = kSpectrumMinDecibels + (kSpectrumMaxDecibels - kSpectrumMinDecibels) * j / 255.0;
        steps_[j] = 4.0 * kN * kN * std::pow(10.0, decibels / 10.0);
    }
    steps_[256] = HUGE_VAL;
    // The byte at the bottom of each slot from the first step's slot to the
    // last's; a power in a slot is that byte or the next, by one comparison.
    firstSlot_ = slotOf(steps_[1]);
    const int64_t lastSlot = slotOf(steps_[255]);
    slotBytes_.assign(static_cast<size_t>(lastSlot - firstSlot_ + 1), 0);
    for (int64_t slot = firstSlot_; slot <= lastSlot; ++slot) {
        const uint64_t bits = static_cast<uint64_t>(slot) << (kMantissaBits - kSlotBits);
        double bottom;
        std::memcpy(&bottom, &bits, sizeof bottom);
        const int byte =
            static_cast<int>(std::upper_bound(steps_.begin() + 1, steps_.begin() + 256, bottom) - (steps_.begin() + 1));
        slotBytes_[slot - firstSlot_] = static_cast<uint8_t>(byte);
    }
}

int SpectrumAnalyser::powerByte(double power) const {
    // Below the first step (and no number): 0; at the last step or over: 255.
    if (!(power >= steps_[1])) return 0;
    if (power >= steps_[255]) return 255;
    const int byte = slotBytes_[slotOf(power) - firstSlot_];
    return byte + (power >= steps_[byte + 1] ? 1 : 0);
}

void SpectrumAnalyser::gatherMono(const float* interleaved, int64_t frames, int channels, int64_t at) {
    double* mono = mono_.data();
    // mono[n] is frame at - (kN - 1) + n; those outside [0, frames) are silence.
    if (interleaved == nullptr || channels <= 0 || frames <= 0 || at < 0) {
        std::fill(mono, mono + kN, 0.0);
        return;
    }
    const int64_t start = at - (kN - 1);
    const int64_t first = std::max<int64_t>(start, 0);
    const int64_t last = std::min<int64_t>(at, frames - 1);
    if (first > last) {
        std::fill(mono, mono + kN, 0.0);
        return;
    }
    const int begin = static_cast<int>(first - start);
    const int end = static_cast<int>(last - start) + 1;
    std::fill(mono, mono + begin, 0.0);
    std::fill(mono + end, mono + kN, 0.0);
    const float* in = interleaved + first * channels;
    if (channels == 1) {
        for (int n = begin; n < end; ++n) mono[n] = in[n - begin];
    } else if (channels == 2) {
        for (int n = begin; n < end; ++n) {
            const float* frame = in + 2 * (n - begin);
            mono[n] = 0.5 * (static_cast<double>(frame[0]) + static_cast<double>(frame[1]));
        }
    } else {
        for (int n = begin; n < end; ++n) {
            const float* frame = in + static_cast<int64_t>(channels) * (n - begin);
            double sum = 0.0;
            for (int c = 0; c < channels; ++c) sum += frame[c];
            mono[n] = sum / channels;
        }
    }
}

void SpectrumAnalyser::analyse(const float* interleaved, int64_t frames, int channels, int64_t at, uint8_t* out) {
    gatherMono(interleaved, frames, channels, at);
    const double* mono = mono_.data();
    const double* window = window_.data();
    double* re = re_.data();
    double* im = im_.data();

    // Row 1: the wave, oldest at the left.
    uint8_t* wave = out + kSpectrumWidth;
    for (int i = 0; i < kWaveFrames; ++i) wave[i] = spectrumWaveByte(mono[kN - kWaveFrames + i]);

    // The windowed samples in pairs, as complex numbers in bit-reversed order.
    for (int m = 0; m < kHalf; ++m) {
        const int r = reverse_[m];
        re[r] = mono[2 * m] * window[2 * m];
        im[r] = mono[2 * m + 1] * window[2 * m + 1];
    }
    // An iterative radix-2 FFT of kHalf. Its first two stages, whose
    // twiddles are 1 and -i, as one pass of radix 4.
    for (int s = 0; s < kHalf; s += 4) {
        const double r0 = re[s] + re[s + 1], i0 = im[s] + im[s + 1];
        const double r1 = re[s] - re[s + 1], i1 = im[s] - im[s + 1];
        const double r2 = re[s + 2] + re[s + 3], i2 = im[s + 2] + im[s + 3];
        const double r3 = re[s + 2] - re[s + 3], i3 = im[s + 2] - im[s + 3];
        re[s] = r0 + r2;
        im[s] = i0 + i2;
        re[s + 2] = r0 - r2;
        im[s + 2] = i0 - i2;
        // The odd half times -i.
        re[s + 1] = r1 + i3;
        im[s + 1] = i1 - r3;
        re[s + 3] = r1 - i3;
        im[s + 3] = i1 + r3;
    }
    for (int h = 4; h < kHalf; h *= 2) {
        for (int s = 0; s < kHalf; s += 2 * h)
            butterflies(re + s, im + s, re + s + h, im + s + h, stageRe_.data() + h, stageIm_.data() + h, h);
    }

    // Row 0: the real signal's bins from the half-length transform Z:
    // 2X[k] = (Z[k] + conj Z[-k]) - i e^(-2 pi i k / N) (Z[k] - conj Z[-k]),
    // its power placed among the byte steps.
    for (int k = 0; k < kSpectrumWidth; ++k) {
        const int b = k == 0 ? 0 : kHalf - k;
        const double ar = re[k], ai = im[k], br = re[b], bi = im[b];
        const double er = ar + br, ei = ai - bi;
        const double odr = ai + bi, odi = br - ar;
        const double xr = er + splitRe_[k] * odr - splitIm_[k] * odi;
        const double xi = ei + splitRe_[k] * odi + splitIm_[k] * odr;
        out[k] = static_cast<uint8_t>(powerByte(xr * xr + xi * xi));
    }
}
