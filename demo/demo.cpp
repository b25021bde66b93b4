#include "demo/demo.h"

#include "demo/scene_pass.h"
#include "demo/scene_table.h"
#include "demo/sync_base_path.h"
#include "gl/gl.h"
#include "image/picture_file.h"
#include "music/music_clock.h"
#include "platform/debug_gui.h"
#include "platform/window.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {

const int kTargetWidth = 1920;
const int kTargetHeight = 1080;

const AttachmentSpec kCompositeState = {GL_RGBA32F, GL_RGBA,          GL_FLOAT,        GL_LINEAR,
                                        GL_LINEAR,  GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};

// Uniform names are made once so that no frame builds a string.
const std::string kQuad = "uQuad";
const std::string kTimeStep = "uTimeStep";

enum class SamplerSource { Ping, Pong, ReadComposite };

struct SamplerInput {
    std::string uniform;
    SamplerSource source;
    GLuint attachment;
};

// Composite inputs; input n is bound to texture unit n.
const SamplerInput kCompositeInputs[] = {
    {"uScenePingColorDepth", SamplerSource::Ping, 0}, {"uScenePongColorDepth", SamplerSource::Pong, 0},
    {"uPrevPing", SamplerSource::ReadComposite, 1},   {"uPrevPong", SamplerSource::ReadComposite, 2},
    {"uFlow", SamplerSource::ReadComposite, 3},       {"uColorFeedback", SamplerSource::ReadComposite, 4},
};
const GLenum kPresentUnit = GL_TEXTURE6;

}  // namespace

int Demo::sceneIndex(double trackValue, int sceneCount) {
    // Out-of-range values are settled in double precision first: narrowing
    // them to float, or a huge float to int, would be undefined.
    if (std::isnan(trackValue) || trackValue <= -1.0) return 0;
    if (trackValue >= sceneCount) return sceneCount - 1;
    const int truncated = static_cast<int>(static_cast<float>(trackValue));
    if (truncated > sceneCount - 1) return sceneCount - 1;
    return truncated < 0 ? 0 : truncated;
}

DemoBuildOptions demoBuildOptions(const ProductionReading& reading) {
    DemoBuildOptions options;
    options.scenes = reading.production.scenes;
    options.pictures = reading.production.pictures;
    options.pictureData = &reading.pictures;
    options.musicPath = reading.production.musicPath();
    return options;
}

int Demo::setUp(Window& window, DebugGui& debugGui, const ProductionReading& reading) {
    (void)window;
    quad_.emplace();
    const Production& production = reading.production;

    const std::string musicPath = production.musicPath();
    MusicClock& clock = MusicClock::instance();
    if (!clock.open(musicPath.c_str(), production.tempo.beatsPerMinute, production.tempo.rowsPerBeat)) {
        debugGui.shutdown();
        return 1;
    }
    if (!build(kTargetWidth, kTargetHeight, demoBuildOptions(reading))) return 1;

    clock.play();
    return 0;
}

bool Demo::build(int targetWidth, int targetHeight, const DemoBuildOptions& options) {
    if (!quad_) quad_.emplace();

    std::string basePath;
    if (!syncBasePath("./" + trackBasePath(), basePath)) return false;
    syncDevice_ = SyncDevice::create(basePath.c_str());
    if (!syncDevice_) {
        std::printf("[rocket] Failed to create device\n");
        return false;
    }

    sceneEntries_ = options.scenes;
    memory_.clear();
    memory_.resize(options.scenes.size());
    for (size_t i = 0; i < options.scenes.size(); ++i) {
        const SceneEntry& scene = options.scenes[i];
        memory_[i].attachment = options.memoryAttachment;
        // A scene's buffers are built before it, as they are drawn.
        memory_[i].buffers.reserve(scene.buffers.size());
        for (const BufferEntry& buffer : scene.buffers) {
            memory_[i].buffers.emplace_back(bufferProgramName(scene, buffer), syncDevice_.get(), kVertexFile,
                                            std::string(kShaderDirectory) + buffer.fragmentFile, "",
                                            options.reportMode);
        }
        scenes_.emplace_back(scene.name, syncDevice_.get(), kVertexFile, fragmentPath(scene), "", options.reportMode);
    }
    composite_.emplace(kCompositeProgram.name, syncDevice_.get(), kVertexFile, fragmentPath(kCompositeProgram), "",
                       options.reportMode);
    present_.emplace(kPresentProgram.name, syncDevice_.get(), kVertexFile, fragmentPath(kPresentProgram), "",
                     options.reportMode);
    if (options.refuseUnbuilt) {
        bool unbuilt = false;
        const auto say = [&unbuilt](const ShaderProgram& program, const std::string& path) {
            if (program.programId != 0) return;
            std::printf("[demo] %s (%s) did not build\n", path.c_str(), program.name.c_str());
            unbuilt = true;
        };
        const size_t first = scenes_.size() - options.scenes.size();
        for (size_t i = 0; i < options.scenes.size(); ++i) {
            const SceneEntry& scene = options.scenes[i];
            for (size_t b = 0; b < scene.buffers.size(); ++b)
                say(memory_[i].buffers[b], std::string(kShaderDirectory) + scene.buffers[b].fragmentFile);
            say(scenes_[first + i], fragmentPath(scene));
        }
        say(*composite_, fragmentPath(kCompositeProgram));
        say(*present_, fragmentPath(kPresentProgram));
        if (unbuilt) return false;
    }

    pingTrack_ = syncDevice_->findOrLoadTrack(kPingSceneTrack);
    pongTrack_ = syncDevice_->findOrLoadTrack(kPongSceneTrack);

    for (const char* label : {"ScenePing", "ScenePong", "Composite", "Quad"}) {
        timers_.push_back({label, PassTimer(kPassTimerSamples)});
    }

    const std::vector<AttachmentSpec> sceneList = {options.sceneAttachment};
    const std::vector<AttachmentSpec> compositeList = {options.sceneAttachment, kCompositeState, kCompositeState,
                                                       kCompositeState, kCompositeState};
    ping_.emplace(targetWidth, targetHeight, sceneList, 0, 0);
    pong_.emplace(targetWidth, targetHeight, sceneList, 0, 0);
    compositeA_.emplace(targetWidth, targetHeight, compositeList, 0, 0);
    compositeB_.emplace(targetWidth, targetHeight, compositeList, 0, 0);
    // The first frame reads feedback and presents a target nothing has drawn
    // into yet: start them black rather than with undefined memory.
    clearFeedback();
    static const std::vector<Picture> kNoPictures;
    if (!inputs_.build(options.pictures, options.pictureData ? *options.pictureData : kNoPictures, options.musicPath))
        return false;
    // What each scene reads is settled now: its lines at start-up, nothing
    // allocated when it first comes on screen. Memory the driver can't give
    // fails start-up rather than drawing garbage.
    bool memoryMade = true;
    for (size_t scene = 0; scene < scenes_.size(); ++scene) memoryMade = settleMemory(scene) && memoryMade;
    return memoryMade;
}

