/*
 * Draws selected rows of a demo offscreen and counts the non-finite values in what its passes
 * wrote. probeNonFinite turns the two scene tracks into stretches and the stretches into rows,
 * then renders each row and reads the targets back through readTarget. Each count becomes a sample
 * tagged with its program, row and stretch, and the findings are made from all samples at the end.
 * The OpenGL context must be current throughout.
 */
#include "studio/nonfinite_probe.h"

#include "gl/gl.h"

#include <algorithm>
#include <chrono>
#include <set>

namespace {

// The last key of any track the demo's programs read: the choreography's end.
int lastKeyRow(SyncDevice& device) {
    // Taking keys.back() as the latest relies on keys being sorted by row. Tracks without keys are
    // skipped: ends at 512 and 768 give 768, and no keys at all give 0.
    int last = 0;
    for (size_t i = 0; i < device.trackCount(); ++i) {
        const SyncTrack& track = *device.trackAt(i);
        if (!track.keys.empty()) last = std::max(last, static_cast<int>(track.keys.back().row));
    }
    return last;
}

// Every colour attachment of `target`, counted as one picture.
NonFiniteCount readTarget(const RenderTarget& target, size_t attachments) {
    const int width = target.width();
    const int height = target.height();
    // Four floats a pixel: 160x90 needs 57600 for each attachment.
    const size_t floats = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    // The smaller number wins, so a caller can pass SIZE_MAX to mean every attachment the target
    // has.
    std::vector<std::vector<float>> pictures(std::min(attachments, target.textures().size()));
    std::vector<const float*> read;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer());
    // A row of RGBA floats is 16 bytes times the width, so this alignment adds no padding and the
    // pixels lie back to back.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    for (size_t i = 0; i < pictures.size(); ++i) {
        pictures[i].resize(floats);
        glReadBuffer(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i));
        glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, pictures[i].data());
        // The pointer stays valid because each picture is resized before it is taken and the outer
        // vector never grows.
        read.push_back(pictures[i].data());
    }
    // The read buffer is state of the framebuffer object, so it is put back while the target is
    // still bound; later readers would otherwise get the last attachment.
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return countNonFinite(read, width, height);
}

// The stretch of `side` that holds `row` and shows `scene`; -1 if none.
int stretchAt(const std::vector<SceneStretch>& stretches, int side, int scene, int row) {
    // Both ends are inclusive: a stretch from 64 to 127 holds row 127 but not 128.
    for (size_t i = 0; i < stretches.size(); ++i)
        if (stretches[i].side == side && stretches[i].scene == scene && stretches[i].first <= row &&
            row <= stretches[i].last)
            return static_cast<int>(i);
    return -1;
}

}  // namespace

DemoBuildOptions probeBuildOptions(DemoBuildOptions options) {
    // `options` is a copy, so the studio's own settings keep their attachment.
    options.sceneAttachment = kProbeAttachment;
    return options;
}

ProbeRun probeNonFinite(Demo& demo, const Tempo& tempo, int rowsPerStretch) {
    const auto start = std::chrono::steady_clock::now();
    ProbeRun run;
    SyncDevice& device = *demo.syncDevice();
    const SyncTrack* ping = device.findOrLoadTrack(kPingSceneTrack);
    const SyncTrack* pong = device.findOrLoadTrack(kPongSceneTrack);
    const int sceneCount = static_cast<int>(demo.scenePrograms().size());
    // A missing scene track is passed on as one without keys.
    const std::vector<SceneStretch> stretches =
        sceneStretches(ping ? ping->keys : std::vector<SyncKey>{}, pong ? pong->keys : std::vector<SyncKey>{},
                       sceneCount, lastKeyRow(device));
    const std::vector<int> rows = probeRows(stretches, rowsPerStretch);

    // The present pass's output, as the window would have it but in floats.
    const int width = demo.targetWidth();
    const int height = demo.targetHeight();
    // A float target here too, so that the present pass's NaN and infinity reach the count
    // unclamped.
    RenderTarget presented(width, height, {kProbeAttachment});
    std::set<int> drawn;
    for (int row : rows) {
        // Without this a NaN kept by the feedback at one row would be counted again at later rows,
        // and a finding would no longer name the row that caused it.
        demo.clearFeedback();
        FrameInput input;
        input.row = row;
        input.seconds = tempo.secondsAtRow(row);
        input.timeStep = 1.0 / 60.0;  // a player's frame
        input.width = width;
        input.height = height;
        input.framebuffer = presented.framebuffer();
        input.presentCurrent = true;
        demo.render(input);

        // Asked after render(), since these are the scenes that frame drew.
        const int pingScene = demo.lastPingIndex();
        const int pongScene = demo.lastPongIndex();
        const auto sample = [&](const std::string& name, int stretch, NonFiniteCount count) {
            run.samples.push_back({name, stretch, row, count});
        };
        const std::vector<SceneEntry>& entries = demo.sceneEntries();
        sample(entries[static_cast<size_t>(pingScene)].name, stretchAt(stretches, 0, pingScene, row),
               readTarget(demo.pingTarget(), 1));
        drawn.insert(pingScene);
        // With one scene on both sides, the ping target alone is read and the sample is filed
        // under side 0.
        if (pongScene != pingScene) {
            sample(entries[static_cast<size_t>(pongScene)].name, stretchAt(stretches, 1, pongScene, row),
                   readTarget(demo.pongTarget(), 1));
            drawn.insert(pongScene);
        }
        // render() has turned the composite pair: the one it wrote is read next.
        sample(kCompositeProgram.name, -1, readTarget(demo.readComposite(), SIZE_MAX));
        // Stretch -1 marks the composite and present samples, which belong to no single scene's
        // stretch.
        sample(kProbePresentName, -1, readTarget(presented, 1));
    }
    demo.clearFeedback();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    run.lines = probeFindingLines(run.samples);
    // A set, so a scene drawn at several rows or on both sides counts once.
    run.scenes = static_cast<int>(drawn.size());
    run.rows = static_cast<int>(rows.size());
    run.width = width;
    run.height = height;
    // glReadPixels into memory waits for the drawing to finish, so this time includes the GPU's
    // work.
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

std::string probeSummary(const ProbeRun& run) {
    char text[160];
    std::snprintf(text, sizeof text, "probed %d scenes at %d rows, %dx%d (%.2f s): ", run.scenes, run.rows, run.width,
                  run.height, run.seconds);
    const size_t findings = run.lines.size();
    // No lines reads as all finite; one gives "1 finding", two give "2 findings".
    return text + (findings == 0 ? std::string("every value finite")
                                 : std::to_string(findings) + (findings == 1 ? " finding" : " findings"));
}
