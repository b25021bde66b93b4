#include "studio/studio.h"

#include "demo/scene_table.h"
#include "gl/gl.h"
#include "music/wav_file.h"
#include "platform/offscreen_context.h"

#include <imgui.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

const char* const kTrackText = "res/rocket/demo.tracks";
const char* const kTrackDir = "res/rocket";
const char* const kTrackPrefix = "sync";
// The editor's panel takes the window from here down.
constexpr float kPanelTopFraction = 0.55f;

using SteadyClock = std::chrono::steady_clock;

double millisecondsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

// Every program, in the order of the production's scenes, then composite
// and present.
struct ProgramSlot {
    ShaderProgram* program;
    std::string fragmentPath;
};

std::vector<ProgramSlot> programSlots(Demo& demo, const std::vector<SceneEntry>& entries) {
    std::vector<ProgramSlot> slots;
    std::vector<ShaderProgram>& scenes = demo.scenePrograms();
    for (size_t i = 0; i < scenes.size() && i < entries.size(); ++i) {
        slots.push_back({&scenes[i], fragmentPath(entries[i])});
    }
    slots.push_back({&demo.compositeProgram(), fragmentPath(kCompositeProgram)});
    slots.push_back({&demo.presentProgram(), fragmentPath(kPresentProgram)});
    return slots;
}


// The music's strip for the editor; when the file can't be read (the mixer
// may play what this reader refuses), none, which hides the strip.
WaveformPeaks loadWaveform(const std::string& path) {
    WavAudio audio;
    std::string error;
    if (!readWavFile(path, audio, error) || audio.channels <= 0) {
        std::printf("[studio] no music strip: %s\n", error.c_str());
        return WaveformPeaks();
    }
    return waveformPeaks(audio.samples.data(), audio.samples.size() / audio.channels, audio.channels,
                         audio.sampleRate);
}

// Shift makes Left/Right a beat instead of a bar; `,` and `.` step a row.
bool transportKeyOf(SDL_Keycode key, bool shift, TransportKey& out) {
    switch (key) {
    case SDLK_SPACE: out = TransportKey::PlayPause; return true;
    case SDLK_COMMA: out = TransportKey::RowBack; return true;
    case SDLK_PERIOD: out = TransportKey::RowForward; return true;
    case SDLK_LEFT: out = shift ? TransportKey::BeatBack : TransportKey::BarBack; return true;
    case SDLK_RIGHT: out = shift ? TransportKey::BeatForward : TransportKey::BarForward; return true;
    case SDLK_PAGEUP: out = TransportKey::JumpBack; return true;
    case SDLK_PAGEDOWN: out = TransportKey::JumpForward; return true;
    case SDLK_HOME: out = TransportKey::Start; return true;
    case SDLK_l: out = TransportKey::LoopPhrase; return true;
    default: return false;
    }
}

}  // namespace

DemoBuildOptions studioBuild(const Production& production) { return {kStudioReportMode, production.scenes}; }

int runCheck(const Production& production) {
    OffscreenContext context;
    if (!openOffscreenContext(context)) return 1;
    int failed = 0;
    int total = 0;
    bool built = false;
    {
        Demo demo;
        built = demo.build(64, 64, studioBuild(production));
        if (built) {
            for (const ProgramSlot& slot : programSlots(demo, production.scenes)) {
                ++total;
                if (slot.program->programId != 0) continue;
                ++failed;
                std::printf("[studio] check: %s (%s) did not build\n", slot.fragmentPath.c_str(),
                            slot.program->name.c_str());
            }
        }
    }
    closeOffscreenContext(context);
    if (!built) {
        std::printf("[studio] check: the production could not be set up\n");
        return 1;
    }
    std::printf("[studio] check: %d of %d programs built\n", total - failed, total);
    return failed == 0 ? 0 : 1;
}

