#include "sync/sync_device.h"

#include "sync/track_file.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr size_t kMaxPathChars = 259;

bool keepsAsIs(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '/' ||
           c == '_';
}

// Appends as much of `piece` as fits within the bound; false once the bound
// is reached, so later pieces add nothing.
bool appendBounded(std::string& out, const std::string& piece) {
    const size_t room = kMaxPathChars - out.size();
    if (piece.size() >= room) {
        out.append(piece, 0, room);
        return false;
    }
    out += piece;
    return true;
}

}  // namespace

std::string escapePath(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(kMaxPathChars);
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (keepsAsIs(c)) {
            if (out.size() + 1 > kMaxPathChars) {
                break;
            }
            out += ch;
        } else {
            if (out.size() + 3 > kMaxPathChars) {
                break;
            }
            out += '-';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

std::string trackFilePath(const std::string& escapedBasePath, const std::string& name) {
    std::string path;
    path.reserve(kMaxPathChars);
    appendBounded(path, escapedBasePath.substr(0, kMaxPathChars)) && appendBounded(path, "_") &&
        appendBounded(path, escapePath(name)) && appendBounded(path, ".track");
    return path;
}

std::unique_ptr<SyncDevice> SyncDevice::create(const char* basePath) {
    if (basePath == nullptr || basePath[0] == '/') {
        return nullptr;
    }
    try {
        return std::unique_ptr<SyncDevice>(new SyncDevice(escapePath(basePath)));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

SyncTrack* SyncDevice::findOrLoadTrack(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    for (const auto& track : tracks_) {
        if (track->name == name) {
            return track.get();
        }
    }

    SyncTrack* track = nullptr;
    std::string path;
    try {
        auto fresh = std::make_unique<SyncTrack>();
        fresh->name = name;
        path = trackFilePath(basePath_, fresh->name);
        tracks_.push_back(std::move(fresh));  // strong guarantee: unchanged on failure
        track = tracks_.back().get();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }

    // Outside input: a FIFO or device in a track file's place would block or
    // never end, and an oversized file would be read whole. Such a file is
    // taken as missing, with a word on why.
    const std::string refusal = trackFileRefusal(path);
    if (!refusal.empty()) {
        std::fprintf(stderr, "[sync] Track file '%s' %s; the track stays empty\n", path.c_str(), refusal.c_str());
        return track;
    }
    FILE* file = fileOps.open(path.c_str(), "rb");
    if (file == nullptr) {
        return track;
    }
    // A damaged file is outside input: whatever it claims, the track keeps
    // the whole keys that were really read (none when the count itself is
    // cut short or negative), and the file is closed on every path.
    readTrackKeys(file, fileOps.read, track->keys);
    fileOps.close(file);
    return track;
}
