/*
 * Shortens a name by building candidates one character longer each time, measuring each whole with
 * the caller's width and keeping the last that fits. It first holds on to the part from the last
 * colon, and falls back to growing both ends when that leaves no room.
 */
#include "studio/lane_name.h"

#include <vector>

namespace {

// The byte offsets where characters start, and the end.
std::vector<size_t> characterStarts(const std::string& text) {
    // A byte of the form 10xxxxxx continues a character. "aé" gives 0, 1, 3: one entry more than
    // there are characters.
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    }
    starts.push_back(text.size());
    return starts;
}

}  // namespace

std::string fitLaneName(const std::string& name, float room, const TextWidth& width) {
    if (width(name) <= room) return name;
    const std::vector<size_t> starts = characterStarts(name);
    const size_t characters = starts.size() - 1;
    auto cut = [&](size_t head, size_t tail) {
        return name.substr(0, starts[head]) + kLaneNameCut + name.substr(starts[characters - tail]);
    };

    // The uniform's part whole, as much of the program's as fits.
    const size_t colon = name.rfind(':');
    if (colon != std::string::npos && colon > 0) {
        // Counts characters back to the colon itself: 6 for "Pulse:rBeat".
        size_t tail = 0;
        while (starts[characters - tail] > colon) ++tail;
        std::string best;
        for (size_t head = 1; head + tail < characters; ++head) {
            const std::string shown = cut(head, tail);
            if (width(shown) > room) break;
            best = shown;
        }
        if (!best.empty()) return best;
    }

    // Both ends, the end first.
    std::string best = width(kLaneNameCut) <= room ? kLaneNameCut : "";
    // With room for five equal characters, "Pulse:rBeat" grows "..t", "P..t", "P..at".
    size_t head = 0, tail = 0;
    while (head + tail < characters) {
        const bool takeTail = tail <= head;
        const std::string shown = takeTail ? cut(head, tail + 1) : cut(head + 1, tail);
        if (width(shown) > room) break;
        best = shown;
        (takeTail ? tail : head) += 1;
    }
    return best;
}
