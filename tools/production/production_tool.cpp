// quillmoth_production: the production in the current folder as the programs
// read it, every setting spelled out, for scripts (the release, the grade
// report) that must agree with the programs without reading the file
// themselves. Status 1, with the reader's message, when it can't be read.
#include "cli/parser.h"
#include "demo/generated_music.h"
#include "demo/production.h"
#include "io/process.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

const char* const kProgram = "quillmoth_production";

void printProduction(const Production& p) {
    using namespace setting;
    std::printf("%s %s\n", kName.key, p.name.c_str());
    std::printf("stem %s\n", productionFileStem(p.name).c_str());
    std::printf("%s %s\n", kMusic.key, p.musicFile.c_str());
    std::printf("%s %.15g\n", kTempo.key, p.tempo.beatsPerMinute);
    std::printf("%s %d\n", kRowsPerBeat.key, p.tempo.rowsPerBeat);
    std::printf("%s %d\n", kBeatsPerBar.key, p.tempo.beatsPerBar);
    // The clock's rows per second, exactly: the one rows <-> seconds.
    std::printf("rows-per-second %.17g\n", static_cast<double>(p.tempo.rowsPerSecond()));
    // Whether the synth's section table describes the music.
    std::printf("generated-music %s\n", playsGeneratedMusic(p) ? "yes" : "no");
    // Where every production keeps its tracks: the text form, and the base
    // path of the files compiled from it (BASE_NAME.track).
    std::printf("tracks %s\n", trackTextFile().c_str());
    std::printf("track-files %s\n", trackBasePath().c_str());
    for (const SceneEntry& scene : p.scenes)
        std::printf("%s %s %s\n", kScene.key, scene.name.c_str(), scene.fragmentFile.c_str());
    // The inputs: every picture with its options, the channels of each scene
    // that reads any, and the inputs every scene has.
    for (const PictureEntry& picture : p.pictures)
        std::printf("%s %s %s %s %s\n", kImage.key, picture.name.c_str(), pictureFilterWord(picture.filter),
                    pictureWrapWord(picture.wrap), picture.file.c_str());
    const auto printChannels = [](const std::string& target, const ChannelList& channels) {
        if (channels == ChannelList{kNoInput, kNoInput, kNoInput, kNoInput}) return;
        std::printf("%s %s %s %s %s %s\n", setting::kChannels.key, target.c_str(), channels[0].c_str(),
                    channels[1].c_str(), channels[2].c_str(), channels[3].c_str());
    };
    // A scene's channels and buffers once, however many programs share its
    // name.
    std::vector<std::string> named;
    for (const SceneEntry& scene : p.scenes) {
        if (std::find(named.begin(), named.end(), scene.name) != named.end()) continue;
        named.push_back(scene.name);
        printChannels(scene.name, scene.channels);
        for (const BufferEntry& buffer : scene.buffers) {
            std::printf("%s %s %s %s\n", kBuffer.key, scene.name.c_str(), buffer.name.c_str(),
                        buffer.fragmentFile.c_str());
            printChannels(bufferProgramName(scene, buffer), buffer.channels);
        }
    }
    std::printf("inputs tNoise tSpectrum tPrevious");
    for (const PictureEntry& picture : p.pictures) std::printf(" %s", picture.samplerName().c_str());
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app(
        "Run from a production's root: prints res/production.conf as the programs read it (the shipped\n"
        "production's values where it says nothing), one setting a line: name, stem (the name as a file\n"
        "name), music, tempo, rows-per-beat, beats-per-bar, rows-per-second (the clock's), generated-music (yes when "
        "it plays the synth's\n"
        "song at its tempo, so the synth's sections name its parts), tracks (the tracks' text form) and\n"
        "track-files (the base path of the files compiled from it), one scene line per scene, one image\n"
        "line per picture (name, filter, wrap, file), one channels line per scene or buffer that names\n"
        "channels, one buffer line per buffer (scene, name, file), and inputs: the samplers every scene\n"
        "may read.\n",
        kProgram);
    cli::setUp(app);
    cli::Reading words;
    const ProgramArguments arguments(argc, argv);
    cli::read(app, arguments.count(), arguments.values(), words);
    int answeredStatus = 0;
    if (cli::answered(kProgram, words, answeredStatus)) return answeredStatus;
    const ProductionReading reading = loadProduction();
    if (!reading.ok) return 1;
    printProduction(reading.production);
    return 0;
}