Studio::Studio(const StudioOptions& options, const Production& production, Window& window, DebugGui& gui, Demo& demo)
    : window_(window), gui_(gui), demo_(demo), production_(production), clock_(MusicClock::instance()) {
    transport_.paused = options.paused;
    transport_.looping = options.looping;
    transport_.loopStart = options.loopStart;
    transport_.loopEnd = options.loopEnd;
    overlay_.visible = options.overlay;
    view_.visible = options.editor;
    logFrames_ = options.logFrames;
    startRow_ = options.hasStartRow ? options.startRow : options.looping ? options.loopStart : 0.0;
}

bool Studio::start() {
    const Tempo& tempo = production_.tempo;
    const std::string music = production_.musicPath();
    if (!clock_.open(music.c_str(), tempo.beatsPerMinute, tempo.rowsPerBeat, true)) return false;
    songRows_ = clock_.durationSeconds() * clock_.rowsPerSecond();
    for (const ProgramSlot& slot : programSlots(demo_, production_.scenes))
        shaders_.watch(*slot.program, kVertexFile, slot.fragmentPath);
    tracks_.emplace(*demo_.syncDevice(), document_, kTrackText, kTrackDir, kTrackPrefix);
    view_.setWaveform(loadWaveform(music));
    watcher_.watchFolderOf(kTrackText);
    watcher_.watchFolder(kTrackDir);
    watcher_.watchFolderOf(demo_.syncDevice()->basePath());
    sayWatcherNotices();
    ImGui::GetIO().IniFilename = nullptr;  // the studio writes no settings into the production

    clock_.play();
    // Paused before the seek, so that the clock stands exactly on the row.
    if (transport_.paused) clock_.pause();
    seek(startRow_, false);
    return true;
}

void Studio::run() {
    while (window_.isRunning()) {
        handleEvents();
        const auto frameStart = SteadyClock::now();
        lookAtFiles(frameStart);
        std::vector<const ShaderProgram*> onScreen = {&demo_.scenePrograms()[demo_.lastPingIndex()],
                                                      &demo_.scenePrograms()[demo_.lastPongIndex()],
                                                      &demo_.compositeProgram(), &demo_.presentProgram()};
        shaders_.rebuild(onScreen, 1);

        frame();
        const float cpuMs = static_cast<float>(millisecondsSince(frameStart));
        overlay_.record(cpuMs, demo_.passTimers());
        drawOverlay(cpuMs);
        window_.swap();
        if (!shownFirst_) {
            shownFirst_ = true;
            std::printf("[studio] first picture at row %.2f\n", row_);
        }

        const bool editDrawn = !edits_.empty() && edits_.front().drawn;
        if (shaders_.hasUnpresented() || seekPending_ || editDrawn) {
            // Measured to the picture really being there.
            glFinish();
            shaders_.framePresented();
            // Each gesture its own line, also when several met in one frame.
            while (!edits_.empty() && edits_.front().drawn) {
                std::printf("[studio] edit (%s): new picture after %.1f ms\n", edits_.front().what,
                            millisecondsSince(edits_.front().start));
                edits_.erase(edits_.begin());
            }
            if (seekPending_) {
                std::printf("[studio] seek to row %.2f: new picture after %.1f ms\n", seekRow_,
                            millisecondsSince(seekStart_));
                seekPending_ = false;
            }
        }
    }
    clock_.close();
}

// The files' stamps are examined when the watcher says one may have
// changed; a rebuild may have read includes from new folders.
void Studio::lookAtFiles(SteadyClock::time_point now) {
    if (watchedGeneration_ != shaders_.filesGeneration()) {
        watchedGeneration_ = shaders_.filesGeneration();
        for (const std::string& path : shaders_.watchedFiles()) watcher_.watchFolderOf(path);
    }
    const bool changed = watcher_.possiblyChanged(std::chrono::duration<double>(now.time_since_epoch()).count());
    sayWatcherNotices();
    if (!changed) return;
    shaders_.look();
    if (tracks_->look()) editor_.forgetMissingKeys();
}

