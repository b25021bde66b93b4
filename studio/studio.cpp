/*
 * Runs the production in a window frame by frame, and checks every program offscreen for runCheck.
 * start() has to succeed before run(), because it opens the clock and creates tracks_, which the
 * loop uses without testing. Each pass of run() takes events, reloads changed files, renders the
 * picture at the clock's row, draws the overlay and editor over it and swaps. Keys become commands
 * that carryOut() sends to the editor, the view or the transport, while the editor's mouse
 * requests come back from its draw call. Both routes meet in edited() and seek(), which note the
 * moment so that run() can print how long the new picture took.
 */
#include "studio/studio.h"

#include "demo/scene_table.h"
#include "gl/gl.h"
#include "music/music_decoder.h"
#include "platform/offscreen_context.h"
#include "studio/nonfinite_probe.h"
#include "studio/program_check.h"

#include <imgui.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// The editor's panel takes the window from here down.
constexpr float kPanelTopFraction = 0.55f;

using SteadyClock = std::chrono::steady_clock;

double millisecondsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

// Every program, in the order of the production's scenes (each scene's
// buffers before it), then composite and present.
struct ProgramSlot {
    // Points into the Demo's own programs, so a slot must not outlive that Demo or a change in the
    // size of its program lists.
    ShaderProgram* program;
    std::string fragmentPath;
};

// Pairs programs with entries by index and stops at the shorter list, so a mismatch drops the
// surplus and never reads past an end. Two scenes of which the first has one buffer give five
// slots: buffer, scene, scene, composite, present.
std::vector<ProgramSlot> programSlots(Demo& demo, const std::vector<SceneEntry>& entries) {
    std::vector<ProgramSlot> slots;
    std::vector<ShaderProgram>& scenes = demo.scenePrograms();
    for (size_t i = 0; i < scenes.size() && i < entries.size(); ++i) {
        std::vector<ShaderProgram>& buffers = demo.bufferPrograms(i);
        for (size_t b = 0; b < buffers.size() && b < entries[i].buffers.size(); ++b)
            slots.push_back({&buffers[b], std::string(kShaderDirectory) + entries[i].buffers[b].fragmentFile});
        slots.push_back({&scenes[i], fragmentPath(entries[i])});
    }
    slots.push_back({&demo.compositeProgram(), fragmentPath(kCompositeProgram)});
    slots.push_back({&demo.presentProgram(), fragmentPath(kPresentProgram)});
    return slots;
}

// The music's strip for the editor, made away from the frames: decoding a
// long song takes a while, and the first picture must not wait for it.
// When the file can't be decoded (the mixer may play what the decoder
// refuses), none, which hides the strip, and `why` says so.
MusicStrip loadMusicStrip(const std::string& path) {
    // Taken before decoding, so the time in `said` covers both the decoding and the peaks.
    const auto start = SteadyClock::now();
    MusicStrip strip;
    DecodedMusic music;
    // A filled `why` is what takeMusicStrip() tells a failure by, so it has to stay empty on the
    // way to success.
    if (!decodeMusicFile(path, music, strip.why)) return strip;
    const MusicInfo& info = music.info;
    strip.peaks =
        waveformPeaks(music.samples.data(), static_cast<size_t>(music.frames()), info.channels, info.sampleRate);
    // A sourceBits of 0 leaves the depth out of the line; 16 gives "16-bit " with its own trailing
    // space, because the format below puts none between the two strings.
    const std::string depth = info.sourceBits > 0 ? std::to_string(info.sourceBits) + "-bit " : "";
    char line[160];
    std::snprintf(line, sizeof line, "%.1f s of %d Hz %s%s, ready after %.0f ms", music.seconds(), info.sampleRate,
                  depth.c_str(), musicFormatName(info.format), millisecondsSince(start));
    strip.said = line;
    return strip;
}

}  // namespace

// Takes the production's usual options and changes only the report mode, so the window, the check
// and the probe all build from the same settings.
DemoBuildOptions studioBuild(const ProductionReading& reading) {
    DemoBuildOptions options = demoBuildOptions(reading);
    options.reportMode = kStudioReportMode;
    return options;
}

