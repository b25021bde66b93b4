// The not-a-number probe's decisions, without GL: which rows it draws (from
// the scene tracks' keys), what a read-back picture holds, and how its
// findings become lines. The drawing itself is nonfinite_probe.*.
#pragma once

#include "sync/sync_track.h"

#include <cstdint>
#include <string>
#include <vector>

// The rows from `first` to `last` (whole rows, both included) over which one
// side's scene track selects `scene`.
struct SceneStretch {
    int side = 0;  // 0 the ping scene track, 1 the pong one
    int scene = 0;
    int first = 0;
    int last = 0;
};

// Each side's stretches, walked row by row from 0 to `endRow` (so a linear
// key's scene changes where its truncated value does), in row order, ping's
// before pong's.
std::vector<SceneStretch> sceneStretches(const std::vector<SyncKey>& pingKeys, const std::vector<SyncKey>& pongKeys,
                                         int sceneCount, int endRow);

// Up to `perStretch` rows evenly spread over a stretch, its first and last
// among them (one row for a stretch of one, or `perStretch` 1).
std::vector<int> stretchRows(const SceneStretch& stretch, int perStretch);

// Every row drawn: the rows of all stretches, ascending, each once. At each
// both sides are drawn, so a row serves every stretch it falls in.
std::vector<int> probeRows(const std::vector<SceneStretch>& stretches, int perStretch);

// What a pass's pictures (RGBA floats, `width` x `height`, bottom row first,
// one per target it writes) hold that is not finite: the pixels with such a
// component in any of them, whether one was NaN, and the first such pixel in
// reading order from the bottom left, as gl_FragCoord counts.
struct NonFiniteCount {
    int64_t pixels = 0;     // pixels of one picture
    int64_t nonFinite = 0;  // pixels with a NaN or infinite component
    bool anyNaN = false;
    int firstX = -1;
    int firstY = -1;
};
NonFiniteCount countNonFinite(const std::vector<const float*>& pictures, int width, int height);

// One program's picture at one probed row.
struct ProbeSample {
    std::string name;  // the scene, "Composite" or "Present"
    int stretch = 0;   // samples of one name join only within one stretch
    int row = 0;
    NonFiniteCount count;
};

// One line per run of a name's samples with findings, adjacent in that name's
// probed rows and in one stretch, names in the order first sampled:
// "Tunnel: not a number in 2.1 % of pixels at rows 512-640 (first at 80,45);
// ..." ("infinity" when the run found no NaN). The share is over all pixels of
// the run's samples; the first pixel is its first sample's.
std::vector<std::string> probeFindingLines(const std::vector<ProbeSample>& samples);

// "2.1 %": a share of pixels, never shown as 0 when it is not.
std::string shareText(int64_t part, int64_t whole);
