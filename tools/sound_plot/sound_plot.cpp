// Draws the music and sync tracks on one time axis, to check that the
// choreography meets the beat. Run from the production's root: rows and bars
// are the production's (res/production.conf), and the song's sections are
// named when it plays the generated song.
//   quillmoth_soundplot <music.wav> <out.png> [track files...]
//       [--width N] [--rows FROM:TO] [--prefix sync]
// From the top: a row ruler with the song's sections, the waveform, a
// spectrogram (40 Hz to 16 kHz, logarithmic), then one strip per track.
#include "cli/parser.h"
#include "cli/values.h"
#include "demo/generated_music.h"
#include "demo/production.h"
#include "image/png_writer.h"
#include "io/process.h"
#include "music/music_decoder.h"
#include "sync/sync_track.h"
#include "sync/track_file.h"
#include "synth/song.h"
#include "tools/sound_plot/sound_plot_parts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using soundplot::Rgb;

// The strips' heights in pixels. main stacks them from the top, with one spare row above the
// spectrogram, one below it and one after each track.
constexpr int kRulerHeight = 24;
constexpr int kWaveHeight = 80;
constexpr int kSpectrumHeight = 200;
constexpr int kTrackHeight = 52;
// Must be a power of two, as soundplot::fft needs. At 44100 Hz it gives bins about 21.5 Hz apart
// from a window of about 46 ms.
constexpr int kFftSize = 2048;
constexpr float kLowHz = 40.0f;
constexpr float kHighHz = 16000.0f;

const Rgb kBackground{14, 14, 18};
const Rgb kGrid{70, 70, 84};
const Rgb kText{210, 210, 220};
// main picks by track index modulo the table's size, so the ninth track has the first colour
// again.
const Rgb kTrackColours[] = {{255, 110, 90},  {110, 220, 120}, {100, 170, 255}, {250, 210, 80},
                             {220, 120, 250}, {80, 230, 230},  {255, 160, 200}, {200, 200, 200}};

const char* const kProgram = "quillmoth_soundplot";

struct Options : cli::Reading {
    std::string wavPath;
    std::string pngPath;
    std::vector<std::string> trackPaths;
    int width = 1600;
    double rowFrom = 0.0;
    double rowTo = -1.0;  // end of the music
    std::string prefix = kTrackPrefix;
};

// The parser writes straight into o, through references and the lambdas' captures, so o must
// outlive cli::read. The caller has to ask cli::answered before it uses the values.
Options readOptions(int argc, const char* const* argv) {
    Options o;
    CLI::App app(
        "Draws the music and sync tracks on one time axis: a row ruler with the song's sections, the\n"
        "waveform, a spectrogram, then one strip per track. Run from the production's root.\n",
        kProgram);
    cli::setUp(app);
    app.add_option("MUSIC", o.wavPath, "the music (WAV, FLAC, Ogg Vorbis or MP3)")->required();
    app.add_option("OUT", o.pngPath, "the picture (PNG)")->required();
    app.add_option("TRACK", o.trackPaths, "track files, one strip each");
    cli::addValue(app, "--width", "N", "the picture's width (default 1600)", "a whole number from 64 to 16384",
                  [&o](const std::string& value) {
                      long long width = 0;
                      // The limits are checked in the wider type, so the cast to int below can't
                      // lose anything.
                      if (!cli::readWholeNumber(value, 64, 16384, width)) return false;
                      o.width = static_cast<int>(width);
                      return true;
                  });
    cli::addValue(app, "--rows", "FROM:TO", "the rows to plot (default: all of the music)",
                  "rows FROM:TO with 0 <= FROM < TO",
                  [&o](const std::string& value) { return cli::readRowSpan(value, o.rowFrom, o.rowTo); });
    app.add_option("--prefix", o.prefix,
                   std::string("the track files' name prefix (default ") + kTrackPrefix + "), left out of their names")
        ->type_name("NAME");
    cli::read(app, argc, argv, o);
    return o;
}

