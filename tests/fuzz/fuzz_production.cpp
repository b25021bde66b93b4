// The production file: reading any text never crashes, and whatever it
// accepts is within the ranges every program relies on.
#include "demo/production.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// ".." may stand inside a name ("a..b.wav") but never as a part of the path.
bool hasParentPart(const std::string& path) {
    return path == ".." || path.rfind("../", 0) == 0 || path.find("/../") != std::string::npos ||
           (path.size() >= 3 && path.compare(path.size() - 3, 3, "/..") == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ProductionReading r = parseProduction(text, "res/production.conf");
    if (!r.ok) {
        if (r.error.rfind("res/production.conf:", 0) != 0) std::abort();
        return 0;
    }
    const Tempo& t = r.production.tempo;
    if (!std::isfinite(t.beatsPerMinute) || t.beatsPerMinute <= 0.0 || t.beatsPerMinute > 999.0) std::abort();
    if (t.rowsPerBeat < 1 || t.rowsPerBeat > 64 || t.beatsPerBar < 1 || t.beatsPerBar > 32) std::abort();
    if (r.production.scenes.empty() || r.production.name.empty()) std::abort();
    if (r.production.musicFile.rfind("res/", 0) != 0 || hasParentPart(r.production.musicFile)) std::abort();
    for (const SceneEntry& scene : r.production.scenes) {
        if (scene.name.empty() || scene.name.find(':') != std::string::npos || scene.fragmentFile.empty() ||
            scene.fragmentFile[0] == '/' || hasParentPart(scene.fragmentFile))
            std::abort();
    }
    return 0;
}
