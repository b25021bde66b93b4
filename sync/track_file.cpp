/*
 * Reads and writes compiled tracks: a 4-byte little-endian key count, then 9 bytes a key for row,
 * value and interpolation. readTrackKeys is the shared decoder and keeps the whole keys it got
 * before any damage. SyncDevice calls it after trackFileRefusal and accepts a partial track, while
 * loadTrackFile also checks for trailing bytes and row order and gives all keys or none.
 * writeTrackFile encodes the keys and hands the bytes to replaceFileContents.
 */
#include "sync/track_file.h"

#include "io/pending_file.h"
#include "io/regular_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>

namespace {

bool readExactly(FILE* file, SyncReadFn read, unsigned char* bytes, size_t size) {
    return read(bytes, 1, size, file) == size;
}

// Joining the bytes by shifts makes the result independent of the machine's byte order: 10 01 00
// 00 in hex gives 272. The casts keep the top byte's shift out of signed arithmetic.
uint32_t decodeU32(const unsigned char* b) {
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[3]) << 24);
}

int32_t decodeI32(const unsigned char* b) {
    const uint32_t u = decodeU32(b);
    int32_t i;
    std::memcpy(&i, &u, sizeof i);
    return i;
}

// Copies the bits instead of converting the number, so 0x3F800000 becomes 1.0.
float decodeF32(const unsigned char* b) {
    const uint32_t u = decodeU32(b);
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

void encodeU32(std::vector<unsigned char>& out, uint32_t u) {
    out.push_back(static_cast<unsigned char>(u & 0xFF));
    out.push_back(static_cast<unsigned char>((u >> 8) & 0xFF));
    out.push_back(static_cast<unsigned char>((u >> 16) & 0xFF));
    out.push_back(static_cast<unsigned char>((u >> 24) & 0xFF));
}

}  // namespace

// Keys are appended, so the caller passes an empty vector; after damage the keys already read stay
// in it.
TrackFileRead readTrackKeys(FILE* file, SyncReadFn read, std::vector<SyncKey>& keys) {
    TrackFileRead result;
    unsigned char count[4];
    // Elements of one byte make the result a byte count, which tells an empty file from one cut
    // inside the count.
    const size_t got = read(count, 1, sizeof count, file);
    if (got == 0) {
        result.status = TrackFileStatus::Empty;
        return result;
    }
    if (got < sizeof count) {
        result.status = TrackFileStatus::TruncatedCount;
        return result;
    }
    result.declaredCount = decodeI32(count);
    if (result.declaredCount < 0) {
        result.status = TrackFileStatus::NegativeCount;
        return result;
    }

    // No reserve from the count: a damaged count must not decide how much
    // memory is taken. The vector grows with the keys actually read.
    for (int32_t i = 0; i < result.declaredCount; ++i) {
        unsigned char row[4];
        unsigned char value[4];
        unsigned char interpolation[1];
        // With 3 keys announced and 22 bytes following, two whole keys are kept and the third
        // stops at its value.
        if (!readExactly(file, read, row, sizeof row) || !readExactly(file, read, value, sizeof value) ||
            !readExactly(file, read, interpolation, sizeof interpolation)) {
            result.status = TrackFileStatus::TruncatedKeys;
            break;
        }
        SyncKey key;
        key.row = decodeI32(row);
        key.value = decodeF32(value);
        // The byte is signed: 0xFF reads as -1, and encodeTrackFile writes -1 back as 0xFF.
        key.interpolation = static_cast<int32_t>(static_cast<int8_t>(interpolation[0]));
        try {
            keys.push_back(key);
        } catch (const std::bad_alloc&) {
            result.status = TrackFileStatus::OutOfMemory;
            break;
        }
    }
    if (keys.capacity() > keys.size()) {
        keys.shrink_to_fit();
    }
    return result;
}

namespace {

std::string sizeRefusal(uint64_t size) {
    // The count takes 4 bytes and each key 9, so a limit of 1000 bytes would have room for 110
    // keys.
    return "is " + std::to_string(size) + " bytes, over the " + std::to_string(kMaxTrackFileBytes) +
           "-byte limit for a track file (room for " + std::to_string((kMaxTrackFileBytes - 4) / 9) +
           " keys, more than any track needs)";
}

}  // namespace