// Both ends are drawn and may come in either order, which drawTrack relies on when a curve rises
// or falls. Parts outside the image are dropped by set.
void verticalLine(png::RgbImage& image, int x, int y0, int y1, Rgb c) {
    if (y0 > y1) std::swap(y0, y1);
    for (int y = y0; y <= y1; ++y) image.set(x, y, c.r, c.g, c.b);
}

// Four significant digits keep the track labels short: 0.123456 becomes 0.1235 and 123456 becomes
// 1.235e+05.
std::string formatNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

// Maps between picture columns, rows and sample frames, and draws the strips from that one mapping
// so that they line up. The draw methods change only the image passed in. Call hasRows before
// them, since columnAtRow divides by the number of rows shown.
class Plot {
public:
    // `songSections`: the synth's section table names the music's parts
    // (only when the production plays the generated song at its tempo).
    Plot(const Options& options, const MusicInfo& audio, std::vector<float> mono, const Tempo& tempo, bool songSections)
        : options_(options), audio_(audio), mono_(std::move(mono)), tempo_(tempo), songSections_(songSections) {
        // Reads the member, because the parameter has been moved from by now. 441000 samples at
        // 44100 Hz make 10 seconds.
        const double seconds = static_cast<double>(mono_.size()) / audio_.sampleRate;
        rowFrom_ = options.rowFrom;
        // The default of -1 selects the end of the music. A given end is taken as it is, even past
        // the last sample; drawWave and drawSpectrum cope with that.
        rowTo_ = options.rowTo > 0.0 ? options.rowTo : soundplot::rowsInSeconds(seconds, tempo_);
    }

    // False when the rows to plot are empty, as FROM past the end of the song.
    bool hasRows() const { return rowTo_ > rowFrom_; }

    // The row at a column's left edge, so column x covers rowAt(x) up to rowAt(x + 1), and x =
    // width gives rowTo_. With rows 0 to 320 over 1600 columns, column 5 starts at row 1.
    double rowAt(int column) const { return rowFrom_ + (rowTo_ - rowFrom_) * column / options_.width; }
    int64_t frameAtRow(double row) const { return soundplot::sampleFrameAtRow(row, tempo_, audio_.sampleRate); }
    // floor puts rows just before the range at column -1, where truncation would put them at 0.
    // rowTo_ itself maps to width, one past the last column.
    int columnAtRow(double row) const {
        return static_cast<int>(std::floor((row - rowFrom_) / (rowTo_ - rowFrom_) * options_.width));
    }

    void drawRuler(png::RgbImage& image, int top) const {
        const int step = soundplot::rulerStepRows(tempo_, rowTo_ - rowFrom_, options_.width);
        // Starts at the first multiple of step inside the range, so labels stay on bar lines
        // wherever the plot begins: from row 100 with a step of 32, the first label is 128.
        for (int row = static_cast<int>(std::ceil(rowFrom_ / step)) * step; row <= rowTo_; row += step) {
            const int x = columnAtRow(row);
            verticalLine(image, x, top, top + 6, kText);
            pixelfont::drawText(image, x + 2, top, std::to_string(row), kText);
        }
        if (!songSections_) return;
        for (const synth::Section& section : synth::songSections()) {
            // A section's end row is exclusive, so one that ends exactly where the plot begins is
            // left out.
            if (section.endRow <= rowFrom_ || section.startRow >= rowTo_) continue;
            // A section already under way at the left edge gets its name there rather than off the
            // picture.
            const int x = std::max(0, columnAtRow(section.startRow));
            verticalLine(image, x, top + 12, top + kRulerHeight - 2, {250, 210, 80});
            pixelfont::drawText(image, x + 3, top + 14, section.name, {250, 210, 80});
        }
    }

