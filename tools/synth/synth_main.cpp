// Writes the demo's music as a WAV file, or prints its section table.
//   quillmoth_synth <output.wav>
//   quillmoth_synth --sections
#include "music/wav_file.h"
#include "synth/dsp_common.h"
#include "synth/render.h"
#include "synth/song.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

void printSections() {
    std::printf("# %-10s %9s %9s %9s %9s %5s\n", "section", "start_row", "end_row", "start_s", "end_s", "bars");
    for (const synth::Section& section : synth::songSections()) {
        std::printf("  %-10s %9d %9d %9.3f %9.3f %5d\n", section.name.c_str(), section.startRow, section.endRow,
                    synth::rowToSeconds(section.startRow), synth::rowToSeconds(section.endRow),
                    (section.endRow - section.startRow) / synth::kRowsPerBar);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--sections") == 0) {
        printSections();
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s <output.wav> | --sections\n", argv[0]);
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    const synth::RenderResult result = synth::renderSong(synth::RenderOptions{});
    std::string error;
    if (!writeWavFile(argv[1], result.interleaved, synth::kSampleRate, 2, error)) {
        std::fprintf(stderr, "synth: %s\n", error.c_str());
        return 1;
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("synth: wrote %s: %.2f s, %d rows, mix peak %.2f (%.3f%% of samples limited), rendered in %.2f s\n",
                argv[1], static_cast<double>(result.frames) / synth::kSampleRate, synth::songLengthRows(),
                result.peakBeforeLimiting, 100.0 * result.limitedFraction, elapsed);
    return 0;
}
