// Plays the demo's music through SDL2_mixer and smooths the mixer's coarse
// playback position into seconds and rows. Needs SDL initialised with audio.
#pragma once

#include <cstdint>

typedef struct _Mix_Music Mix_Music;
struct SDL_RWops;

class MusicClock {
public:
    // The process-wide clock, made on first use.
    static MusicClock& instance();

    // A fresh clock: position 0, last update now. The demo uses instance();
    // separate clocks exist for tests and tools.
    MusicClock();
    // Frees the music and closes the audio device as close() does.
    ~MusicClock();

    MusicClock(const MusicClock&) = delete;
    MusicClock& operator=(const MusicClock&) = delete;

    // Opens the audio device (44.1 kHz, 16-bit, stereo), prints the format in
    // effect to standard output and loads the music. On failure prints why to
    // standard error, leaves the device closed and gives false; a FIFO or
    // device at `path` fails so at once (music_file.h). With
    // `exactSeeks` every seek lands on the first frame at or after the time
    // asked for, in the file's own rate: a WAV is read through a source that
    // places the mixer's seek (see exact_seek_source.h), the other formats
    // are given a time the mixer's own seek turns into that frame. Without,
    // the mixer reads and seeks the file by itself.
    bool open(const char* path, double bpm, int32_t rowsPerBeat, bool exactSeeks = false);
    // Resumes paused music; otherwise plays it once from the start.
    void play();
    // Stops music and clock where they are; play() resumes both.
    void pause();
    // Moves music and clock to `seconds` together, the clock at once rather
    // than smoothed toward it. Paused music stays paused; music that ended
    // plays again from there. False, with the clock unmoved, when the mixer
    // can't seek.
    bool seek(double seconds);
    // The music's length in seconds; 0 when nothing is loaded, -1 when the
    // mixer can't tell.
    double durationSeconds() const;

    // Smoothed position in rows / seconds. Each call first moves the smoothed
    // position toward the mixer's, but only while the music plays.
    double currentRow();
    double currentSeconds();
    bool isPlaying() const;
    void close();

    float rowsPerSecond() const { return rowsPerSecond_; }
    double position() const { return smoothedPosition_; }
    int64_t lastUpdate() const { return lastUpdate_; }

private:
    void update();

    Mix_Music* music_ = nullptr;
    SDL_RWops* source_ = nullptr;  // the exact-seek source, freed with music_; null without
    int seekRate_ = 0;             // the file's rate when seeks are placed by time; 0 otherwise
    double smoothedPosition_ = 0.0;
    int64_t lastUpdate_ = 0;
    float rowsPerSecond_ = 0.0f;
};