// An empty string means no objection, also when the path cannot be examined; the open that follows
// deals with a missing file.
std::string trackFileRefusal(const std::string& path) {
    FileInfo info;
    if (!fileInfo(path, info)) return std::string();
    if (info.kind != FileKind::Regular) return notRegularReason(info.kind);
    return info.size > kMaxTrackFileBytes ? sizeRefusal(info.size) : std::string();
}

const char* describe(TrackFileStatus status) {
    switch (status) {
    case TrackFileStatus::Ok: return "ok";
    case TrackFileStatus::Empty: return "the file is empty (no key count)";
    case TrackFileStatus::TruncatedCount: return "the file ends inside the key count";
    case TrackFileStatus::NegativeCount: return "the key count is negative";
    case TrackFileStatus::TruncatedKeys: return "the file ends before the keys its count announces";
    case TrackFileStatus::OutOfMemory: return "out of memory while reading keys";
    }
    return "unknown status";
}

std::vector<unsigned char> encodeTrackFile(const std::vector<SyncKey>& keys) {
    std::vector<unsigned char> out;
    out.reserve(4 + 9 * keys.size());
    encodeU32(out, static_cast<uint32_t>(keys.size()));
    for (const SyncKey& key : keys) {
        uint32_t row;
        uint32_t value;
        std::memcpy(&row, &key.row, sizeof row);
        std::memcpy(&value, &key.value, sizeof value);
        encodeU32(out, row);
        encodeU32(out, value);
        // Only the low byte is kept, so the range has to be checked before, as writeTrackFile
        // does.
        out.push_back(static_cast<unsigned char>(static_cast<uint32_t>(key.interpolation) & 0xFF));
    }
    return out;
}

bool loadTrackFile(const std::string& path, std::vector<SyncKey>& keys, std::string& error) {
    keys.clear();
    const OpenedFile opened = openRegularFile(path, kMaxTrackFileBytes);
    if (opened.status != FileOpenStatus::Ok) {
        error = opened.status == FileOpenStatus::TooLarge ? sizeRefusal(opened.size) : opened.why;
        return false;
    }
    FILE* file = opened.file;
    const TrackFileRead read = readTrackKeys(file, std::fread, keys);
    // A file of no bytes counts as a track without keys.
    bool ok = read.status == TrackFileStatus::Ok || read.status == TrackFileStatus::Empty;
    if (!ok) {
        error = describe(read.status);
        if (read.status == TrackFileStatus::TruncatedKeys) {
            error += " (" + std::to_string(read.declaredCount) + " announced, " + std::to_string(keys.size()) +
                     " whole keys present)";
        } else if (read.status == TrackFileStatus::NegativeCount) {
            error += " (" + std::to_string(read.declaredCount) + ")";
        }
    } else {
        unsigned char extra;
        // One more read must find the end. It also settles the Empty case, where ferror tells a
        // failed read from a file without bytes.
        if (std::fread(&extra, 1, 1, file) == 1) {
            ok = false;
            error = "unexpected bytes after the last key";
        } else if (std::ferror(file)) {
            ok = false;
            error = "read error";
        }
    }
    std::fclose(file);
    if (ok) {
        for (size_t i = 1; i < keys.size(); ++i) {
            // valueAtRow searches by halving and divides by the distance between neighbouring
            // rows, so rows must rise strictly; two equal rows would make that distance 0.
            if (keys[i].row <= keys[i - 1].row) {
                ok = false;
                error = "key " + std::to_string(i) + " at row " + std::to_string(keys[i].row) +
                        " does not come after row " + std::to_string(keys[i - 1].row);
                break;
            }
        }
    }
    if (!ok) {
        keys.clear();
    }
    return ok;
}

bool writeTrackFile(const std::string& path, const std::vector<SyncKey>& keys, std::string& error) {
    for (size_t i = 0; i < keys.size(); ++i) {
        // Checked before anything is written, so a refusal leaves the old file alone. An
        // interpolation of 200 would be stored as 0xC8 and read back as -56.
        if (keys[i].interpolation < -128 || keys[i].interpolation > 127) {
            error = "key " + std::to_string(i) + ": interpolation " + std::to_string(keys[i].interpolation) +
                    " does not fit in one signed byte";
            return false;
        }
    }
    const std::vector<unsigned char> bytes = encodeTrackFile(keys);
    return replaceFileContents(path, bytes.data(), bytes.size(), error);
}
