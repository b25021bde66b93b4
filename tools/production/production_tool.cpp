// quillmoth_production: the production in the current folder as the programs
// read it, every setting spelled out, for scripts (the release, the grade
// report) that must agree with the programs without reading the file
// themselves. Status 1, with the reader's message, when it can't be read.
#include "cli/parser.h"
#include "demo/generated_music.h"
#include "demo/production.h"

#include <cstdio>
#include <string>

namespace {

const char* const kProgram = "quillmoth_production";

void printProduction(const Production& p) {
    std::printf("name %s\n", p.name.c_str());
    std::printf("stem %s\n", productionFileStem(p.name).c_str());
    std::printf("music %s\n", p.musicFile.c_str());
    std::printf("tempo %.15g\n", p.tempo.beatsPerMinute);
    std::printf("rows-per-beat %d\n", p.tempo.rowsPerBeat);
    std::printf("beats-per-bar %d\n", p.tempo.beatsPerBar);
    // Whether the synth's section table describes the music.
    std::printf("generated-music %s\n", playsGeneratedMusic(p) ? "yes" : "no");
    for (const SceneEntry& scene : p.scenes)
        std::printf("scene %s %s\n", scene.name.c_str(), scene.fragmentFile.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app(
        "Run from a production's root: prints res/production.conf as the programs read it (the shipped\n"
        "production's values where it says nothing), one setting a line: name, stem (the name as a file\n"
        "name), music, tempo, rows-per-beat, beats-per-bar, generated-music (yes when it plays the synth's\n"
        "song at its tempo, so the synth's sections name its parts) and one scene line per scene.\n",
        kProgram);
    cli::setUp(app);
    cli::Reading words;
    cli::read(app, argc, argv, words);
    int answeredStatus = 0;
    if (cli::answered(kProgram, words, answeredStatus)) return answeredStatus;
    const ProductionReading reading = loadProduction();
    if (!reading.ok) {
        std::fprintf(stderr, "%s\n", reading.error.c_str());
        return 1;
    }
    printProduction(reading.production);
    return 0;
}