void Studio::sayWatcherNotices() {
    for (const std::string& notice : watcher_.notices()) std::printf("[studio] %s\n", notice.c_str());
    watcher_.clearNotices();
}

void Studio::handleEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // Shift as it stood at each event, in order: a Shift-click can
        // press and let go within one slow frame.
        if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) shiftHeld_ = event.key.keysym.mod & KMOD_SHIFT;
        if (fieldKey(event)) continue;
        if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT)
            view_.pressedAt(static_cast<float>(event.button.x), static_cast<float>(event.button.y), shiftHeld_);
        if (window_.handleEvent(event)) demo_.resizeTargets(window_.width(), window_.height());
        if (event.type != SDL_KEYDOWN) continue;
        const SDL_Keycode key = event.key.keysym.sym;
        if (key == SDLK_F1 && !event.key.repeat) {
            overlay_.visible = !overlay_.visible;
            continue;
        }
        if (editorKey(event.key.keysym)) continue;
        if (event.key.keysym.mod & (KMOD_CTRL | KMOD_ALT)) continue;
        TransportKey transportKey;
        if (!transportKeyOf(key, event.key.keysym.mod & KMOD_SHIFT, transportKey)) continue;
        if (event.key.repeat && (transportKey == TransportKey::PlayPause || transportKey == TransportKey::LoopPhrase))
            continue;
        press(transportKey);
    }
}

// While a field of the editor has the keyboard, every key goes to it:
// typed text, Backspace, Enter and Escape, which closes the field and
// never the studio. True when the event was the field's.
bool Studio::fieldKey(const SDL_Event& event) {
    if (event.type == SDL_TEXTINPUT) {
        if (!view_.fieldOpen()) return false;
        // The key that opened a field is no text for it.
        if (openingText_ == event.text.text) {
            openingText_.clear();
            return true;
        }
        view_.typeText(event.text.text);
        return true;
    }
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return false;
    if (!view_.fieldOpen()) return false;
    if (event.type == SDL_KEYUP) return true;
    openingText_.clear();
    const SDL_Keycode key = event.key.keysym.sym;
    if (key == SDLK_ESCAPE) {
        view_.closeField();
    } else if (key == SDLK_BACKSPACE) {
        view_.backspace();
    } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        if (!view_.valueFieldOpen()) {
            view_.leaveFilter();
        } else if (!tracks_->editable()) {
            view_.closeField();
            std::printf("[studio] %s does not parse: the editor waits until it does\n", kTrackText);
        } else {
            edited(view_.commitValueField(), "value");
        }
    }
    return true;
}

