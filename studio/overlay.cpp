/*
 * Turns a frame's readings into text and figures and shows them in an ImGui window. passTimesOf
 * gathers the demo's timers into fixed arrays, and timerLines flattens those into lines; both the
 * GPU row and the history graph are built from these lines, so their figures agree.
 * Overlay::record feeds the histories and Overlay::draw shows them. Between frames the overlay
 * keeps only its two histories and whether it is visible.
 */
#include "studio/overlay.h"

#include "sync/sync_track.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>

// The map has no defined order, so the readings are sorted to keep each uniform in its place on
// screen. A uniform without a track reads 0.
std::vector<UniformReading> readTrackUniforms(const std::unordered_map<std::string, SyncTrack*>& uniforms, double row) {
    std::vector<UniformReading> readings;
    for (const auto& [name, track] : uniforms) {
        readings.push_back({name, track ? static_cast<float>(track->valueAt(row)) : 0.0f});
    }
    std::sort(readings.begin(), readings.end(),
              [](const UniformReading& a, const UniformReading& b) { return a.name < b.name; });
    return readings;
}

std::string positionText(double row, double seconds, const Tempo& tempo) {
    const BarBeat at = barBeatAt(row, tempo);
    char text[96];
    std::snprintf(text, sizeof text, "row %.2f   bar %d.%d   %.2f s", row, at.bar, at.beat, seconds);
    return text;
}

std::string sceneLabel(const std::vector<SceneEntry>& scenes, int index) {
    // Testing for a negative index first lets callers pass "no scene" straight through.
    return index >= 0 && index < static_cast<int>(scenes.size()) ? scenes[index].name : "?";
}

// A ring: once full, each push overwrites the oldest value. After 121 pushes slot 0 holds the
// newest, next_ is 1, and offset() gives 1 as the oldest.
void ValueHistory::push(float value) {
    values_[next_] = value;
    next_ = (next_ + 1) % kSize;
    count_ = std::min(count_ + 1, kSize);
}

// A pass of 2.0 ms with buffers of 0.5 and 1.0 gives 3.5 at depth 0, then 0.5 and 1.0 at depth 1.
// The array has room for every pass with kMaxBuffers buffers, so no bufferCount may exceed that.
TimerLines timerLines(const FramePassTimes& passes) {
    TimerLines out;
    for (const PassTimes& pass : passes) {
        float ms = pass.ms;
        for (size_t b = 0; b < pass.bufferCount; ++b) ms += pass.bufferMs[b];
        out.lines[out.count++] = {pass.label, ms, 0};
    }
    // A second loop, so that all passes come before the first buffer; draw relies on this to keep
    // the GPU row unbroken.
    for (const PassTimes& pass : passes) {
        for (size_t b = 0; b < pass.bufferCount; ++b)
            out.lines[out.count++] = {pass.bufferLabels[b], pass.bufferMs[b], 1};
    }
    return out;
}

// A timer without a finished sample reads 0 rather than touching an empty list.
static float latest(const PassTimer& timer) { return timer.samples().empty() ? 0.0f : timer.samples().back(); }

FramePassTimes passTimesOf(const Demo& demo) {
    FramePassTimes passes;
    const std::vector<Demo::LabelledTimer>& timers = demo.passTimers();
    // With fewer timers than passes, the rest keep an empty label and 0 ms.
    for (size_t i = 0; i < passes.size() && i < timers.size(); ++i) {
        PassTimes& pass = passes[i];
        pass.label = timers[i].label;
        pass.ms = latest(timers[i].timer);
        // Only the first two timers, ping and pong, belong to scenes and can have buffers.
        const SceneMemory* memory = i < 2 ? demo.drawnMemory(static_cast<int>(i)) : nullptr;
        if (!memory) continue;
        // Clamped because the label and time arrays have a fixed size.
        pass.bufferCount = std::min(memory->buffers.size(), kMaxBuffers);
        for (size_t b = 0; b < pass.bufferCount; ++b) {
            // Points into the buffer's own name without copying it, so the result must not outlive
            // the demo's scene memory.
            pass.bufferLabels[b] = memory->buffers[b].name.c_str();
            pass.bufferMs[b] = latest(memory->bufferTimers[b]);
        }
    }
    return passes;
}

// Depth 1 is left out because depth 0 already contains it: the pass above counts as 3.5 ms, not
// 5.0.
float frameGpuMs(const FramePassTimes& passes) {
    float ms = 0.0f;
    const TimerLines lines = timerLines(passes);
    for (size_t i = 0; i < lines.count; ++i)
        if (lines.lines[i].depth == 0) ms += lines.lines[i].ms;
    return ms;
}