bool Demo::settleMemory(size_t scene) {
    const SceneEntry& entry = sceneEntries_[scene];
    SceneMemory& memory = memory_[scene];
    memory.settleNeeds(inputs_, scenes_[scene], entry);
    if (!memory.active || memory.made() || memory.failed) return !memory.failed;
    const TargetCheck check = memory.makeTargets(targetWidth(), targetHeight());
    if (!check.ok()) {
        std::printf("[demo] %s\n", memoryTargetFailure(entry.name, check, targetWidth(), targetHeight()).c_str());
        memory.failed = true;
        return false;
    }
    memory.clear();
    return true;
}

std::vector<int> Demo::memoryScenesAt(double row) const {
    const int sceneCount = static_cast<int>(scenes_.size());
    std::vector<int> scenes;
    for (SyncTrack* track : {pingTrack_, pongTrack_}) {
        const int scene = sceneIndex(track ? track->valueAt(row) : 0.0, sceneCount);
        if (memory_[static_cast<size_t>(scene)].drawsWithMemory() &&
            std::find(scenes.begin(), scenes.end(), scene) == scenes.end())
            scenes.push_back(scene);
    }
    return scenes;
}

size_t Demo::memoryTargetBytes() const {
    size_t bytes = 0;
    for (const SceneMemory& memory : memory_) bytes += memory.targetBytes();
    return bytes;
}

void Demo::resizeTargets(int width, int height) {
    for (RenderTarget* target : {&*ping_, &*pong_, &*compositeA_, &*compositeB_}) target->resize(width, height);
    for (SceneMemory& memory : memory_) memory.resize(width, height);
    // The old contents, feedback and memory included, don't survive: start black.
    clearFeedback();
}

void Demo::clearFeedback() {
    for (RenderTarget* target : {&*ping_, &*pong_, &*compositeA_, &*compositeB_}) target->clear();
    // Scenes' memory is part of time as the composite's feedback is.
    for (SceneMemory& memory : memory_) memory.clear();
    anyFrame_ = false;
}

void Demo::frame(Window& window, bool sizeChanged) {
    if (sizeChanged) resizeTargets(window.width(), window.height());

    // The clock's smoothing advances with each read: the row first, then the
    // time, once each per frame.
    MusicClock& clock = MusicClock::instance();
    FrameInput input;
    input.row = clock.currentRow();
    input.seconds = clock.currentSeconds();
    // Since the last frame drawn (the music starts at 0 before the first).
    input.timeStep = std::max(0.0, input.seconds - lastInput_.seconds);
    input.width = window.width();
    input.height = window.height();
    input.framebuffer = 0;

    render(input);

    if (!clock.isPlaying()) window.requestClose();
}

