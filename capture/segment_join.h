// Joins video-only segments rendered separately (--frames A:B --no-audio)
// into one file without re-encoding, and adds the music once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace capture {

// What a segment holds, as the join checks it.
struct SegmentInfo {
    std::string path;
    int64_t firstFrame = 0;  // absolute frame index of the first frame shown
    int64_t endFrame = 0;    // one past the last
    int fps = 0;
};

// Reads one segment's frame range (and checks it has exactly one video
// stream, an integer frame rate and no gaps inside).
bool inspectSegment(const std::string& path, SegmentInfo& info, std::string& error);

// Joins `segments` (all .mp4 or all .mkv, the same kind as `outPath`, with
// identical codec parameters and consecutive frame ranges, in order) into
// `outPath`, keeping their absolute timestamps. When `musicPath` is not
// empty, the music for the joined frames [first A, last B) is encoded once
// and added. Written under a temporary name and renamed when complete.
bool joinSegments(const std::string& outPath, const std::vector<std::string>& segmentPaths,
                  const std::string& musicPath, std::string& error);

}  // namespace capture