// Returns 1 when the context or the build fails, when a program did not build, when the tally does
// not pass, or, under `strict`, when the probe found something. The numbers gathered inside the
// Demo's block are kept outside it, since the summary is printed after both Demo and context are
// gone.
int runCheck(const ProductionReading& reading, bool strict) {
    const Production& production = reading.production;
    OffscreenContext context;
    if (!openOffscreenContext(context)) return 1;
    int failed = 0;
    int total = 0;
    bool built = false;
    CheckTally tally;
    double driverMs = 0.0;
    ProbeRun probe;
    {
        // Built small and in floats once for both: the compilers' look and
        // the probe's drawing.
        Demo demo;
        const auto start = SteadyClock::now();
        built = demo.build(kProbeWidth, kProbeHeight, probeBuildOptions(studioBuild(reading)));
        driverMs = millisecondsSince(start);
        if (built) {
            for (const ProgramSlot& slot : programSlots(demo, production.scenes)) {
                ++total;
                // Comes before the test of programId, so the sources of a program that did not
                // build are tallied too.
                tally.check(sourcesOf(*slot.program, slot.fragmentPath));
                // An id of 0 marks a program that did not build; it is counted and named, and the
                // loop goes on so that one run reports them all.
                if (slot.program->programId != 0) continue;
                ++failed;
                std::printf("[studio] check: %s (%s) did not build\n", slot.fragmentPath.c_str(),
                            slot.program->name.c_str());
            }
            // What did not build draws nothing worth probing.
            if (failed == 0) {
                probe = probeNonFinite(demo, production.tempo);
                for (const std::string& line : probe.lines) std::printf("[studio] check: %s\n", line.c_str());
            }
        }
    }
    // The Demo's block has ended by now. Keep this order: GL objects can only be deleted while
    // their context still exists.
    closeOffscreenContext(context);
    if (!built) {
        std::printf("[studio] check: the production could not be set up\n");
        return 1;
    }
    std::printf("[studio] check: %d of %d programs built\n", total - failed, total);
    // Called before any of the returns below, so the tally's summary is printed whatever the probe
    // found. The driver's time is handed over in seconds.
    const bool passed = tally.summarise(strict, driverMs / 1000.0);
    // With a failed program the probe never ran, and its empty result would read as if nothing had
    // been found.
    if (failed == 0) {
        const bool found = !probe.lines.empty();
        std::printf("[studio] check: %s%s\n", probeSummary(probe).c_str(),
                    !found   ? ""
                    : strict ? ", which --strict refuses"
                             : " (--strict refuses them)");
        if (strict && found) return 1;
    }
    return failed == 0 && passed ? 0 : 1;
}

// production_ is a copy and is declared before view_, which is built from its tempo; the window,
// GUI and Demo are only referred to and must outlive the Studio. Nothing is opened here, that is
// left to start().
Studio::Studio(const StudioOptions& options, const Production& production, Window& window, DebugGui& gui, Demo& demo)
    : window_(window), gui_(gui), demo_(demo), production_(production), clock_(MusicClock::instance()) {
    transport_.paused = options.paused;
    transport_.looping = options.looping;
    transport_.loopStart = options.loopStart;
    transport_.loopEnd = options.loopEnd;
    overlay_.visible = options.overlay;
    view_.visible = options.editor;
    logFrames_ = options.logFrames;
    // A start row that was asked for wins, then the loop's start, then the top. Looping from row
    // 64 without a start row begins at 64.
    startRow_ = options.hasStartRow ? options.startRow : options.looping ? options.loopStart : 0.0;
}

