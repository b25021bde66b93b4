// The track editor's CPU time per frame: the panel drawn through Dear ImGui
// (no GPU: the draw lists are built, not rendered) at 1280x720, with every
// lane listed, for a synthetic production of 25,000 keys over 100 tracks and
// for the shipped production. Playing, so the view follows the playhead.
// And the music strip's making, once per load, for the shipped song.
#include "demo/production.h"
#include "music/music_decoder.h"
#include "studio/track_document.h"
#include "studio/track_editor.h"
#include "studio/track_editor_view.h"

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string syntheticText(int tracks, int keysPerTrack) {
    std::string text = "# synthetic production\n";
    for (int t = 0; t < tracks; ++t) {
        text += "\ntrack Program" + std::to_string(t / 4) + ":rTrack" + std::to_string(t) + "\n";
        for (int k = 0; k < keysPerTrack; ++k) {
            text += std::to_string(k * 10) + " " + std::to_string(std::sin(k * 0.1 + t)) + " " +
                    (k % 3 == 0   ? "linear"
                     : k % 3 == 1 ? "smooth"
                                  : "step") +
                    "\n";
        }
    }
    return text;
}

std::string shippedText() {
    std::ifstream in(std::string(QUILLMOTH_SOURCE_DIR) + "/" + trackTextFile(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void drawFrames(benchmark::State& state, const std::string& text, double songRows, double pixelsPerRowZoom) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1280.0f, 720.0f);
    io.IniFilename = nullptr;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);

    TrackDocument doc;
    std::string error;
    if (!doc.load(text, "bench.tracks", error)) state.SkipWithError(error.c_str());
    TrackEditor editor(doc);
    std::vector<std::string> names;
    for (const DocumentTrack& track : doc.tracks()) names.push_back(track.name);
    editor.setLanes(laneOrder(names, {}, {"pingScene", "pongScene"}, {}));
    editor.selectLane(0);
    TrackEditorView view(editor, kShippedTempo);
    std::vector<float> music(static_cast<size_t>(songRows / 19.333 * 44100) * 2, 0.0f);
    for (size_t i = 0; i < music.size(); ++i) music[i] = static_cast<float>(8000 * std::sin(i * 0.01) / 32768);
    view.setWaveform(waveformPeaks(music.data(), music.size() / 2, 2, 44100));

    EditorFrame frame;
    frame.playing = true;
    frame.songRows = songRows;
    frame.rowsPerSecond = 19.333f;
    frame.windowWidth = 1280.0f;
    frame.windowHeight = 720.0f;
    frame.panelTop = 396.0f;
    bool zoomed = false;
    size_t vertices = 0;
    for (auto _ : state) {
        io.DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        view.draw(frame);
        if (!zoomed) {
            view.zoom(pixelsPerRowZoom / view.timeline().pixelsPerRow, frame.row);
            zoomed = true;
        }
        ImGui::Render();
        vertices = static_cast<size_t>(ImGui::GetDrawData()->TotalVtxCount);
        frame.row = std::fmod(frame.row + 0.3, songRows);
    }
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["lanes"] = static_cast<double>(editor.lanes().size());
    ImGui::DestroyContext();
}

// 25,000 keys: 100 tracks of 250 keys, one every 10 rows.
void BM_Synthetic25kWholeSong(benchmark::State& state) { drawFrames(state, syntheticText(100, 250), 2500.0, 0.0); }
void BM_Synthetic25kZoomedIn(benchmark::State& state) { drawFrames(state, syntheticText(100, 250), 2500.0, 8.0); }
void BM_ShippedWholeSong(benchmark::State& state) { drawFrames(state, shippedText(), 2624.0, 0.0); }
void BM_ShippedZoomedIn(benchmark::State& state) { drawFrames(state, shippedText(), 2624.0, 8.0); }

// The strip of the shipped song (135 s, 44.1 kHz stereo): peaks, RMS and
// three bands per block, as the studio makes it when the music loads.
void BM_MusicStripOfTheShippedSong(benchmark::State& state) {
    DecodedMusic music;
    std::string error;
    if (!decodeMusicFile(QUILLMOTH_SOURCE_DIR "/res/vexel_aineet.wav", music, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const size_t frames = static_cast<size_t>(music.frames());
    size_t blocks = 0;
    for (auto _ : state) {
        const WaveformPeaks peaks =
            waveformPeaks(music.samples.data(), frames, music.info.channels, music.info.sampleRate);
        blocks = peaks.low.size();
        benchmark::DoNotOptimize(peaks.band[kHighBand].data());
    }
    state.counters["seconds"] = music.seconds();
    state.counters["blocks"] = static_cast<double>(blocks);
}

BENCHMARK(BM_Synthetic25kWholeSong)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Synthetic25kZoomedIn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShippedWholeSong)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShippedZoomedIn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MusicStripOfTheShippedSong)->Unit(benchmark::kMillisecond);

}  // namespace
