// The binary track-file format: a little-endian int32 key count, then per key
// an int32 row, a float value and one signed interpolation byte.
#pragma once

#include "sync/sync_track.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The largest track file read. A track needs at most one key per row, and at
// a brisk 60 rows a second an hour of music has 216,000 rows: 1.9 MB of keys.
// 16 MiB (1,864,134 keys) leaves ample room; anything larger is damage or a
// wrong file, and is refused before it is read whole.
constexpr uint64_t kMaxTrackFileBytes = 16u << 20;

using SyncReadFn = size_t (*)(void* buffer, size_t size, size_t count, FILE* file);

enum class TrackFileStatus {
    Ok,              // the count and every key it announces were read
    Empty,           // the file holds no bytes: no keys
    TruncatedCount,  // the file ends inside the key count: no keys
    NegativeCount,   // the count is below zero: no keys
    TruncatedKeys,   // the file ends before the announced keys: the whole keys read are kept
    OutOfMemory,     // no memory for more keys: the keys read so far are kept
};

struct TrackFileRead {
    TrackFileStatus status = TrackFileStatus::Ok;
    int32_t declaredCount = 0;  // the count as stored in the file, 0 when it could not be read
};

// Reads the count and the keys from an open file, each field by its own read.
// Keys are appended to `keys` as they are read, so memory grows only with the
// bytes the file really holds, whatever count it claims. Never reads past the
// last announced key and never closes the file.
TrackFileRead readTrackKeys(FILE* file, SyncReadFn read, std::vector<SyncKey>& keys);

// Why the player won't read the track file at path, or "" when it may: it is
// a regular file of at most kMaxTrackFileBytes, or nothing can be told from
// the path (a missing file stays for the open to find). A FIFO would block the
// open and a device would never end, so neither is opened.
std::string trackFileRefusal(const std::string& path);

// A short English description of a status, for messages.
const char* describe(TrackFileStatus status);

// The file image of a track: count then keys, little-endian. Interpolation
// numbers are stored as their low byte; callers keep them in [-128, 127].
std::vector<unsigned char> encodeTrackFile(const std::vector<SyncKey>& keys);

// Strict load for tools: the file must be a regular file of at most
// kMaxTrackFileBytes holding exactly the keys its count announces, with
// nothing after them, in strictly ascending row order.
// On failure `error` says what is wrong (without the file name).
bool loadTrackFile(const std::string& path, std::vector<SyncKey>& keys, std::string& error);

// Writes the file through a temporary file in the same folder and a rename, so
// a failure never leaves a partial file at `path`.
bool writeTrackFile(const std::string& path, const std::vector<SyncKey>& keys, std::string& error);
