/*
 * Blends a reported position with the previous one by elapsed time, and formats the line
 * describing the opened audio.
 */
#include "music/clock_smoothing.h"

#include <algorithm>
#include <cstdio>

double smoothedPosition(double previous, double reported, int64_t elapsedNanoseconds) {
    // 0.05 s gives a weight of 0.5: previous 10 and reported 12 make 11.
    const double weight = std::min(1.0, (static_cast<double>(elapsedNanoseconds) / 1000000000.0) * 10.0);
    const double keep = 1.0 - weight;
    return (1.0 - keep) * reported + keep * previous;
}

std::string audioLine(int frequency, uint16_t format, int channels) {
    const char* layout = channels <= 1 ? "mono" : channels == 2 ? "stereo" : "surround";
    const char* floatMark = (format & 0x100) ? " (float)" : "";
    char line[96];
    std::snprintf(line, sizeof line, "Opened audio at %d Hz %d bit%s %s\n", frequency, static_cast<int>(format & 0xFF),
                  floatMark, layout);
    return line;
}