// The editor's keys; true when the key was the editor's.
bool Studio::editorKey(const SDL_Keysym& keysym) {
    const SDL_Keycode key = keysym.sym;
    const bool ctrl = keysym.mod & KMOD_CTRL;
    const bool shift = keysym.mod & KMOD_SHIFT;
    const bool alt = keysym.mod & KMOD_ALT;
    if (key == SDLK_TAB && !ctrl && !alt) {
        view_.visible = !view_.visible;
        return true;
    }
    // Undo and redo work with the panel hidden too.
    if (ctrl && ((key == SDLK_z && shift) || key == SDLK_y)) return edited(editor_.redo(), "redo");
    if (ctrl && key == SDLK_z) return edited(editor_.undo(), "undo");
    if (!view_.visible) return false;

    const double row = row_;
    if (ctrl && key == SDLK_f) {
        view_.focusFilter();
        return true;
    }
    if (ctrl && key == SDLK_c) {
        editor_.copySelection();
        return true;
    }
    if (ctrl && key == SDLK_a) {
        editor_.selectAfter(row);
        return true;
    }
    if ((key == SDLK_EQUALS && shift) || key == SDLK_PLUS || key == SDLK_KP_PLUS) {
        view_.zoom(1.5, row);
        return true;
    }
    if (key == SDLK_MINUS || key == SDLK_KP_MINUS) {
        view_.zoom(1.0 / 1.5, row);
        return true;
    }
    if (key == SDLK_UP || key == SDLK_DOWN) {
        editor_.moveLaneSelection(key == SDLK_UP ? -1 : 1);
        return true;
    }
    if (key == SDLK_EQUALS && !ctrl) {
        view_.openValueField();
        openingText_ = "=";
        return true;
    }
    // What follows changes keys.
    const bool moveKeys = (key == SDLK_LEFT || key == SDLK_RIGHT) && (ctrl || alt);
    const bool changes = (ctrl && key == SDLK_v) || key == SDLK_RETURN || key == SDLK_KP_ENTER ||
                         key == SDLK_INSERT || (key == SDLK_i && !ctrl) || key == SDLK_DELETE || moveKeys ||
                         key == SDLK_LEFTBRACKET || key == SDLK_RIGHTBRACKET;
    if (!changes) return false;
    if (!tracks_->editable()) {
        std::printf("[studio] %s does not parse: the editor waits until it does\n", kTrackText);
        return true;
    }
    if (ctrl && key == SDLK_v) return edited(editor_.paste(row), "paste");
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_INSERT)
        return edited(editor_.insertAtPlayhead(row), "key");
    if (key == SDLK_i) return edited(editor_.cycleInterpolation(), "interpolation");
    if (key == SDLK_DELETE) return edited(editor_.deleteSelection(), "delete");
    if (moveKeys) {
        const int32_t step = alt ? production_.tempo.rowsPerBar() : shift ? production_.tempo.rowsPerBeat : 1;
        return edited(editor_.moveSelection(key == SDLK_LEFT ? -step : step, 0.0f), "move");
    }
    // Time at the playhead: ] inserts, [ removes, a beat (Shift: a bar);
    // Ctrl: in every lane shown.
    const int32_t span = shift ? production_.tempo.rowsPerBar() : production_.tempo.rowsPerBeat;
    return edited(editor_.shiftTime(row, key == SDLK_RIGHTBRACKET ? span : -span, ctrl), "time");
}

// After an editor command: a change goes live and to the files at once.
bool Studio::edited(bool changed, const char* what) {
    if (!changed) return true;
    edits_.push_back(PendingEdit{what, SteadyClock::now(), false});
    tracks_->save();
    editor_.forgetMissingKeys();
    return true;
}

void Studio::press(TransportKey key) {
    const double row = clock_.currentRow();
    if (key == TransportKey::PlayPause && musicEnded()) {
        // At the end, play means from the top again.
        seek(0.0, true);
        return;
    }
    const bool wasPaused = transport_.paused;
    const TransportMove move = pressKey(transport_, key, row, songRows_, production_.tempo);
    if (transport_.paused != wasPaused) {
        if (transport_.paused) {
            clock_.pause();
            std::printf("[studio] paused at row %.2f\n", clock_.currentRow());
        } else {
            clock_.play();
            std::printf("[studio] playing from row %.2f\n", row);
        }
    }
    if (key == TransportKey::LoopPhrase) {
        if (transport_.looping) {
            std::printf("[studio] looping rows %.0f to %.0f\n", transport_.loopStart, transport_.loopEnd);
        } else {
            std::printf("[studio] loop off\n");
        }
    }
    if (move.seek) seek(move.row, true);
}

// Music and clock jump together; the feedback of the old place goes.
void Studio::seek(double row, bool timed) {
    if (!clock_.seek(secondsAtRow(clock_.rowsPerSecond(), row))) {
        std::printf("[studio] the music can't seek to row %.2f\n", row);
        return;
    }
    if (transport_.paused) clock_.pause();
    demo_.clearFeedback();
    seekRow_ = row;
    seeked_ = true;
    if (timed) {
        seekPending_ = true;
        seekStart_ = SteadyClock::now();
    }
}

