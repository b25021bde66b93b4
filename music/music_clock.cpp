#include "music/music_clock.h"

#include "music/clock_smoothing.h"
#include "music/exact_seek_source.h"
#include "music/music_decoder.h"
#include "music/music_file.h"
#include "music/tempo.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

MusicClock& MusicClock::instance() {
    static MusicClock clock;
    return clock;
}

MusicClock::MusicClock() : lastUpdate_(steadyNanoseconds()) {}

MusicClock::~MusicClock() {
    if (music_) {
        Mix_FreeMusic(music_);
        music_ = nullptr;
        source_ = nullptr;
    }
    Mix_CloseAudio();
}

bool MusicClock::open(const char* path, double bpm, int32_t rowsPerBeat, bool exactSeeks) {
    if (Mix_OpenAudio(44100, 0x8010, 2, 4096) < 0) {
        std::fprintf(stderr, "Couldn't open audio: %s\n", SDL_GetError());
        return false;
    }
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    std::fputs(audioLine(frequency, format, channels).c_str(), stdout);

    SDL_RWops* source = nullptr;
    Mix_Music* music = nullptr;
    const std::string refusal = musicFileRefusal(path);
    if (!refusal.empty()) {
        SDL_SetError("%s %s", path, refusal.c_str());
    } else if (!exactSeeks) {
        music = Mix_LoadMUS(path);
    } else {
        source = openExactSeekSource(path);
        if (source) music = Mix_LoadMUS_RW(source, 1);  // closes the source on failure too
    }
    // A WAV's seeks are placed by its source; the others' by time, which
    // needs the file's rate.
    MusicInfo info;
    std::string unread;
    const bool byTime = music && exactSeeks && probeMusicFile(path, info, unread) && info.format != MusicFormat::Wav;
    if (!music) {
        std::fprintf(stderr, "Failed to open music from %s\n", path);
        std::fprintf(stderr, "%s\n", SDL_GetError());
        Mix_CloseAudio();
        return false;
    }
    // A second open replaces the music it loaded before.
    if (music_) Mix_FreeMusic(music_);
    music_ = music;
    source_ = source;
    seekRate_ = byTime ? info.sampleRate : 0;
    rowsPerSecond_ = rowsPerSecondFor(bpm, rowsPerBeat);
    return true;
}

void MusicClock::play() {
    if (Mix_PausedMusic() != 0) {
        Mix_ResumeMusic();
    } else {
        Mix_PlayMusic(music_, 0);
    }
}

void MusicClock::pause() {
    // Bring the clock up to the mixer first, so the pause keeps the place heard.
    update();
    Mix_PauseMusic();
}

bool MusicClock::seek(double seconds) {
    if (!music_) return false;
    if (Mix_PlayingMusic() == 0) Mix_PlayMusic(music_, 0);
    if (source_) armExactSeek(source_, seconds);
    const int status = Mix_SetMusicPosition(seekRate_ > 0 ? mixerSeekTime(seconds, seekRate_) : seconds);
    if (source_) disarmExactSeek(source_);
    if (status != 0) return false;
    smoothedPosition_ = seconds;
    lastUpdate_ = steadyNanoseconds();
    return true;
}

double MusicClock::durationSeconds() const { return music_ ? Mix_MusicDuration(music_) : 0.0; }

bool MusicClock::isPlaying() const { return Mix_PlayingMusic() == 1 && Mix_PausedMusic() != 1; }

void MusicClock::update() {
    // Stopped or paused: the stored position stands and the gap keeps
    // growing, so the first update after playing resumes takes the reading whole.
    if (!music_ || !isPlaying()) return;
    const double reported = Mix_GetMusicPosition(music_);
    const int64_t now = steadyNanoseconds();
    const int64_t elapsed = now - lastUpdate_;
    lastUpdate_ = now;
    smoothedPosition_ = smoothedPosition(smoothedPosition_, reported, elapsed);
}

double MusicClock::currentRow() {
    update();
    return rowAt(rowsPerSecond_, smoothedPosition_);
}

double MusicClock::currentSeconds() {
    update();
    return smoothedPosition_;
}

void MusicClock::close() { Mix_CloseAudio(); }
