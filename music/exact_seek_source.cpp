/*
 * Wraps one file's SDL_RWops in another whose size, seek, read and close calls pass through, save
 * that a single absolute seek can be redirected. Opening parses the file's head once and keeps the
 * WAV layout; arming turns a time into a byte offset in the shared SourceState, and the next
 * RW_SEEK_SET goes there. Arm right before the mixer's seek and disarm right after, or an
 * unrelated absolute seek would be caught instead.
 */
#include "music/exact_seek_source.h"

#include "music/music_decoder.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

struct SourceState {
    SDL_RWops* file = nullptr;
    bool wav = false;
    WavLayout layout;
    bool armed = false;
    Sint64 target = 0;
};

// The cast is unchecked, so `rw` must be a reader made by openExactSeekSource.
SourceState* stateOf(SDL_RWops* rw) { return static_cast<SourceState*>(rw->hidden.unknown.data1); }

Sint64 SDLCALL sourceSize(SDL_RWops* rw) { return SDL_RWsize(stateOf(rw)->file); }

Sint64 SDLCALL sourceSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    SourceState& state = *stateOf(rw);
    if (state.armed && whence == RW_SEEK_SET) {
        // Cleared before seeking, so one arming redirects one seek even if that seek fails.
        // Relative seeks leave it armed.
        state.armed = false;
        return SDL_RWseek(state.file, state.target, RW_SEEK_SET);
    }
    return SDL_RWseek(state.file, offset, whence);
}

size_t SDLCALL sourceRead(SDL_RWops* rw, void* buffer, size_t size, size_t count) {
    return SDL_RWread(stateOf(rw)->file, buffer, size, count);
}

size_t SDLCALL sourceWrite(SDL_RWops*, const void*, size_t, size_t) { return 0; }

int SDLCALL sourceClose(SDL_RWops* rw) {
    SourceState* state = stateOf(rw);
    const int status = SDL_RWclose(state->file);
    delete state;
    SDL_FreeRW(rw);
    return status;
}

}  // namespace

uint64_t frameOffset(const WavLayout& layout, double seconds) {
    // Needs a nonzero blockAlign. At 44100 Hz with 4-byte frames, 1.66 s is frame 73206, so the
    // offset is dataStart + 292824.
    const uint64_t frames = layout.dataSize / layout.blockAlign;
    // The first frame at or after the time: the mixer then reports a position
    // not before it, so a seek to a row's time never shows the row before.
    const uint64_t wanted = static_cast<uint64_t>(firstFrameAtOrAfter(seconds, static_cast<int>(layout.sampleRate)));
    const uint64_t frame = std::min(wanted, frames);
    return layout.dataStart + frame * layout.blockAlign;
}

SDL_RWops* openExactSeekSource(const char* path) {
    SDL_RWops* file = SDL_RWFromFile(path, "rb");
    if (!file) return nullptr;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        SDL_RWclose(file);
        return nullptr;
    }
    auto* state = new SourceState;
    state->file = file;
    // The header sits at the start; chunks before "data" are small.
    std::vector<unsigned char> head(65536);
    const size_t got = SDL_RWread(file, head.data(), 1, head.size());
    const Sint64 fileSize = SDL_RWsize(file);
    std::string notWav;
    state->wav =
        readWavLayout(head.data(), got, fileSize > 0 ? static_cast<uint64_t>(fileSize) : 0, state->layout, notWav) &&
        state->layout.blockAlign > 0;
    // The mixer must find the file at its first byte, as if nothing had been read.
    SDL_RWseek(file, 0, RW_SEEK_SET);

    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = state;
    rw->size = sourceSize;
    rw->seek = sourceSeek;
    rw->read = sourceRead;
    rw->write = sourceWrite;
    rw->close = sourceClose;
    return rw;
}

bool armExactSeek(SDL_RWops* source, double seconds) {
    SourceState& state = *stateOf(source);
    if (!state.wav) return false;
    state.target = static_cast<Sint64>(frameOffset(state.layout, seconds));
    state.armed = true;
    return true;
}

void disarmExactSeek(SDL_RWops* source) { stateOf(source)->armed = false; }
