/*
 * Renders a range of the song to 16-bit stereo. Events that can sound in the range are synthesised
 * in batches on a few threads, then mixed in order into four buses: direct, ducked, delay send and
 * reverb send. The effects run over the complete buses, their returns join the dry sound, the
 * lead-in is cut off and `master` finishes the rest. Noise and phases depend on an event's index
 * in the whole song, so a note sounds the same whichever range is rendered.
 */
#include "synth/render.h"

#include "synth/drums.h"
#include "synth/dsp_common.h"
#include "synth/effects.h"
#include "synth/instruments.h"
#include "synth/song.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace synth {
namespace {

// Where each voice goes in the mix.
struct Route {
    float gain;
    bool ducked;  // pumps with the kick
    // Both sends multiply on top of `gain`: a pluck reaches the delay at 0.15 * 0.45 = 0.0675.
    float delaySend;
    float reverbSend;
};

Route routeFor(Voice voice) {
    switch (voice) {
    case Voice::Kick: return {0.85f, false, 0.0f, 0.0f};
    case Voice::Clap: return {0.55f, false, 0.0f, 0.35f};
    case Voice::Snare: return {0.30f, false, 0.0f, 0.25f};
    case Voice::ClosedHat: return {0.28f, false, 0.0f, 0.05f};
    case Voice::OpenHat: return {0.20f, false, 0.0f, 0.1f};
    case Voice::Crash: return {0.25f, false, 0.0f, 0.3f};
    case Voice::Riser: return {0.20f, false, 0.0f, 0.4f};
    case Voice::Bass: return {0.48f, true, 0.0f, 0.0f};
    case Voice::Pad: return {0.20f, true, 0.0f, 0.45f};
    case Voice::Stab: return {0.20f, true, 0.15f, 0.5f};
    case Voice::Pluck: return {0.15f, true, 0.45f, 0.25f};
    case Voice::Lead: return {0.40f, false, 0.3f, 0.35f};
    case Voice::Bell: return {0.20f, false, 0.4f, 0.6f};
    }
    return {0.0f, false, 0.0f, 0.0f};
}

// Scrambles the index so that neighbouring events get unrelated seeds. The multiplications wrap on
// purpose, and a result of 0 becomes 1.
uint32_t seedFor(size_t index) {
    uint32_t x = static_cast<uint32_t>(index) * 2654435761u + 0x1234567u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    return x ? x : 1u;
}

// Pitched voices read the whole spec, while drums take only velocity and, except for the kick, the
// seed. The riser also uses the event's length as its duration.
StereoBuffer renderVoice(const NoteEvent& event, uint32_t seed) {
    NoteSpec spec;
    spec.note = event.note;
    spec.gateSeconds = rowToSeconds(event.lengthRows);
    spec.velocity = event.velocity;
    spec.brightnessStart = event.brightnessStart;
    spec.brightnessEnd = event.brightnessEnd;
    spec.seed = seed;
    switch (event.voice) {
    case Voice::Kick: return renderKick(event.velocity);
    case Voice::Clap: return renderClap(event.velocity, seed);
    case Voice::Snare: return renderSnare(event.velocity, seed);
    case Voice::ClosedHat: return renderHat(event.velocity, false, seed);
    case Voice::OpenHat: return renderHat(event.velocity, true, seed);
    case Voice::Crash: return renderCrash(event.velocity, seed);
    case Voice::Riser: return renderRiser(spec.gateSeconds, event.velocity, seed);
    case Voice::Bass: return renderBass(spec);
    case Voice::Pad: return renderPad(spec, false);
    case Voice::Stab: return renderPad(spec, true);
    case Voice::Pluck: return renderPluck(spec);
    case Voice::Lead: return renderLead(spec);
    case Voice::Bell: return renderBell(spec);
    }
    return StereoBuffer();
}

}  // namespace

