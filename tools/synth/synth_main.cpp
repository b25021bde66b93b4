// Writes the demo's music as a WAV file, or prints its section table.
//   quillmoth_synth <output.wav>
//   quillmoth_synth --sections
#include "cli/parser.h"
#include "io/process.h"
#include "music/wav_file.h"
#include "synth/dsp_common.h"
#include "synth/render.h"
#include "synth/song.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

// Does one of two jobs: it prints the song's sections as a table, or renders the song in memory
// and writes it out as stereo WAV. main reads the options first and lets cli::answered decide
// whether the run ends there. Only after that does it choose between the table and the render. The
// render yields samples and mix statistics together, and the closing summary line is built from
// both.
const char* const kProgram = "quillmoth_synth";

struct Options : cli::Reading {
    std::string out;  // the WAV file to write
    bool sections = false;
};

Options readOptions(int argc, const char* const* argv) {
    Options o;
    CLI::App app("Writes the demo's music as a WAV file, or prints its section table.\n", kProgram);
    cli::setUp(app);
    app.add_option("OUT", o.out, "the WAV file to write");
    app.add_flag("--sections", o.sections, "print the section table instead, and write no file");
    cli::read(app, argc, argv, o);
    // Leaves before the check below, so that a plain --help is not turned into a complaint about a
    // missing OUT.
    if (!o.valid || o.help || o.version) return o;
    // The two sides are equal when both OUT and the flag are given or when neither is, so exactly
    // one must be present. An OUT given as an empty string counts as absent.
    if (o.sections == !o.out.empty()) {
        o.valid = false;
        o.error = o.sections ? "--sections writes no file: give OUT or --sections" : "needs OUT, the WAV file to write";
    }
    return o;
}

void printSections() {
    std::printf("# %-10s %9s %9s %9s %9s %5s\n", "section", "start_row", "end_row", "start_s", "end_s", "bars");
    for (const synth::Section& section : synth::songSections()) {
        // The bar count is an integer division, so rows beyond the last full bar of a section are
        // dropped.
        std::printf("  %-10s %9d %9d %9.3f %9.3f %5d\n", section.name.c_str(), section.startRow, section.endRow,
                    synth::rowToSeconds(section.startRow), synth::rowToSeconds(section.endRow),
                    (section.endRow - section.startRow) / synth::kRowsPerBar);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const ProgramArguments arguments(argc, argv);
    const Options options = readOptions(arguments.count(), arguments.values());
    int answeredStatus = 0;
    if (cli::answered(kProgram, options, answeredStatus)) return answeredStatus;
    if (options.sections) {
        printSections();
        return 0;
    }
    const auto start = std::chrono::steady_clock::now();
    // Default options mean the whole song, a 1.5 second fade at the end and a peak of -1 dB.
    const synth::RenderResult result = synth::renderSong(synth::RenderOptions{});
    std::string error;
    if (!writeWavFile(options.out, result.interleaved, synth::kSampleRate, 2, error)) {
        std::fprintf(stderr, "synth: %s\n", error.c_str());
        return 1;
    }
    // Taken after the file is written, so the printed time covers rendering and writing.
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Frames divided by the sample rate give seconds, since a frame holds both channels. A limited
    // fraction of 0.0125 prints as 1.250%.
    std::printf("synth: wrote %s: %.2f s, %d rows, mix peak %.2f (%.3f%% of samples limited), rendered in %.2f s\n",
                options.out.c_str(), static_cast<double>(result.frames) / synth::kSampleRate, synth::songLengthRows(),
                result.peakBeforeLimiting, 100.0 * result.limitedFraction, elapsed);
    return 0;
}
