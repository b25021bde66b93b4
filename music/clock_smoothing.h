// The music clock's pure arithmetic: smoothing the mixer's coarse position
// and the text of the audio line (its rows per second are music/tempo.h's).
#pragma once

#include <cstdint>
#include <string>

// The newest reading weighs ten times the seconds elapsed since the previous
// update, at most 1: after 0.1 s or more the reading is taken whole.
double smoothedPosition(double previous, double reported, int64_t elapsedNanoseconds);

// "Opened audio at <freq> Hz <bits> bit[ (float)] mono|stereo|surround\n"
// from the format the mixer reports (SDL audio format bits: low byte is the
// sample size, 0x100 marks float samples).
std::string audioLine(int frequency, uint16_t format, int channels);