    // Draws two bars per column: the range from lowest to highest sample, then the RMS level in a
    // lighter colour on top. The order matters, as the second overwrites the middle of the first.
    void drawWave(png::RgbImage& image, int top) const {
        const int middle = top + kWaveHeight / 2;
        for (int x = 0; x < options_.width; ++x) {
            // A column's end frame is computed just like the next column's begin, so neighbouring
            // columns neither skip nor share samples.
            const int64_t begin = std::max<int64_t>(0, frameAtRow(rowAt(x)));
            const int64_t end = std::min<int64_t>(static_cast<int64_t>(mono_.size()), frameAtRow(rowAt(x + 1)));
            // Happens past the end of the music, or when the zoom gives a column less than one
            // sample. The column stays background, and the RMS division below never sees zero.
            if (begin >= end) continue;
            float low = 1.0f, high = -1.0f;
            double squares = 0.0;
            for (int64_t i = begin; i < end; ++i) {
                low = std::min(low, mono_[static_cast<size_t>(i)]);
                high = std::max(high, mono_[static_cast<size_t>(i)]);
                squares += mono_[static_cast<size_t>(i)] * mono_[static_cast<size_t>(i)];
            }
            const float rms = static_cast<float>(std::sqrt(squares / static_cast<double>(end - begin)));
            // 38 pixels either side of the middle, so a sample of 1 stays two pixels inside the
            // strip. Image rows grow downwards, hence the subtraction from middle.
            const float half = kWaveHeight / 2 - 2;
            verticalLine(image, x, middle - static_cast<int>(high * half), middle - static_cast<int>(low * half),
                         {70, 130, 190});
            verticalLine(image, x, middle - static_cast<int>(rms * half), middle + static_cast<int>(rms * half),
                         {170, 220, 255});
        }
    }

    // Runs one transform per column, centred on the middle of the column's rows. The window's
    // length is fixed, so close-up columns share samples, and in a wide view samples between
    // windows aren't looked at.
    void drawSpectrum(png::RgbImage& image, int top) const {
        std::vector<float> frame(kFftSize);
        const float binHz = static_cast<float>(audio_.sampleRate) / kFftSize;
        for (int x = 0; x < options_.width; ++x) {
            const int64_t centre = frameAtRow(0.5 * (rowAt(x) + rowAt(x + 1)));
            for (int i = 0; i < kFftSize; ++i) {
                const int64_t at = centre - kFftSize / 2 + i;
                // Windows that reach past either end of the music are filled up with silence,
                // which also keeps the index in range.
                frame[static_cast<size_t>(i)] =
                    at >= 0 && at < static_cast<int64_t>(mono_.size()) ? mono_[static_cast<size_t>(at)] : 0.0f;
            }
            const std::vector<float> magnitudes = soundplot::magnitudeSpectrum(frame);
            for (int y = 0; y < kSpectrumHeight; ++y) {
                // The pixel's frequency band; the loudest bin in it, or the nearest one when it is narrower than a bin.
                const float upper = 1.0f - static_cast<float>(y) / kSpectrumHeight;
                const float lower = 1.0f - static_cast<float>(y + 1) / kSpectrumHeight;
                // Equal steps in y are equal frequency ratios: the top edge is 16000 Hz, the
                // bottom edge 40 Hz and the middle 800 Hz.
                const float hzHigh = kLowHz * std::pow(kHighHz / kLowHz, upper);
                const float hzLow = kLowHz * std::pow(kHighHz / kLowHz, lower);
                size_t first = static_cast<size_t>(std::lround(hzLow / binHz));
                // At 44100 Hz the bottom row spans about 40 to 41.2 Hz, and both ends round to bin
                // 2; the top row takes the loudest of bins 721 to 743.
                size_t last = std::max(first, static_cast<size_t>(std::lround(hzHigh / binHz)));
                // Above half the sample rate first ends up greater than last, so the loop finds
                // nothing and the pixel gets the colour of silence.
                last = std::min(last, magnitudes.size() - 1);
                float magnitude = 0.0f;
                for (size_t bin = first; bin <= last; ++bin) magnitude = std::max(magnitude, magnitudes[bin]);
                // The small offset keeps log10 away from zero. Silence comes out at -180 dB, which
                // heatColour clamps to its darkest stop.
                const Rgb c = soundplot::heatColour(20.0f * std::log10(magnitude + 1e-9f));
                image.set(x, top + y, c.r, c.g, c.b);
            }
        }
    }

