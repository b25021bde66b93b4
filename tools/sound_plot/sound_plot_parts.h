// Pieces of the sound/sync plot that hold no file or command-line logic.
#pragma once

#include "image/pixel_font.h"
#include "music/tempo.h"

#include <complex>
#include <cstdint>
#include <string>
#include <vector>

namespace soundplot {

// The track name that a track file stores: the file name without its folder,
// without "<basePrefix>_" in front (when it is there) and without ".track",
// with every -XX escape turned back into its byte. "res/rocket/sync_cam-3Ax.track"
// with prefix "sync" gives "cam:x".
std::string trackNameFromPath(const std::string& path, const std::string& basePrefix);

// The plot's time axis counts rows at the production's tempo.
// The music's sample frame that a row starts on.
int64_t sampleFrameAtRow(double row, const Tempo& tempo, int sampleRate);
// How many rows a stretch of music lasts.
double rowsInSeconds(double seconds, const Tempo& tempo);
// Rows between the ruler's numbers: the smallest power-of-two count of bars
// that leaves `minPixels` between them when `rowsShown` rows span `width`.
int rulerStepRows(const Tempo& tempo, double rowsShown, int width, double minPixels = 44.0);
// Rows between the plot's dotted grid lines: every eighth bar.
int gridStepRows(const Tempo& tempo);

// In-place radix-2 FFT; the size must be a power of two.
void fft(std::vector<std::complex<float>>& data);

// Magnitudes of bins 0..n/2 of a Hann-windowed frame of n samples (n a power
// of two), scaled so a full-scale sine on a bin reads about 1.
std::vector<float> magnitudeSpectrum(const std::vector<float>& frame);

using pixelfont::Rgb;

// Black through blue, magenta and orange to pale yellow for -90..0 dB.
Rgb heatColour(float db);

}  // namespace soundplot