void Studio::frame() {
    double row = seeked_ ? seekRow_ : clock_.currentRow();
    double seconds = clock_.currentSeconds();
    const TransportMove back = loopMove(transport_, row, musicEnded());
    if (back.seek) {
        std::printf("[studio] loop back to row %.2f\n", back.row);
        seek(back.row, false);
        row = seekRow_;
        seconds = clock_.currentSeconds();
    }
    FrameInput input;
    input.row = row;
    input.seconds = seconds;
    // Stopped time stops the feedback's decay too; a jump starts it afresh.
    input.timeStep = seeked_ ? 0.0 : std::max(0.0, seconds - demo_.lastInput().seconds);
    input.width = window_.width();
    input.height = window_.height();
    input.framebuffer = 0;
    input.presentCurrent = true;
    demo_.render(input);
    if (logFrames_) logFrame(input.row);
    // An edit made after this frame was drawn shows in the next.
    for (PendingEdit& edit : edits_) edit.drawn = true;
    seeked_ = false;
    row_ = row;
    seconds_ = seconds;
}

// The row exactly (shortest round trip), so a row a hair below a loop's
// end never reads as the end.
void Studio::logFrame(double row) {
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text - 1, row).ptr;
    *end = '\0';
    std::printf("[studio] frame at row %s\n", text);
}

void Studio::drawOverlay(float cpuMs) {
    gui_.beginFrame();
    OverlayInput in;
    in.row = row_;
    in.seconds = seconds_;
    in.tempo = production_.tempo;
    in.scenes = &production_.scenes;
    in.transport = transport_;
    in.pingIndex = demo_.lastPingIndex();
    in.pongIndex = demo_.lastPongIndex();
    in.ping = &demo_.scenePrograms()[in.pingIndex];
    in.pong = &demo_.scenePrograms()[in.pongIndex];
    in.composite = &demo_.compositeProgram();
    in.timers = &demo_.passTimers();
    in.cpuFrameMs = cpuMs;
    in.shaderError = &shaders_.lastError();
    in.trackError = &tracks_->lastError();
    overlay_.draw(in);
    drawEditor();
    gui_.render();
}

void Studio::drawEditor() {
    if (!view_.visible) return;
    // The lanes change with the text, the tracks the shaders read and the scenes on screen.
    const LaneInputs lanes{document_.revision(), demo_.syncDevice()->trackCount(), demo_.lastPingIndex(),
                           demo_.lastPongIndex()};
    if (!(lanes == lanes_)) {
        lanes_ = lanes;
        editor_.setLanes(laneOrder(documentTrackNames(), deviceTrackNames(), {kPingSceneTrack, kPongSceneTrack},
                                   {demo_.scenePrograms()[lanes.ping].name, demo_.scenePrograms()[lanes.pong].name,
                                    demo_.compositeProgram().name}));
    }
    EditorFrame frame;
    frame.row = row_;
    frame.playing = !transport_.paused && clock_.isPlaying();
    frame.songRows = songRows_;
    frame.rowsPerSecond = clock_.rowsPerSecond();
    frame.transport = transport_;
    frame.windowWidth = static_cast<float>(window_.width());
    frame.windowHeight = static_cast<float>(window_.height());
    frame.panelTop = std::floor(frame.windowHeight * kPanelTopFraction);
    const EditorRequests requests = view_.draw(frame);
    if (requests.edited) edited(true, requests.edited);
    if (requests.seek) seek(requests.seekRow, true);
}

std::vector<std::string> Studio::documentTrackNames() const {
    std::vector<std::string> names;
    for (const DocumentTrack& track : document_.tracks()) names.push_back(track.name);
    return names;
}

std::vector<std::string> Studio::deviceTrackNames() {
    std::vector<std::string> names;
    SyncDevice& device = *demo_.syncDevice();
    for (size_t i = 0; i < device.trackCount(); ++i) names.push_back(device.trackAt(i)->name);
    return names;
}
