/*
 * Renders each frame in four timed passes and ends the run with the music. Two scenes, chosen by
 * sync tracks at the music's current row, are drawn into the ping and pong targets; the composite
 * pass reads both, along with state kept in the previous composite; the present pass draws a
 * composite to the window. The two composite targets swap roles by a parity flag that flips once a
 * frame, so the composite pass never samples the target it writes. setUp must succeed before frame
 * is called, since frame dereferences what setUp builds, and shutDown comes last.
 */
#include "app/demo.h"

#include "app/debug_gui.h"
#include "app/scene_table.h"
#include "app/sync_base_path.h"
#include "app/window.h"
#include "gl/gl.h"
#include "music/music_clock.h"

#include <cmath>
#include <cstdio>

namespace {

// The targets' size until a frame reports a size change; from then on they follow the window.
const int kTargetWidth = 1920;
const int kTargetHeight = 1080;
const uint32_t kTimerSamples = 5;

const AttachmentSpec kCompositeState = {GL_RGBA32F, GL_RGBA, GL_FLOAT, GL_LINEAR, GL_LINEAR,
                                        GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};

// Uniform names are made once so that no frame builds a string.
const std::string kTime = "uTime";
const std::string kResolution = "uRes";
const std::string kQuad = "uQuad";

enum class SamplerSource { Ping, Pong, ReadComposite };

struct SamplerInput {
    std::string uniform;
    SamplerSource source;
    // Index within the source target's attachment list, not a texture unit.
    GLuint attachment;
};

// Composite inputs; input n is bound to texture unit n.
const SamplerInput kCompositeInputs[] = {
    {"uScenePingColorDepth", SamplerSource::Ping, 0},
    {"uScenePongColorDepth", SamplerSource::Pong, 0},
    {"uPrevPing", SamplerSource::ReadComposite, 1},
    {"uPrevPong", SamplerSource::ReadComposite, 2},
    {"uFlow", SamplerSource::ReadComposite, 3},
    {"uColorFeedback", SamplerSource::ReadComposite, 4},
};
// The first unit after the composite's six inputs, which take units 0 to 5, so presenting leaves
// their bindings alone.
const GLenum kPresentUnit = GL_TEXTURE6;

void bindDrawFramebufferZero() { glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0); }

}  // namespace

int Demo::sceneIndex(double trackValue, int sceneCount) {
    // Out-of-range values are settled in double precision first: narrowing
    // them to float, or a huge float to int, would be undefined.
    if (std::isnan(trackValue) || trackValue <= -1.0) return 0;
    if (trackValue >= sceneCount) return sceneCount - 1;
    const int truncated = static_cast<int>(static_cast<float>(trackValue));
    // Rounding to float can reach the count: with 30 scenes, 29.99999999 is below 30 as a double
    // but becomes 30.0f, so it is brought back to 29 here. Likewise -0.99999999999 becomes -1.0f,
    // which the next line turns into 0.
    if (truncated > sceneCount - 1) return sceneCount - 1;
    return truncated < 0 ? 0 : truncated;
}

int Demo::setUp(Window& window, DebugGui& debugGui) {
    (void)window;
    quad_.emplace();

    const std::string musicPath = std::string("./res/") + "vexel_aineet.wav";
    MusicClock& clock = MusicClock::instance();
    if (!clock.open(musicPath.c_str(), kBeatsPerMinute, kRowsPerBeat)) {
        debugGui.shutdown();
        return 1;
    }

    std::string basePath;
    if (!syncBasePath("./res/rocket/sync", basePath)) return 1;
    syncDevice_ = SyncDevice::create(basePath.c_str());
    if (!syncDevice_) {
        std::printf("[rocket] Failed to create device\n");
        return 1;
    }

    // Order matters: a scene's position in kSceneTable is the index that sceneIndex picks.
    for (const SceneEntry& scene : kSceneTable) {
        scenes_.emplace_back(scene.name, syncDevice_.get(), kVertexFile, fragmentPath(scene), "");
    }
    composite_.emplace(kCompositeProgram.name, syncDevice_.get(), kVertexFile, fragmentPath(kCompositeProgram), "");
    present_.emplace(kPresentProgram.name, syncDevice_.get(), kVertexFile, fragmentPath(kPresentProgram), "");

    // Either track may be null; frame then uses 0.0, which selects scene 0.
    pingTrack_ = syncDevice_->findOrLoadTrack("pingScene");
    pongTrack_ = syncDevice_->findOrLoadTrack("pongScene");

    // frame picks the timers by position, 0 to 3, so this order must match its passes.
    for (const char* label : {"ScenePing", "ScenePong", "Composite", "Quad"}) {
        timers_.push_back({label, PassTimer(kTimerSamples)});
    }

    const std::vector<AttachmentSpec> sceneList = {kSceneColourAttachment};
    // Attachment 0 is the picture the present pass shows; 1 to 4 are float state that the next
    // frame's composite reads back, by the attachment numbers in kCompositeInputs.
    const std::vector<AttachmentSpec> compositeList = {kSceneColourAttachment, kCompositeState, kCompositeState,
                                                       kCompositeState, kCompositeState};
    ping_.emplace(kTargetWidth, kTargetHeight, sceneList, 0, 0);
    pong_.emplace(kTargetWidth, kTargetHeight, sceneList, 0, 0);
    compositeA_.emplace(kTargetWidth, kTargetHeight, compositeList, 0, 0);
    compositeB_.emplace(kTargetWidth, kTargetHeight, compositeList, 0, 0);
    // The first frame reads feedback and presents a target nothing has drawn
    // into yet: start them black rather than with undefined memory.
    for (RenderTarget* target : {&*ping_, &*pong_, &*compositeA_, &*compositeB_}) target->clear();

    // Started last, so that the music doesn't run on while programs and targets are built.
    clock.play();
    return 0;
}

