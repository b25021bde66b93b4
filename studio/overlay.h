// The studio's overlay, drawn through the GUI layer: where the music is, the
// scenes on screen and their track-driven values, each pass's GPU time and
// the CPU frame time with a short history, the last reload error and the
// compilers' notes on the last save.
#pragma once

#include "demo/demo.h"
#include "studio/transport.h"

#include <string>
#include <unordered_map>
#include <vector>

struct SyncTrack;

// One track-driven uniform of a program and its value at a row.
struct UniformReading {
    std::string name;
    float value;
};

// The track-driven uniforms of a program at a row, by name.
std::vector<UniformReading> readTrackUniforms(const std::unordered_map<std::string, SyncTrack*>& uniforms, double row);

// "row 517.25   bar 17.1   21.38 s", bars and beats counted in `tempo`.
std::string positionText(double row, double seconds, const Tempo& tempo);

// The name of the production's scene `index`; "?" for none of them.
std::string sceneLabel(const std::vector<SceneEntry>& scenes, int index);

// A fixed number of recent values, oldest first once full.
class ValueHistory {
public:
    static constexpr int kSize = 120;
    void push(float value);
    const float* values() const { return values_; }
    int count() const { return count_; }
    int offset() const { return count_ < kSize ? 0 : next_; }  // index of the oldest
    float latest() const { return count_ == 0 ? 0.0f : values_[(next_ + kSize - 1) % kSize]; }

private:
    float values_[kSize] = {};
    int next_ = 0;
    int count_ = 0;
};

struct OverlayInput {
    double row = 0.0;
    Tempo tempo;
    double seconds = 0.0;
    Transport transport;
    int pingIndex = 0;
    int pongIndex = 0;
    const ShaderProgram* ping = nullptr;
    const ShaderProgram* pong = nullptr;
    const ShaderProgram* composite = nullptr;
    const std::vector<Demo::LabelledTimer>* timers = nullptr;
    float cpuFrameMs = 0.0f;
    const std::string* shaderError = nullptr;
    const std::string* trackError = nullptr;
    const std::string* pictureError = nullptr;
    const std::string* shaderNotes = nullptr;         // warnings and the reference compiler's verdict
    const std::string* probeNotes = nullptr;          // the last not-a-number probe's findings
    const std::vector<SceneEntry>* scenes = nullptr;  // the production's, by the index the scene tracks select
};

class Overlay {
public:
    bool visible = true;
    // Keeps the frame's times for the history graphs, shown or not.
    void record(float cpuFrameMs, const std::vector<Demo::LabelledTimer>& timers);
    // ImGui calls; between the GUI layer's beginFrame() and render().
    void draw(const OverlayInput& input);

private:
    ValueHistory cpu_;
    ValueHistory gpu_;
};
