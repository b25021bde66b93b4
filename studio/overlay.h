// The studio's overlay, drawn through the GUI layer: where the music is, the
// scenes on screen and their track-driven values, each pass's GPU time (a
// scene's buffers each under it) and the CPU frame time with a short
// history, the GPU memory of scenes' memory, the last reload error and the
// compilers' notes on the last save.
#pragma once

#include "demo/demo.h"
#include "studio/transport.h"

#include <array>
#include <cstddef>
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

// A pass's latest GPU time and, for a scene pass that drew buffers, each
// buffer's, in drawing order. Labels are the Demo's (timers' and programs'
// names), alive for the frame.
struct PassTimes {
    const char* label = "";
    float ms = 0.0f;  // the pass's own query, without its buffers
    size_t bufferCount = 0;
    std::array<const char*, kMaxBuffers> bufferLabels{};
    std::array<float, kMaxBuffers> bufferMs{};
};
inline constexpr size_t kTimedPasses = 4;  // ping, pong, composite, present
using FramePassTimes = std::array<PassTimes, kTimedPasses>;

// One figure of the overlay's GPU times: depth 0 on the GPU row, depth 1 on
// a line of its own under it, indented.
struct TimerLine {
    const char* label = "";
    float ms = 0.0f;
    int depth = 0;
};
inline constexpr size_t kMostTimerLines = kTimedPasses * (1 + kMaxBuffers);
struct TimerLines {
    std::array<TimerLine, kMostTimerLines> lines{};
    size_t count = 0;
};

// Every pass on the GPU row, a scene pass's figure the sum of its own time
// and its buffers'; then each buffer a scene pass drew, under the row in
// drawing order. Only scenes with buffers add lines.
TimerLines timerLines(const FramePassTimes& passes);

// The latest readings of the demo's timers, the buffers of the scenes its
// last frame drew among them.
FramePassTimes passTimesOf(const Demo& demo);

// The GPU time of the whole frame: every pass and buffer.
float frameGpuMs(const FramePassTimes& passes);

// "memory 265 MB": the GPU memory of the scenes' memory targets, in
// millions of bytes (thousands below a million); empty when no scene has
// memory.
std::string memoryText(size_t bytes);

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
    const FramePassTimes* passes = nullptr;
    size_t memoryBytes = 0;  // of the scenes' memory targets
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
    void record(float cpuFrameMs, const FramePassTimes& passes);
    // ImGui calls; between the GUI layer's beginFrame() and render().
    void draw(const OverlayInput& input);

private:
    ValueHistory cpu_;
    ValueHistory gpu_;
};