void Demo::setTimeAndResolution(ShaderProgram& program, float time, const Window& window) {
    program.setFloat(kTime, time);
    program.setVec2(kResolution, static_cast<float>(window.width()), static_cast<float>(window.height()));
}

void Demo::scenePass(ShaderProgram& program, RenderTarget& target, PassTimer& timer, double row,
                     float time, const Window& window) {
    timer.start();
    program.bind(row);
    target.bind();
    setTimeAndResolution(program, time, window);
    quad_->draw();
    bindDrawFramebufferZero();
    timer.end();
}

void Demo::frame(Window& window, bool sizeChanged) {
    if (sizeChanged) {
        // The old contents, feedback included, don't survive: start black.
        for (RenderTarget* target : {&*ping_, &*pong_, &*compositeA_, &*compositeB_}) {
            target->resize(window.width(), window.height());
            target->clear();
        }
    }

    MusicClock& clock = MusicClock::instance();
    // Read once, so that all four passes of the frame share one row.
    const double row = clock.currentRow();
    const int sceneCount = static_cast<int>(scenes_.size());
    const int pingIndex = sceneIndex(pingTrack_ ? pingTrack_->valueAt(row) : 0.0, sceneCount);
    const int pongIndex = sceneIndex(pongTrack_ ? pongTrack_->valueAt(row) : 0.0, sceneCount);

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const float time = static_cast<float>(clock.currentSeconds());

    // Both tracks may select the same scene; its program is then drawn into each target in turn.
    scenePass(scenes_[pingIndex], *ping_, timers_[0].timer, row, time, window);
    scenePass(scenes_[pongIndex], *pong_, timers_[1].timer, row, time, window);

    PassTimer& compositeTimer = timers_[2].timer;
    compositeTimer.start();
    composite_->bind(row);
    writtenComposite().bind();
    setTimeAndResolution(*composite_, time, window);
    for (size_t unit = 0; unit < std::size(kCompositeInputs); ++unit) {
        const SamplerInput& input = kCompositeInputs[unit];
        const RenderTarget& source = input.source == SamplerSource::Ping   ? *ping_
                                     : input.source == SamplerSource::Pong ? *pong_
                                                                           : readComposite();
        // For unit 2, for example, attachment 1 of the composite being read goes to GL_TEXTURE2
        // and is sampled as uPrevPing.
        source.bindAttachment(input.attachment, GL_TEXTURE0 + static_cast<GLenum>(unit),
                              composite_->uniformLocation(input.uniform));
    }
    quad_->draw();
    bindDrawFramebufferZero();
    compositeTimer.end();

    PassTimer& presentTimer = timers_[3].timer;
    presentTimer.start();
    present_->bind(row);
    setTimeAndResolution(*present_, time, window);
    // Shows the composite that was read, not the one just written, so the picture is one frame
    // behind: the first frame writes B and shows the cleared A, the second writes A and shows B.
    // It lands in the window because the composite pass left framebuffer 0 bound.
    readComposite().bindAttachment(0, kPresentUnit, present_->uniformLocation(kQuad));
    quad_->draw();
    presentTimer.end();
    // Flipped only after presenting: the composite and present passes must agree on which target
    // is read.
    frameParity_ = !frameParity_;

    if (!clock.isPlaying()) window.requestClose();
}

// No frame may follow: the track pointers came from the device and aren't cleared here.
void Demo::shutDown() {
    syncDevice_.reset();
    MusicClock::instance().close();
}
