// The demo: its objects, set up once, and the per-frame pass graph.
#pragma once

#include "gpu/fullscreen_quad.h"
#include "gpu/pass_timer.h"
#include "gpu/render_target.h"
#include "shader/shader_program.h"
#include "sync/sync_device.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class DebugGui;
class Window;

class Demo {
public:
    // Builds everything and starts the music; gives 0, or the exit status of
    // a start-up failure (after printing why).
    int setUp(Window& window, DebugGui& debugGui);
    void frame(Window& window, bool sizeChanged);
    void shutDown();

    // The scene index that a scene track's value selects: truncated toward
    // zero and clamped to the table; NaN selects 0.
    static int sceneIndex(double trackValue, int sceneCount);

    // Which composite target a frame writes and which it reads.
    RenderTarget& writtenComposite() { return frameParity_ ? *compositeA_ : *compositeB_; }
    RenderTarget& readComposite() { return frameParity_ ? *compositeB_ : *compositeA_; }

    const RenderTarget& pingTarget() const { return *ping_; }
    const RenderTarget& pongTarget() const { return *pong_; }

    // The GPU time of each pass, most recent samples last.
    struct LabelledTimer {
        const char* label;
        PassTimer timer;
    };
    const std::vector<LabelledTimer>& passTimers() const { return timers_; }

private:
    void scenePass(ShaderProgram& program, RenderTarget& target, PassTimer& timer, double row,
                   float time, const Window& window);
    void setTimeAndResolution(ShaderProgram& program, float time, const Window& window);

    std::optional<FullscreenQuad> quad_;
    std::unique_ptr<SyncDevice> syncDevice_;
    std::vector<ShaderProgram> scenes_;
    std::optional<ShaderProgram> composite_;
    std::optional<ShaderProgram> present_;
    SyncTrack* pingTrack_ = nullptr;
    SyncTrack* pongTrack_ = nullptr;
    std::vector<LabelledTimer> timers_;  // "ScenePing", "ScenePong", "Composite", "Quad"
    std::optional<RenderTarget> ping_;
    std::optional<RenderTarget> pong_;
    std::optional<RenderTarget> compositeA_;
    std::optional<RenderTarget> compositeB_;
    bool frameParity_ = false;
};