RenderResult renderSong(const RenderOptions& options) {
    const int songRows = songLengthRows();
    // A negative `endRow` means the end of the song.
    const int endRow = options.endRow < 0 ? songRows : std::min(options.endRow, songRows);
    const int startRow = std::clamp(options.startRow, 0, endRow);
    // A range starts a few bars early so that notes, echoes and reverb already
    // ringing at its start are there; that lead-in is cut off at the end.
    constexpr int kLeadInRows = 4 * kRowsPerBar;
    const int renderRow = std::max(0, startRow - kLeadInRows);
    const int64_t baseFrame = rowToFrame(renderRow);
    // Lengths are differences of absolute frame positions, not a row count times a rate, so a
    // range rounds exactly as the whole song does.
    const size_t frames = static_cast<size_t>(rowToFrame(endRow) - baseFrame);
    const size_t skipFrames = static_cast<size_t>(rowToFrame(startRow) - baseFrame);

    StereoBuffer direct(frames), ducked(frames), delaySend(frames), reverbSend(frames);
    std::vector<int64_t> kickFrames;
    // Kicks and hats scale linearly with velocity: a few renders serve them all.
    constexpr size_t kHatVariants = 4;
    const StereoBuffer kick = renderKick(1.0f);
    std::vector<StereoBuffer> closedHats, openHats;
    for (size_t v = 0; v < kHatVariants; ++v) {
        closedHats.push_back(renderHat(1.0f, false, seedFor(1000 + v)));
        openHats.push_back(renderHat(1.0f, true, seedFor(2000 + v)));
    }
    // Returns null for voices that need their own render. Hats cycle through the four variants by
    // event index, so close repeats differ in their noise.
    auto cachedHit = [&](Voice voice, size_t index) -> const StereoBuffer* {
        switch (voice) {
        case Voice::Kick: return &kick;
        case Voice::ClosedHat: return &closedHats[index % kHatVariants];
        case Voice::OpenHat: return &openHats[index % kHatVariants];
        default: return nullptr;
        }
    };
    const std::vector<NoteEvent> events = songEvents();
    std::vector<size_t> chosen;
    // Stops at the first event at or past `endRow`, so the events must be in row order. Those that
    // ended up to four bars before `renderRow` are kept, because their release can outlast their
    // written length.
    for (size_t i = 0; i < events.size() && events[i].row < endRow; ++i)
        if (events[i].row + events[i].lengthRows >= renderRow - kLeadInRows) chosen.push_back(i);

    // Voices are rendered by a few threads a batch at a time, then mixed in
    // event order on this thread, so the sum is the same on every run.
    const size_t workers = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4);
    // Limits how many rendered sounds are held in memory at once.
    constexpr size_t kBatch = 128;
    std::vector<StereoBuffer> rendered(kBatch);
    for (size_t batchStart = 0; batchStart < chosen.size(); batchStart += kBatch) {
        const size_t batchSize = std::min(kBatch, chosen.size() - batchStart);
        auto work = [&](size_t worker) {
            // Worker w takes slots w, w + workers, and so on, so no two threads write the same
            // element and no lock is needed.
            for (size_t j = worker; j < batchSize; j += workers) {
                const size_t i = chosen[batchStart + j];
                rendered[j] = cachedHit(events[i].voice, i) ? StereoBuffer() : renderVoice(events[i], seedFor(i));
            }
        };
        std::vector<std::thread> threads;
        for (size_t w = 1; w < workers; ++w) threads.emplace_back(work, w);
        work(0);
        // All slots must be filled before the mixing loop reads them.
        for (auto& thread : threads) thread.join();

        for (size_t j = 0; j < batchSize; ++j) {
            const size_t i = chosen[batchStart + j];
            const NoteEvent& event = events[i];
            // Negative for events that begin before the rendered range.
            const int64_t offset = rowToFrame(event.row) - baseFrame;
            // Collected in event order, which gives `duckingGain` the ascending list it needs.
            if (event.voice == Voice::Kick) kickFrames.push_back(offset);
            const StereoBuffer* sound = cachedHit(event.voice, i);
            // Cached hits were rendered at velocity 1 and are scaled here. Other voices already
            // contain their velocity, so applying it again would count it twice.
            const float velocityGain = sound ? event.velocity : 1.0f;
            if (!sound) sound = &rendered[j];
            const Route route = routeFor(event.voice);
            const PanGains pan = panGains(event.pan);
            // The square root of 2 brings a centred sound back to a gain of 1 on each side, since
            // cos(45°) is about 0.71. A hard-panned sound gets about 1.41 on its side.
            const float left = route.gain * velocityGain * pan.left * std::sqrt(2.0f);
            const float right = route.gain * velocityGain * pan.right * std::sqrt(2.0f);
            (route.ducked ? ducked : direct).mix(*sound, offset, left, right);
            if (route.delaySend > 0.0f) delaySend.mix(*sound, offset, left * route.delaySend, right * route.delaySend);
            if (route.reverbSend > 0.0f)
                reverbSend.mix(*sound, offset, left * route.reverbSend, right * route.reverbSend);
            // Releases the sound as soon as it is mixed.
            rendered[j] = StereoBuffer();
        }
    }

    // Dotted eighths: six rows.
    const int delayFrames = static_cast<int>(std::lround(6.0 * kSamplesPerRow));
    const StereoBuffer echoes = pingPongDelay(delaySend, delayFrames, 0.42f);
    // Adds some of the echoes to the reverb's input, so it has to come before the `reverb` call.
    reverbSend.mix(echoes, 0, 0.3f);
    const StereoBuffer room = reverb(reverbSend, 0.86f, 0.3f);
    const std::vector<float> duck = duckingGain(frames, kickFrames, 0.6f, 0.09f);

    // Headroom so the limiter only touches the loudest peaks.
    constexpr float kMixGain = 0.6f;
    StereoBuffer mix(frames);
    for (size_t i = 0; i < frames; ++i) {
        const float pump = duck[i];
        // The room is only half ducked: when `pump` is at its lowest, 0.4, the reverb still plays
        // at 0.7. The echoes are not ducked at all.
        mix.left[i] = kMixGain * (direct.left[i] + ducked.left[i] * pump + echoes.left[i] * 0.55f +
                                  room.left[i] * (0.5f + 0.5f * pump));
        mix.right[i] = kMixGain * (direct.right[i] + ducked.right[i] * pump + echoes.right[i] * 0.55f +
                                   room.right[i] * (0.5f + 0.5f * pump));
    }

    // Cut after the effects, so their tails carry over into the range, but before mastering, so
    // the peak is measured on the kept part alone.
    if (skipFrames > 0) {
        mix.left.erase(mix.left.begin(), mix.left.begin() + static_cast<std::ptrdiff_t>(skipFrames));
        mix.right.erase(mix.right.begin(), mix.right.begin() + static_cast<std::ptrdiff_t>(skipFrames));
    }
    // A range that stops before the song's end gets no fade.
    const double fade = endRow == songRows ? options.fadeSeconds : 0.0;
    MasterResult mastered = master(std::move(mix), options.peakDb, fade);
    RenderResult result;
    // The interleaved data holds two samples per frame.
    result.frames = static_cast<int64_t>(mastered.interleaved.size() / 2);
    result.interleaved = std::move(mastered.interleaved);
    result.peakBeforeScaling = mastered.peakBeforeScaling;
    result.peakBeforeLimiting = mastered.peakBeforeLimiting;
    result.limitedFraction = mastered.limitedFraction;
    return result;
}

}  // namespace synth