bool Studio::start() {
    const Tempo& tempo = production_.tempo;
    const std::string music = production_.musicPath();
    if (!clock_.open(music.c_str(), tempo.beatsPerMinute, tempo.rowsPerBeat, true)) return false;
    // Needs the opened clock for the song's length. At 8 rows a second a song of 180 s has 1440
    // rows.
    songRows_ = clock_.durationSeconds() * clock_.rowsPerSecond();
    for (const ProgramSlot& slot : programSlots(demo_, production_.scenes))
        shaders_.watch(*slot.program, kVertexFile, slot.fragmentPath);
    // The pictures have to be registered before the next line asks which files they come from. The
    // shaders' folders are not added here: lookAtFiles() does that when the reloader's generation
    // differs from the one it last saw.
    pictures_.watch(demo_.sceneInputs().pictureEntries());
    for (const std::string& path : pictures_.watchedFiles()) watcher_.watchFolderOf(path);
    // Made here rather than in the constructor, which is why it is an optional; carryOut(),
    // lookAtFiles() and drawOverlay() dereference it untested.
    tracks_.emplace(*demo_.syncDevice(), document_, trackTextFile(), kTrackFolder, kTrackPrefix);
    // The task gets its own copy of the path and touches no member, so it shares nothing with the
    // frames. The future's destructor waits for it, so a studio closed during decoding ends only
    // once the decoding has.
    strip_ = std::async(std::launch::async, loadMusicStrip, music);
    watcher_.watchFolderOf(trackTextFile());
    watcher_.watchFolder(kTrackFolder);
    watcher_.watchFolderOf(demo_.syncDevice()->basePath());
    sayWatcherNotices();
    ImGui::GetIO().IniFilename = nullptr;  // the studio writes no settings into the production

    clock_.play();
    // Paused before the seek, so that the clock stands exactly on the row.
    if (transport_.paused) clock_.pause();
    // Untimed, as run() reports the first picture itself. It also sets seeked_, so the first frame
    // is drawn at exactly startRow_ with a time step of 0.
    seek(startRow_, false);
    return true;
}

void Studio::run() {
    while (window_.isRunning()) {
        // Events come before the frame's clock is started, so cpuMs leaves them out, along with
        // the overlay's drawing and the swap.
        handleEvents();
        const auto frameStart = SteadyClock::now();
        lookAtFiles(frameStart);
        // The indices are those of the last rendered frame, so these are the programs behind the
        // picture now showing. The rebuild comes before frame(), so that this pass can already
        // draw with its result.
        std::vector<const ShaderProgram*> onScreen = {&demo_.scenePrograms()[demo_.lastPingIndex()],
                                                      &demo_.scenePrograms()[demo_.lastPongIndex()],
                                                      &demo_.compositeProgram(), &demo_.presentProgram()};
        shaders_.rebuild(onScreen, 1);

        takeMusicStrip();
        frame();
        const float cpuMs = static_cast<float>(millisecondsSince(frameStart));
        const FramePassTimes passes = passTimesOf(demo_);
        overlay_.record(cpuMs, passes);
        // Has to stand between frame() and the swap, so that the GUI lies over the picture. An
        // edit made with the mouse in here comes too late for this picture, so its `drawn` stays
        // false until the next pass.
        drawOverlay(cpuMs, passes);
        window_.swap();
        if (!shownFirst_) {
            shownFirst_ = true;
            std::printf("[studio] first picture at row %.2f\n", row_);
        }

        // Looking at the front is enough: edits are added at the back and frame() marks all those
        // present, so drawn ones stand before undrawn ones.
        const bool editDrawn = !edits_.empty() && edits_.front().drawn;
        // glFinish() makes the processor wait for the GPU, so it is called only when there is
        // something to measure and ordinary frames are not held up.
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
    // Compared by generation so that the folders are gone through again only after the reloader's
    // set of files has changed, not on every frame.
    if (watchedGeneration_ != shaders_.filesGeneration()) {
        watchedGeneration_ = shaders_.filesGeneration();
        for (const std::string& path : shaders_.watchedFiles()) watcher_.watchFolderOf(path);
    }
    const bool changed = watcher_.possiblyChanged(std::chrono::duration<double>(now.time_since_epoch()).count());
    // Before the return below, so that a notice is said even when no file has changed.
    sayWatcherNotices();
    if (!changed) return;
    shaders_.look();
    pictures_.look(demo_.sceneInputs());
    // Keys the editor still holds may be gone from the text just read, so they are dropped before
    // a command can use them.
    if (tracks_->look()) editor_.forgetMissingKeys();
}

void Studio::takeMusicStrip() {
    // Waiting for zero seconds only asks whether the strip is ready and never holds up a frame.
    // After get() the future is no longer valid, so the strip is taken once and later calls leave
    // at once.
    if (!strip_.valid() || strip_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    MusicStrip strip = strip_.get();
    if (strip.why.empty()) {
        std::printf("[studio] music strip: %s\n", strip.said.c_str());
        view_.setWaveform(std::move(strip.peaks));
    } else {
        std::printf("[studio] no music strip: %s\n", strip.why.c_str());
    }
}

void Studio::sayWatcherNotices() {
    for (const std::string& notice : watcher_.notices()) std::printf("[studio] %s\n", notice.c_str());
    // Cleared after printing, or the same notices would be said again on the next frame.
    watcher_.clearNotices();
}

void Studio::handleEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // Shift as it stood at each event, in order: a Shift-click can
        // press and let go within one slow frame.
        if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) shiftHeld_ = event.key.keysym.mod & KMOD_SHIFT;
        // An open field has first call: what it takes reaches neither the window nor the
        // shortcuts. Mouse and window events pass through, so resizing still works while typing.
        if (fieldEvent(event)) continue;
        if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT)
            view_.pressedAt(static_cast<float>(event.button.x), static_cast<float>(event.button.y), shiftHeld_);
        // The targets follow the window's size before the next frame is rendered, since frame()
        // passes that size on.
        if (window_.handleEvent(event)) demo_.resizeTargets(window_.width(), window_.height());
        if (event.type == SDL_KEYDOWN) keyDown(event.key);
    }
}