    // Samples the track once per column and stretches the values in view over the strip's height.
    // The scale is each strip's own, so compare strips by the ranges in their labels, not by
    // height.
    void drawTrack(png::RgbImage& image, int top, const SyncTrack& track, bool readable, Rgb colour) const {
        image.fillRect(0, top, options_.width, kTrackHeight, 24, 24, 30);
        std::vector<double> values(static_cast<size_t>(options_.width));
        double low = 0.0, high = 0.0;
        for (int x = 0; x < options_.width; ++x) {
            values[static_cast<size_t>(x)] = track.valueAt(rowAt(x));
            if (x == 0 || values[static_cast<size_t>(x)] < low) low = values[static_cast<size_t>(x)];
            if (x == 0 || values[static_cast<size_t>(x)] > high) high = values[static_cast<size_t>(x)];
        }
        // An infinity, or a NaN in the first column, would spoil the scale, so the strip falls
        // back to a range around 0. A later NaN fails both comparisons above and never gets into
        // low or high.
        if (!std::isfinite(low) || !std::isfinite(high)) low = high = 0.0;
        const double span = high > low ? high - low : 1.0;
        // A constant track has no range to stretch. A span of 1 that starts half below the value
        // puts its line at mid-height.
        const double bottomValue = high > low ? low : low - 0.5;
        // Leaves the top 11 rows for the label and the bottom three for the key ticks, so the
        // curve crosses neither.
        const int plotTop = top + 11, plotBottom = top + kTrackHeight - 4;
        auto yOf = [&](double v) {
            // clamp lets NaN through and lround has no usable result for it, so non-finite values
            // go to the bottom of the plot.
            if (!std::isfinite(v)) v = bottomValue;
            const double unit = std::clamp((v - bottomValue) / span, 0.0, 1.0);
            return plotBottom - static_cast<int>(std::lround(unit * (plotBottom - plotTop)));
        };
        if (low < 0.0 && high > 0.0) {
            const int zero = yOf(0.0);
            for (int x = 0; x < options_.width; x += 3) image.set(x, zero, 90, 90, 100);
        }
        for (int x = 0; x < options_.width; ++x) {
            const int y = yOf(values[static_cast<size_t>(x)]);
            // Starting from the previous column's height joins the curve, so a sudden jump shows
            // as a vertical stroke instead of a gap.
            verticalLine(image, x, x > 0 ? yOf(values[static_cast<size_t>(x - 1)]) : y, y, colour);
        }
        for (const SyncKey& key : track.keys) {
            if (key.row < rowFrom_ || key.row > rowTo_) continue;
            verticalLine(image, columnAtRow(key.row), top + kTrackHeight - 3, top + kTrackHeight - 1, colour);
        }
        std::string label = track.name + "  " + std::to_string(track.keyCount()) + " keys  [" + formatNumber(low) +
                            " .. " + formatNumber(high) + "]";
        if (!readable) label = track.name + "  (unreadable)";
        image.fillRect(2, top + 1, pixelfont::textWidth(label) + 3, 9, 24, 24, 30);
        pixelfont::drawText(image, 4, top + 2, label, colour);
    }

    // Sets every second pixel so that the picture below shows through. It has to be drawn after
    // the tracks, because drawTrack fills its strip's background.
    void drawGrid(png::RgbImage& image, int top, int bottom) const {
        const int step = soundplot::gridStepRows(tempo_);
        for (int row = static_cast<int>(std::ceil(rowFrom_ / step)) * step; row <= rowTo_; row += step) {
            const int x = columnAtRow(row);
            for (int y = top; y < bottom; y += 2) image.set(x, y, kGrid.r, kGrid.g, kGrid.b);
        }
    }

private:
    // A reference, so the Options must outlive the Plot. The music's description and samples are
    // the Plot's own.
    const Options& options_;
    const MusicInfo audio_;
    std::vector<float> mono_;
    Tempo tempo_;
    bool songSections_ = false;
    double rowFrom_ = 0.0;
    double rowTo_ = 1.0;
};

}  // namespace

