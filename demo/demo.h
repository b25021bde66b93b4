// The demo: its objects, set up once, and the per-frame pass graph.
#pragma once

#include "demo/frame_input.h"
#include "demo/production.h"
#include "demo/scene_inputs.h"
#include "demo/scene_memory.h"
#include "demo/scene_table.h"
#include "gpu/fullscreen_quad.h"
#include "gpu/pass_timer.h"
#include "gpu/render_target.h"
#include "shader/shader_program.h"
#include "sync/sync_device.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DebugGui;
class Window;

// How Demo::build builds: the player's defaults unless a program asks for
// other ones.
struct DemoBuildOptions {
    // How the programs' compile logs are read.
    CompileReportMode reportMode = CompileReportMode::ByVendor;
    // The scenes, in the order the scene tracks select them.
    std::vector<SceneEntry> scenes = shippedScenes();
    // The production's pictures and their decoded pixels (one each, in
    // order; none without), uploaded by build().
    std::vector<PictureEntry> pictures;
    const std::vector<Picture>* pictureData = nullptr;
    // What the spectrum is made of, decoded when a scene first reads it.
    std::string musicPath = Production().musicPath();
    // A program that does not build fails the whole build, each one named,
    // for a program that must not pass black frames off as the production.
    bool refuseUnbuilt = false;
    // What the scenes and the composite's picture are drawn into; a probe
    // for non-finite values asks for 32-bit floats, which keep every value.
    AttachmentSpec sceneAttachment = kSceneColourAttachment;
    // What scenes' memory targets are made of; a test gives one the driver
    // can't draw into.
    AttachmentSpec memoryAttachment = kMemoryAttachment;
};

// The options that draw the production as its file describes it.
DemoBuildOptions demoBuildOptions(const ProductionReading& reading);

class Demo {
public:
    // The player's set-up: opens the music, builds everything and starts the
    // music; gives 0, or the exit status of a start-up failure (after
    // printing why).
    int setUp(Window& window, DebugGui& debugGui, const ProductionReading& production);
    // The player's frame: the music clock and the window's size into render().
    void frame(Window& window, bool sizeChanged);
    void shutDown();

    // Builds the demo's objects from ./res with targets of the given size,
    // without touching the music: the sync device, the 32 programs, the scene
    // tracks, the timers, the targets (cleared) and the scenes' inputs. False
    // after printing why.
    bool build(int targetWidth, int targetHeight, const DemoBuildOptions& options = {});

    // The pass graph: one frame from its inputs alone. Expects the quad and
    // objects of build(); leaves input.framebuffer bound for drawing.
    void render(const FrameInput& input);

    // New storage for the four targets, cleared: no old feedback survives.
    void resizeTargets(int width, int height);
    // Clears the four targets, e.g. after a jump in time.
    void clearFeedback();

    // The scene index that a scene track's value selects: truncated toward
    // zero and clamped to the table; NaN selects 0.
    static int sceneIndex(double trackValue, int sceneCount);

    // Which composite target a frame writes and which it reads.
    RenderTarget& writtenComposite() { return frameParity_ ? *compositeA_ : *compositeB_; }
    RenderTarget& readComposite() { return frameParity_ ? *compositeB_ : *compositeA_; }

    const RenderTarget& pingTarget() const { return *ping_; }
    const RenderTarget& pongTarget() const { return *pong_; }

    // The GPU time of each pass, most recent samples last. A scene pass that
    // draws buffers times them first, each on its own (drawnMemory()), and
    // then only the scene: its whole time is the sum.
    struct LabelledTimer {
        const char* label;
        PassTimer timer;
    };
    const std::vector<LabelledTimer>& passTimers() const { return timers_; }
    // The memory whose buffers the last render() drew in scene pass `pass`
    // (0 ping, 1 pong), with their programs and timers; null for a scene
    // without buffers, or a side that copied the other.
    const SceneMemory* drawnMemory(int pass) const { return drawnMemory_[pass]; }

    // The scenes with memory that the scene tracks put on screen at `row`.
    std::vector<int> memoryScenesAt(double row) const;
    // Scene `index`'s buffer programs, in file order (none for most).
    std::vector<ShaderProgram>& bufferPrograms(size_t index) { return memory_[index].buffers; }
    // The GPU memory of every scene's memory targets, in bytes.
    size_t memoryTargetBytes() const;

    std::vector<ShaderProgram>& scenePrograms() { return scenes_; }
    const std::vector<SceneEntry>& sceneEntries() const { return sceneEntries_; }
    SceneInputs& sceneInputs() { return inputs_; }
    ShaderProgram& compositeProgram() { return *composite_; }
    ShaderProgram& presentProgram() { return *present_; }
    SyncDevice* syncDevice() { return syncDevice_.get(); }
    int targetWidth() const { return ping_->width(); }
    int targetHeight() const { return ping_->height(); }
    // The scenes the last render() chose.
    int lastPingIndex() const { return lastPingIndex_; }
    int lastPongIndex() const { return lastPongIndex_; }
    // What the last render() drew from.
    const FrameInput& lastInput() const { return lastInput_; }

private:
    // One scene's pass of the frame: its buffers first when it has them,
    // then the scene into `target`, its memory kept as the rules say. Starts
    // the pass's timer after the buffers' (the caller ends it).
    void drawScenePass(int pass, int scene, const RenderTarget& target, double row, float time, int width, int height,
                       float timeStep, int frame);
    // What the scene's passes ask of memory; targets made when it asks.
    // False after printing why when the driver can't make them.
    bool settleMemory(size_t scene);

    std::optional<FullscreenQuad> quad_;
    std::unique_ptr<SyncDevice> syncDevice_;
    std::vector<ShaderProgram> scenes_;
    std::vector<SceneEntry> sceneEntries_;  // what each of scenes_ is, its channels too
    SceneInputs inputs_;
    std::vector<SceneMemory> memory_;  // one for each of scenes_; never moved after build
    // Frames of new time drawn since memory was last cleared; a frame drawn
    // again at the same time keeps the serial.
    int64_t frameSerial_ = 0;
    bool repeatedFrame_ = false;
    bool anyFrame_ = false;  // since memory was last cleared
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
    // Frames render() has drawn since the demo was made.
    int64_t framesRendered_ = 0;
    int lastPingIndex_ = 0;
    int lastPongIndex_ = 0;
    const SceneMemory* drawnMemory_[2] = {nullptr, nullptr};
    FrameInput lastInput_;
};