bool Studio::fieldEvent(const SDL_Event& event) {
    if (!view_.fieldOpen()) return false;
    // SDL sends a key's press first and its text as a separate event. The press of "=" opens the
    // field and sets openingText_, then the text "=" arrives with the field already open and is
    // swallowed once; a second "=" is typed as usual.
    if (event.type == SDL_TEXTINPUT) {
        // The key that opened a field is no text for it.
        if (openingText_ == event.text.text) {
            openingText_.clear();
        } else {
            view_.typeText(event.text.text);
        }
        return true;
    }
    // Releases are swallowed as well, so that nothing else sees half of a key stroke.
    if (event.type == SDL_KEYUP) return true;
    if (event.type != SDL_KEYDOWN) return false;
    // Emptied before the key is handled, in case its text event never came, so that a later
    // character is not lost. The order matters too: a command that sets openingText_ in keyDown()
    // keeps its value.
    openingText_.clear();
    keyDown(event.key);
    return true;
}

// Collects the key and the editor's state as they are before the command, then leaves the choice
// to commandForKey(). The same press can so mean one thing in an open field and another outside
// it.
void Studio::keyDown(const SDL_KeyboardEvent& key) {
    KeyPress press;
    press.key = key.keysym.sym;
    press.ctrl = key.keysym.mod & KMOD_CTRL;
    press.shift = key.keysym.mod & KMOD_SHIFT;
    press.alt = key.keysym.mod & KMOD_ALT;
    press.repeat = key.repeat != 0;
    KeyState state;
    state.fieldOpen = view_.fieldOpen();
    state.valueFieldOpen = view_.valueFieldOpen();
    state.editorShown = view_.visible;
    carryOut(commandForKey(press, state, production_.tempo));
}

