// quillmoth_production: the production in the current folder as the programs
// read it, every setting spelled out, for scripts (the release, the grade
// report) that must agree with the programs without reading the file
// themselves. Status 1, with the reader's message, when it can't be read.
#include "demo/generated_music.h"
#include "demo/production.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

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
    // The inputs: every picture with its options, the channels of each scene
    // that reads any, and the inputs every scene has.
    for (const PictureEntry& picture : p.pictures)
        std::printf("image %s %s %s %s\n", picture.name.c_str(), pictureFilterWord(picture.filter),
                    pictureWrapWord(picture.wrap), picture.file.c_str());
    const auto printChannels = [](const std::string& target, const ChannelList& channels) {
        if (channels == ChannelList{kNoInput, kNoInput, kNoInput, kNoInput}) return;
        std::printf("channels %s %s %s %s %s\n", target.c_str(), channels[0].c_str(), channels[1].c_str(),
                    channels[2].c_str(), channels[3].c_str());
    };
    // A scene's buffers once, however many programs share its name.
    std::vector<std::string> named;
    for (const SceneEntry& scene : p.scenes) {
        printChannels(scene.name, scene.channels);
        if (std::find(named.begin(), named.end(), scene.name) != named.end()) continue;
        named.push_back(scene.name);
        for (const BufferEntry& buffer : scene.buffers) {
            std::printf("buffer %s %s %s\n", scene.name.c_str(), buffer.name.c_str(), buffer.fragmentFile.c_str());
            printChannels(bufferProgramName(scene, buffer), buffer.channels);
        }
    }
    std::printf("inputs tNoise tSpectrum");
    for (const PictureEntry& picture : p.pictures) std::printf(" %s", picture.samplerName().c_str());
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf(
            "usage: quillmoth_production\n"
            "  Run from a production's root: prints res/production.conf as the programs read it\n"
            "  (the shipped production's values where it says nothing), one setting a line:\n"
            "  name, stem (the name as a file name), music, tempo, rows-per-beat, beats-per-bar,\n"
            "  generated-music (yes when it plays the synth's song at its tempo, so the synth's\n"
            "  sections name its parts), one scene line per scene, one image line per picture\n"
            "  (name, filter, wrap, file), one channels line per scene or buffer that names\n"
            "  channels, one buffer line per buffer (scene, name, file), and inputs: the\n"
            "  samplers every scene may read.\n");
        return 0;
    }
    if (argc > 1) {
        std::fprintf(stderr, "quillmoth_production: unexpected argument '%s' (run it from the production's root)\n",
                     argv[1]);
        return 2;
    }
    const ProductionReading reading = loadProduction();
    if (!reading.ok) {
        std::fprintf(stderr, "%s\n", reading.error.c_str());
        return 1;
    }
    printProduction(reading.production);
    return 0;
}