int main(int argc, char** argv) {
    const ProgramArguments arguments(argc, argv);
    const Options options = readOptions(arguments.count(), arguments.values());
    int answeredStatus = 0;
    if (cli::answered(kProgram, options, answeredStatus)) return answeredStatus;
    // Rows count at the production's tempo, as the programs count them.
    const ProductionReading reading = loadProduction(PictureLoading::Skip);
    if (!reading.ok) return 1;
    DecodedMusic music;
    std::string error;
    if (!decodeMusicFile(options.wavPath, music, error)) {
        std::fprintf(stderr, "soundplot: %s: %s\n", options.wavPath.c_str(), error.c_str());
        return 1;
    }
    // Copied out, because music is reset once the mix is made.
    const MusicInfo audio = music.info;
    std::vector<float> mono(static_cast<size_t>(music.frames()));
    // Samples are interleaved by channel. Averaging rather than summing keeps the mix within the
    // range of its inputs: two channels at 1 give 1, not 2.
    for (size_t i = 0; i < mono.size(); ++i) {
        float sum = 0.0f;
        for (int c = 0; c < audio.channels; ++c)
            sum += music.samples[i * static_cast<size_t>(audio.channels) + static_cast<size_t>(c)];
        mono[i] = sum / static_cast<float>(audio.channels);
    }
    music = DecodedMusic{};  // the mix is all the plot reads
    // hasRows can't stand in for this check, since --rows may give a valid span even when the
    // music is empty.
    if (mono.empty()) {
        std::fprintf(stderr, "soundplot: %s holds no samples\n", options.wavPath.c_str());
        return 1;
    }

    // tracks and readable run in parallel by index, so each path adds one entry to both, whether
    // it loads or not.
    std::vector<SyncTrack> tracks;
    std::vector<bool> readable;
    for (const std::string& path : options.trackPaths) {
        SyncTrack track;
        track.name = soundplot::trackNameFromPath(path, options.prefix);
        const bool ok = loadTrackFile(path, track.keys, error);
        if (!ok) {
            std::fprintf(stderr, "soundplot: %s: %s\n", path.c_str(), error.c_str());
            // Drops keys read before the failure. The file keeps a strip marked unreadable, and
            // the run goes on to the other tracks.
            track.keys.clear();
        }
        tracks.push_back(std::move(track));
        readable.push_back(ok);
    }

    const Plot plot(options, audio, std::move(mono), reading.production.tempo, playsGeneratedMusic(reading.production));
    if (!plot.hasRows()) {
        std::fprintf(stderr, "soundplot: no rows to plot from row %g on\n", options.rowFrom);
        return 1;
    }
    // 24 + 80 + 200 + 2 puts the first track at row 306; three tracks then make a picture 465 rows
    // high.
    const int tracksTop = kRulerHeight + kWaveHeight + kSpectrumHeight + 2;
    const int height = tracksTop + static_cast<int>(tracks.size()) * (kTrackHeight + 1);
    png::RgbImage image(options.width, height, kBackground.r, kBackground.g, kBackground.b);
    plot.drawRuler(image, 0);
    plot.drawWave(image, kRulerHeight);
    plot.drawSpectrum(image, kRulerHeight + kWaveHeight + 1);
    for (size_t i = 0; i < tracks.size(); ++i)
        plot.drawTrack(image, tracksTop + static_cast<int>(i) * (kTrackHeight + 1), tracks[i], readable[i],
                       kTrackColours[i % (sizeof kTrackColours / sizeof kTrackColours[0])]);
    plot.drawGrid(image, kRulerHeight, height);

    if (!png::writeRgb8(options.pngPath, image, error)) {
        std::fprintf(stderr, "soundplot: %s\n", error.c_str());
        return 1;
    }
    std::printf("soundplot: wrote %s (%dx%d, %zu tracks)\n", options.pngPath.c_str(), image.width, image.height,
                tracks.size());
    return 0;
}