void Demo::render(const FrameInput& input) {
    const auto bindOutput = [&input] { glBindFramebuffer(GL_DRAW_FRAMEBUFFER, input.framebuffer); };
    bindOutput();
    // The same time again (a paused studio) draws the frame that time had.
    repeatedFrame_ = anyFrame_ && input.seconds == lastInput_.seconds;
    if (!repeatedFrame_) ++frameSerial_;
    anyFrame_ = true;
    lastInput_ = input;

    const double row = input.row;
    const int sceneCount = static_cast<int>(scenes_.size());
    lastPingIndex_ = sceneIndex(pingTrack_ ? pingTrack_->valueAt(row) : 0.0, sceneCount);
    lastPongIndex_ = sceneIndex(pongTrack_ ? pongTrack_->valueAt(row) : 0.0, sceneCount);

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const float time = static_cast<float>(input.seconds);
    const float timeStep = static_cast<float>(input.timeStep);
    // iFrame of a scene in the mainImage form; counted past int's range it
    // stays at the last value rather than wrap negative.
    const int frame = framesRendered_ < INT_MAX ? static_cast<int>(framesRendered_) : INT_MAX;
    ++framesRendered_;

    inputs_.setFrameTime(input.seconds, input.timeStep);
    const RenderTarget* sceneTargets[] = {&*ping_, &*pong_};
    const int sceneIndices[] = {lastPingIndex_, lastPongIndex_};
    for (int pass = 0; pass < 2; ++pass) {
        PassTimer& timer = timers_[pass].timer;
        const int scene = sceneIndices[pass];
        drawnMemory_[pass] = nullptr;
        if (pass == 1 && scene == sceneIndices[0] && memory_[static_cast<size_t>(scene)].drawsWithMemory()) {
            // One scene on both sides: its memory moves once a frame, so the
            // second side is a copy of the first.
            timer.start();
            copyPicture(*ping_, *pong_);
        } else {
            drawScenePass(pass, scene, *sceneTargets[pass], row, time, input.width, input.height, timeStep, frame);
        }
        bindOutput();
        timer.end();
    }

    PassTimer& compositeTimer = timers_[2].timer;
    compositeTimer.start();
    composite_->bind(row);
    writtenComposite().bind();
    glViewport(0, 0, targetWidth(), targetHeight());
    setTimeAndResolution(*composite_, time, input.width, input.height);
    // Productions whose composite has no time step keep working, without a
    // message every frame.
    if (composite_->uniforms.count(kTimeStep) != 0) {
        composite_->setFloat(kTimeStep, timeStep);
    }
    for (size_t unit = 0; unit < std::size(kCompositeInputs); ++unit) {
        const SamplerInput& samplerInput = kCompositeInputs[unit];
        const RenderTarget& source = samplerInput.source == SamplerSource::Ping   ? *ping_
                                     : samplerInput.source == SamplerSource::Pong ? *pong_
                                                                                  : readComposite();
        source.bindAttachment(samplerInput.attachment, GL_TEXTURE0 + static_cast<GLenum>(unit),
                              composite_->uniformLocation(samplerInput.uniform));
    }
    quad_->draw();
    bindOutput();
    compositeTimer.end();

    PassTimer& presentTimer = timers_[3].timer;
    presentTimer.start();
    present_->bind(row);
    glViewport(0, 0, input.width, input.height);
    setTimeAndResolution(*present_, time, input.width, input.height);
    const RenderTarget& presented = input.presentCurrent ? writtenComposite() : readComposite();
    presented.bindAttachment(0, kPresentUnit, present_->uniformLocation(kQuad));
    quad_->draw();
    presentTimer.end();
    frameParity_ = !frameParity_;
}

void Demo::drawScenePass(int pass, int scene, const RenderTarget& target, double row, float time, int width, int height,
                         float timeStep, int frame) {
    const SceneEntry& entry = sceneEntries_[static_cast<size_t>(scene)];
    SceneMemory& memory = memory_[static_cast<size_t>(scene)];
    ShaderProgram& program = scenes_[static_cast<size_t>(scene)];
    PassTimer& timer = timers_[static_cast<size_t>(pass)].timer;
    // A reload may ask for more than set-up made.
    if (memory.active && !memory.made()) settleMemory(static_cast<size_t>(scene));
    if (!memory.drawsWithMemory()) {
        timer.start();
        drawScene(program, target, *quad_, inputs_, entry.channels, row, time, width, height, timeStep, frame);
        return;
    }
    if (repeatedFrame_ && memory.drawnFrame == frameSerial_)
        memory.swap();  // back to the memory this frame was drawn from
    else if (memory.drawnFrame != frameSerial_ - 1)
        memory.clear();  // off screen the frame before: it starts from nothing

    MemoryDraw draw;
    draw.scene = &program;
    draw.entry = &entry;
    draw.quad = &*quad_;
    draw.inputs = &inputs_;
    draw.row = row;
    draw.time = time;
    draw.width = width;
    draw.height = height;
    draw.timeStep = timeStep;
    draw.frame = frame;
    // Each buffer's query ends before the scene's begins: they can't nest.
    memory.drawBuffers(draw, true);
    timer.start();
    memory.drawScene(draw, target);
    memory.drawnFrame = frameSerial_;
    if (!memory.buffers.empty()) drawnMemory_[pass] = &memory;
}

void Demo::shutDown() {
    syncDevice_.reset();
    MusicClock::instance().close();
}