void Studio::carryOut(const StudioCommand& command) {
    // Commands that change keys are refused while the track text does not parse, so that edited()
    // does not save over a file its author is still mending. The others, such as zooming or the
    // transport, go on working.
    if (changesKeys(command.action) && !tracks_->editable()) {
        // The field is closed without committing its value; otherwise the refused command would
        // leave it holding the keyboard.
        if (command.action == StudioAction::CommitValue) view_.closeField();
        std::printf("[studio] %s does not parse: the editor waits until it does\n", trackTextFile().c_str());
        return;
    }
    // The row of the last drawn frame, not the clock's, which has moved on since: a key goes in at
    // the row that was on screen.
    const double row = row_;
    switch (command.action) {
    case StudioAction::None:
    case StudioAction::FieldKeeps: break;
    case StudioAction::CloseField: view_.closeField(); break;
    case StudioAction::FieldBackspace: view_.backspace(); break;
    case StudioAction::LeaveFilter: view_.leaveFilter(); break;
    // The editor's methods answer whether anything changed, and edited() ignores a false, so an
    // undo with nothing to undo neither saves nor starts a timing.
    case StudioAction::CommitValue: edited(view_.commitValueField(), "value"); break;
    case StudioAction::ToggleOverlay: overlay_.visible = !overlay_.visible; break;
    case StudioAction::ProbeNonFinite: probeNonFiniteValues(); break;
    case StudioAction::ToggleEditor: view_.visible = !view_.visible; break;
    case StudioAction::Undo: edited(editor_.undo(), "undo"); break;
    case StudioAction::Redo: edited(editor_.redo(), "redo"); break;
    case StudioAction::FocusFilter: view_.focusFilter(); break;
    case StudioAction::CopySelection: editor_.copySelection(); break;
    case StudioAction::SelectAfter: editor_.selectAfter(row); break;
    case StudioAction::ZoomIn: view_.zoom(1.5, row); break;
    // The exact inverse of zooming in, so one step each way returns to the same scale.
    case StudioAction::ZoomOut: view_.zoom(1.0 / 1.5, row); break;
    case StudioAction::LaneUp: editor_.moveLaneSelection(-1); break;
    case StudioAction::LaneDown: editor_.moveLaneSelection(1); break;
    case StudioAction::OpenValueField:
        view_.openValueField();
        openingText_ = "=";
        break;
    case StudioAction::Paste: edited(editor_.paste(row), "paste"); break;
    case StudioAction::InsertKey: edited(editor_.insertAtPlayhead(row), "key"); break;
    case StudioAction::CycleInterpolation: edited(editor_.cycleInterpolation(), "interpolation"); break;
    case StudioAction::DeleteSelection: edited(editor_.deleteSelection(), "delete"); break;
    case StudioAction::MoveKeys: edited(editor_.moveSelection(command.rows, 0.0f), "move"); break;
    case StudioAction::ShiftTime: edited(editor_.shiftTime(row, command.rows, command.allLanes), "time"); break;
    case StudioAction::Transport: press(command.transport); break;
    }
}

// After an editor command: a change goes live and to the files at once.
void Studio::edited(bool changed, const char* what) {
    if (!changed) return;
    // Stamped before saving, so the printed time includes writing the files. `what` is kept as a
    // bare pointer until the edit is shown, so it must be a string that lives that long, such as a
    // literal.
    edits_.push_back(PendingEdit{what, SteadyClock::now(), false});
    tracks_->save();
    editor_.forgetMissingKeys();
}

void Studio::press(TransportKey key) {
    const double row = clock_.currentRow();
    // The music has ended when the transport is not paused and yet the clock is not playing.
    // pressKey() is skipped then, as it would take the key for a pause.
    if (key == TransportKey::PlayPause && musicEnded()) {
        // At the end, play means from the top again.
        seek(0.0, true);
        return;
    }
    // pressKey() changes transport_ in place, so the old state is kept to see whether the clock
    // must follow.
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
    // Last, because seek() pauses the clock again according to the transport's new state.
    if (move.seek) seek(move.row, true);
}

