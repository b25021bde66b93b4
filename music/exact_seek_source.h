// A music file handed to SDL_mixer through a reader that can place one seek
// exactly. The installed mixer moves WAV music in whole seconds only (a seek
// to 1.66 s plays from 1.0 s), which would put music and picture apart after
// every jump; the reader turns the mixer's next seek into the byte of the
// frame asked for. Files that are no PCM WAV pass through unchanged.
#pragma once

#include "music/wav_file.h"

#include <cstdint>

struct SDL_RWops;

// The reader over the file at `path`, for Mix_LoadMUS_RW with freesrc 1;
// null after SDL has said why (SDL_GetError) when the file can't be opened.
SDL_RWops* openExactSeekSource(const char* path);

// Makes the reader's next absolute seek go to the frame at `seconds`
// (clamped to the samples), whatever offset the mixer asks for. False, and
// nothing armed, when the file is no PCM WAV.
bool armExactSeek(SDL_RWops* source, double seconds);
// Takes back a seek armed but not used.
void disarmExactSeek(SDL_RWops* source);

// The byte offset of the first frame at or after `seconds`: pure, for the
// reader and tests.
uint64_t frameOffset(const WavLayout& layout, double seconds);

// The time to hand the mixer's own seek, for the formats it seeks by frame
// (FLAC, Ogg Vorbis, MP3): it truncates time * rate to a frame, so half a
// frame past the first frame at or after `seconds` lands on that frame.
double mixerSeekTime(double seconds, int sampleRate);
