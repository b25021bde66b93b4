// The track editor's document over any text: loading never crashes, a text
// it accepts comes back byte for byte, every edit leaves a text whose keys
// the parser reads exactly as the document holds them, and undoing every edit
// gives the loaded bytes again.
#include "studio/track_document.h"
#include "sync/track_text.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The document's keys are what its own text parses to.
void checkConsistent(const TrackDocument& doc) {
    std::vector<NamedTrack> parsed;
    std::string error;
    if (!parseTrackSet(doc.text(), "fuzz", parsed, error)) std::abort();
    if (parsed.size() != doc.tracks().size()) std::abort();
    for (size_t i = 0; i < parsed.size(); ++i) {
        if (parsed[i].name != doc.tracks()[i].name || !sameKeyBits(parsed[i].keys, doc.tracks()[i].keys)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    TrackDocument doc;
    std::string error;
    if (!doc.load(text, "fuzz", error)) return 0;
    if (doc.text() != text) std::abort();
    checkConsistent(doc);

    // Edits chosen by the bytes: a new key, a moved first key, a removed last
    // key in each track, and a key in a track of its own.
    const std::vector<DocumentTrack> tracks = doc.tracks();
    for (size_t i = 0; i < tracks.size() && i < 8; ++i) {
        const std::string& name = tracks[i].name;
        const int32_t row = static_cast<int32_t>((size * 31 + i * 7) % 4096);
        doc.edit(name, {KeyChange{std::nullopt, SyncKey{row, static_cast<float>(i), 1}}});
        checkConsistent(doc);
        const std::vector<SyncKey> now = doc.keysOf(name);
        if (!now.empty() && now.front().row < INT32_MAX - 40) {
            const SyncKey first = now.front();
            doc.edit(name, {KeyChange{first.row, SyncKey{first.row + 37, first.value, first.interpolation}}});
            checkConsistent(doc);
        }
        if (!doc.keysOf(name).empty()) {
            doc.edit(name, {KeyChange{doc.keysOf(name).back().row, std::nullopt}});
            checkConsistent(doc);
        }
    }
    doc.edit("fuzz:rNew", {KeyChange{std::nullopt, SyncKey{static_cast<int32_t>(size), 0.5f, 0}}});
    checkConsistent(doc);

    while (doc.undo()) checkConsistent(doc);
    if (doc.text() != text) std::abort();
    return 0;
}