// Music and clock jump together; the feedback of the old place goes.
void Studio::seek(double row, bool timed) {
    // A refused seek leaves here before anything is changed, so feedback, seekRow_ and the timing
    // stay as they were.
    if (!clock_.seek(secondsAtRow(clock_.rowsPerSecond(), row))) {
        std::printf("[studio] the music can't seek to row %.2f\n", row);
        return;
    }
    // The transport has the last word: whatever the jump did to the clock, a paused studio stays
    // paused.
    if (transport_.paused) clock_.pause();
    demo_.clearFeedback();
    // Kept so that the next frame draws the asked row itself and not the clock's reading, which
    // may already have moved on; seeked_ stays set until that frame has rendered.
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
    // Checked before rendering, so that a loop's turn shows in this very frame and no row past the
    // loop's end is drawn first. The music's end is passed too, since the clock then no longer
    // plays on.
    const TransportMove back = loopMove(transport_, row, musicEnded());
    if (back.seek) {
        std::printf("[studio] loop back to row %.2f\n", back.row);
        // Untimed, or a running loop would print a measurement at every turn.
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
    // Stored for what follows the rendering: the overlay, the editor and the next commands all
    // speak of the row in the picture.
    row_ = row;
    seconds_ = seconds;
}

// Its own small demo, built from the files as saved (the studio's targets
// are the window's size and 16-bit), so the studio's frames and feedback are
// left as they were.
void Studio::probeNonFiniteValues() {
    std::printf("[studio] probe: drawing every scene where the scene tracks show it\n");
    // Read afresh, so scenes or a tempo changed in the files since the studio started are probed
    // as they now stand, though production_ keeps its old values.
    const ProductionReading reading = loadProduction();
    if (!reading.ok) {
        probeNotes_ = reading.error;
        std::printf("[studio] probe: %s\n", reading.error.c_str());
        return;
    }
    ProbeRun run;
    {
        // Its block ends before the report, so the second set of targets is held only while the
        // probe draws.
        Demo probed;
        if (!probed.build(kProbeWidth, kProbeHeight, probeBuildOptions(studioBuild(reading)))) {
            probeNotes_ = "the production could not be set up";
            std::printf("[studio] probe: %s\n", probeNotes_.c_str());
            return;
        }
        run = probeNonFinite(probed, reading.production.tempo);
    }
    // Each outcome replaces the notes of the run before: an error alone, or one line for each
    // finding with the summary last.
    probeNotes_.clear();
    for (const std::string& line : run.lines) {
        std::printf("[studio] probe: %s\n", line.c_str());
        probeNotes_ += line + "\n";
    }
    const std::string summary = probeSummary(run);
    std::printf("[studio] probe: %s\n", summary.c_str());
    probeNotes_ += summary;
}

// The row exactly (shortest round trip), so a row a hair below a loop's
// end never reads as the end.
void Studio::logFrame(double row) {
    char text[64];
    // to_chars() writes no terminator, so one byte is held back for it. A row of 63.99999 is
    // printed as that, where two decimals would say 64.00.
    const auto end = std::to_chars(text, text + sizeof text - 1, row).ptr;
    *end = '\0';
    std::printf("[studio] frame at row %s\n", text);
}

void Studio::drawOverlay(float cpuMs, const FramePassTimes& passes) {
    gui_.beginFrame();
    // Holds pointers to members and to `passes`, so it is good for this one call of draw() and
    // must not be kept.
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
    in.passes = &passes;
    in.memoryBytes = demo_.memoryTargetBytes();
    in.cpuFrameMs = cpuMs;
    in.shaderError = &shaders_.lastError();
    in.trackError = &tracks_->lastError();
    in.pictureError = &pictures_.lastError();
    in.shaderNotes = &shaders_.lastNotes();
    in.probeNotes = &probeNotes_;
    overlay_.draw(in);
    // Must stay between beginFrame() and render(), since the editor draws into the same GUI frame
    // as the overlay.
    drawEditor();
    gui_.render();
}

void Studio::drawEditor() {
    if (!view_.visible) return;
    // The lanes change with the text, the tracks the shaders read and the scenes on screen.
    const LaneInputs lanes{document_.revision(), demo_.syncDevice()->trackCount(), demo_.lastPingIndex(),
                           demo_.lastPongIndex()};
    // A fresh LaneInputs has a revision of all ones and indices of -1, so the first visible frame
    // sets the lanes. After that they are ordered again only when one of the four values differs.
    if (!(lanes == lanes_)) {
        lanes_ = lanes;
        editor_.setLanes(laneOrder(documentTrackNames(), deviceTrackNames(), {kPingSceneTrack, kPongSceneTrack},
                                   {demo_.scenePrograms()[lanes.ping].name, demo_.scenePrograms()[lanes.pong].name,
                                    demo_.compositeProgram().name}));
    }
    EditorFrame frame;
    frame.row = row_;
    // Both are asked, because after the song's end the transport is still unpaused while the clock
    // stands.
    frame.playing = !transport_.paused && clock_.isPlaying();
    frame.songRows = songRows_;
    frame.rowsPerSecond = clock_.rowsPerSecond();
    frame.transport = transport_;
    frame.windowWidth = static_cast<float>(window_.width());
    frame.windowHeight = static_cast<float>(window_.height());
    // Floored to a whole pixel: a window 1079 high gives 593.45, so the panel begins at 593.
    frame.panelTop = std::floor(frame.windowHeight * kPanelTopFraction);
    const EditorRequests requests = view_.draw(frame);
    // The requests are carried out after the view has finished drawing. `edited` doubles as flag
    // and name: null means that no gesture changed a key.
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
