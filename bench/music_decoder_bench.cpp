// Decoding a musician's four-minute song, and making the studio's strip of
// it: a 24-bit 48 kHz stereo WAV and an Ogg Vorbis of it, made once from the
// shipped song by ffmpeg into the build folder (the OGG takes a while).
#include "music/music_decoder.h"
#include "music/waveform_peaks.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <cstdlib>
#include <string>

namespace {

const std::string kDir = QUILLMOTH_BINARY_DIR "/bench-music";

// A zero-length file counts as missing, so an output that ffmpeg opened but never filled is made
// again.
bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && info.st_size > 0;
}

// The shipped song twice over, cut to four minutes.
std::string fourMinuteSong(const char* extension) {
    // The WAV is also the source of the Ogg, so it must exist first. For "wav" both names are the
    // same file, and the second step finds it already made.
    const std::string wav = kDir + "/four-minutes-24bit-48k.wav";
    const std::string path = kDir + "/four-minutes-24bit-48k." + extension;
    if (!exists(wav)) {
        const std::string make = "mkdir -p '" + kDir + "' && ffmpeg -v error -nostdin -y -stream_loop 1 -i '" +
                                 QUILLMOTH_SOURCE_DIR "/res/vexel_aineet.wav' -t 240 -ar 48000 -c:a pcm_s24le '" + wav +
                                 "'";
        if (std::system(make.c_str()) != 0) return "";
    }
    if (!exists(path)) {
        const std::string make = "ffmpeg -v error -nostdin -y -i '" + wav + "' -c:a libvorbis -q:a 6 '" + path + "'";
        if (std::system(make.c_str()) != 0) return "";
    }
    return path;
}

// The song is made before the timed loop, so ffmpeg's work is not measured. One DecodedMusic
// serves all the iterations, and the counters describe what the last one left in it.
void decode(benchmark::State& state, const char* extension) {
    const std::string path = fourMinuteSong(extension);
    if (path.empty()) {
        state.SkipWithError("ffmpeg could not make the song");
        return;
    }
    DecodedMusic music;
    std::string error;
    for (auto _ : state) {
        if (!decodeMusicFile(path, music, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(music.samples.data());
    }
    state.counters["seconds"] = music.seconds();
    // This is the size of the decoded floats, not of the file: 240 s * 48000 * 2 channels * 4
    // bytes is 92.16 MB.
    state.counters["MB"] = static_cast<double>(music.samples.size() * sizeof(float)) / 1e6;
}

void BM_DecodeFourMinutes24BitWav(benchmark::State& state) { decode(state, "wav"); }
void BM_DecodeFourMinutesOgg(benchmark::State& state) { decode(state, "ogg"); }

void BM_StripOfFourMinutes48k(benchmark::State& state) {
    const std::string path = fourMinuteSong("wav");
    DecodedMusic music;
    std::string error;
    // An empty path stops the test before the decoder is called. Decoding happens once, outside
    // the loop, so only waveformPeaks is timed.
    if (path.empty() || !decodeMusicFile(path, music, error)) {
        state.SkipWithError("no song");
        return;
    }
    for (auto _ : state) {
        const WaveformPeaks peaks = waveformPeaks(music.samples.data(), static_cast<size_t>(music.frames()),
                                                  music.info.channels, music.info.sampleRate);
        benchmark::DoNotOptimize(peaks.low.data());
    }
}

// The iteration counts are fixed because each pass handles a whole song; otherwise the library
// would choose how often to repeat it.
BENCHMARK(BM_DecodeFourMinutes24BitWav)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecodeFourMinutesOgg)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_StripOfFourMinutes48k)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