// The unit is chosen before rounding, so 999999 bytes read "memory 1000 kB" and 1000000 read
// "memory 1 MB".
std::string memoryText(size_t bytes) {
    if (bytes == 0) return "";
    char text[48];
    if (bytes < 1000000)
        std::snprintf(text, sizeof text, "memory %.0f kB", static_cast<double>(bytes) / 1e3);
    else
        std::snprintf(text, sizeof text, "memory %.0f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

// Stores one value in each history per call, so the two graphs cover the same frames.
void Overlay::record(float cpuFrameMs, const FramePassTimes& passes) {
    cpu_.push(cpuFrameMs);
    gpu_.push(frameGpuMs(passes));
}

namespace {

std::string sceneName(const std::vector<SceneEntry>* scenes, int index) {
    return scenes ? sceneLabel(*scenes, index) : "?";
}

// Three to a line, so that a small window still shows the rest.
void uniformTable(const char* heading, const ShaderProgram* program, double row) {
    // A program without track-driven uniforms gets no heading either.
    if (!program || program->rocketUniforms.empty()) return;
    ImGui::TextDisabled("%-9s", heading);
    int column = 0;
    for (const UniformReading& reading : readTrackUniforms(program->rocketUniforms, row)) {
        // The line is broken before a fourth value, not after a third, so a multiple of three
        // leaves no blank line. Seven uniforms take lines of 3, 3 and 1, with the blank heading
        // keeping the columns aligned.
        if (column == 3) {
            ImGui::TextDisabled("%-9s", "");
            column = 0;
        }
        ImGui::SameLine();
        ImGui::Text("%-12s %8.3f ", reading.name.c_str(), reading.value);
        ++column;
    }
}

// Shows the text unformatted, so a percent sign in a compiler message is printed as it is.
void errorText(const std::string* error) {
    if (!error || error->empty()) return;
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.45f, 0.4f, 1.0f));
    ImGui::TextUnformatted(error->c_str());
    ImGui::PopStyleColor();
}

}  // namespace

// The pointers in `in` may be null: each section tests its own and is left out or shows "?"
// instead.
void Overlay::draw(const OverlayInput& in) {
    if (!visible) return;
    ImGui::SetNextWindowPos(ImVec2(8.0f, 8.0f), ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0.7f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove;
    if (!ImGui::Begin("quillmoth studio", nullptr, flags)) {
        // ImGui wants End() for every Begin(), even one that returned false.
        ImGui::End();
        return;
    }
    ImGui::TextUnformatted(positionText(in.row, in.seconds, in.tempo).c_str());
    if (in.transport.paused) {
        ImGui::SameLine();
        ImGui::TextUnformatted("   paused");
    }
    if (in.transport.looping) {
        ImGui::SameLine();
        ImGui::Text("   loop %.0f-%.0f", in.transport.loopStart, in.transport.loopEnd);
    }
    ImGui::Text("ping %d %s   pong %d %s", in.pingIndex, sceneName(in.scenes, in.pingIndex).c_str(), in.pongIndex,
                sceneName(in.scenes, in.pongIndex).c_str());

    ImGui::Separator();
    uniformTable("ping", in.ping, in.row);
    // One program on both sides has the same values at the same row, so its table is shown once.
    if (in.pong != in.ping) uniformTable("pong", in.pong, in.row);
    uniformTable("composite", in.composite, in.row);

    ImGui::Separator();
    ImGui::TextDisabled("GPU ms   ");
    if (in.passes) {
        const TimerLines lines = timerLines(*in.passes);
        for (size_t i = 0; i < lines.count; ++i) {
            const TimerLine& line = lines.lines[i];
            // SameLine puts a pass on the line begun by the "GPU ms" heading. A buffer starts a
            // new line with a blank heading and an indent.
            if (line.depth == 0) {
                ImGui::SameLine();
            } else {
                ImGui::TextDisabled("%-9s", "");
                ImGui::SameLine();
                ImGui::TextUnformatted("  ");
                ImGui::SameLine();
            }
            ImGui::Text("%s %.2f ", line.label, line.ms);
        }
    }
    ImGui::TextDisabled("CPU ms   ");
    ImGui::SameLine();
    ImGui::Text("frame %.2f", in.cpuFrameMs);
    const std::string memory = memoryText(in.memoryBytes);
    if (!memory.empty()) ImGui::TextUnformatted(memory.c_str());
    char label[48];
    // The leading ## in the plot names hides them but still gives each graph its own ID. offset()
    // tells PlotLines where the ring begins, and FLT_MAX as the upper limit leaves the scale to
    // the largest value shown.
    std::snprintf(label, sizeof label, "GPU %.1f ms", gpu_.latest());
    ImGui::PlotLines("##gpu", gpu_.values(), gpu_.count(), gpu_.offset(), label, 0.0f, FLT_MAX, ImVec2(220, 36));
    ImGui::SameLine();
    std::snprintf(label, sizeof label, "CPU %.1f ms", cpu_.latest());
    ImGui::PlotLines("##cpu", cpu_.values(), cpu_.count(), cpu_.offset(), label, 0.0f, FLT_MAX, ImVec2(220, 36));

    // An error counts only if it is set and not empty, so the heading never stands above nothing.
    const auto said = [](const std::string* error) { return error && !error->empty(); };
    if (said(in.shaderError) || said(in.trackError) || said(in.pictureError)) {
        ImGui::Separator();
        ImGui::TextDisabled("last reload error");
        errorText(in.shaderError);
        errorText(in.trackError);
        errorText(in.pictureError);
    }
    if (in.shaderNotes && !in.shaderNotes->empty()) {
        ImGui::Separator();
        ImGui::TextDisabled("compilers' notes on the last save");
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.85f, 0.4f, 1.0f));
        ImGui::TextUnformatted(in.shaderNotes->c_str());
        ImGui::PopStyleColor();
    }
    if (in.probeNotes && !in.probeNotes->empty()) {
        ImGui::Separator();
        ImGui::TextDisabled("the last not-a-number probe (F5)");
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.85f, 0.4f, 1.0f));
        // The notes are passed as an argument, not as the format, so a percent sign in them isn't
        // read as a conversion.
        ImGui::TextWrapped("%s", in.probeNotes->c_str());
        ImGui::PopStyleColor();
    }
    ImGui::End();
}
