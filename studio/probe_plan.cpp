/*
 * Turns scene keys into rows to draw, and the pictures read back from those rows into lines of
 * text. The keys become stretches of constant scene, the stretches a sorted list of rows; after
 * drawing, countNonFinite() sums up the pictures of a pass and probeFindingLines() joins
 * neighbouring findings. The functions share no state: each works on its arguments alone.
 */
#include "studio/probe_plan.h"

#include "demo/demo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Extends the current stretch while the scene stays the same and closes it when the scene changes.
// With scene 0 on rows 0-3 and scene 1 on rows 4-6, ping gives {0, 0, 0, 3} and {0, 1, 4, 6}. A
// scene that comes back later starts a stretch of its own.
std::vector<SceneStretch> sceneStretches(const std::vector<SyncKey>& pingKeys, const std::vector<SyncKey>& pongKeys,
                                         int sceneCount, int endRow) {
    std::vector<SceneStretch> stretches;
    if (sceneCount <= 0) return stretches;
    for (int side = 0; side < 2; ++side) {
        const std::vector<SyncKey>& keys = side == 0 ? pingKeys : pongKeys;
        SceneStretch current;
        // A negative endRow still visits row 0, so each side yields at least one stretch and the
        // push after the loop has a real one to store.
        for (int row = 0; row <= std::max(endRow, 0); ++row) {
            // The player's own choice of scene at that row.
            const int scene = Demo::sceneIndex(valueAtRow(keys, row), sceneCount);
            // Row 0 must not be compared: `current` still holds its default scene 0 there and
            // would pass for a match.
            if (row > 0 && scene == current.scene) {
                current.last = row;
                continue;
            }
            if (row > 0) stretches.push_back(current);
            current = {side, scene, row, row};
        }
        stretches.push_back(current);
    }
    return stretches;
}

std::vector<int> stretchRows(const SceneStretch& stretch, int perStretch) {
    const int length = stretch.last - stretch.first;
    // No more rows than the stretch has, and at least one even when perStretch is zero or
    // negative.
    const int count = std::max(1, std::min(perStretch, length + 1));
    // Returns early because the spacing below divides by count - 1.
    if (count == 1) return {stretch.first};
    std::vector<int> rows;
    for (int i = 0; i < count; ++i) {
        // Multiplies before dividing, so that i = count - 1 lands exactly on the last row. Rows 0
        // to 10 with a count of 4 give 0, 3, 7 and 10.
        const int row = stretch.first + static_cast<int>(std::lround(static_cast<double>(length) * i / (count - 1)));
        if (rows.empty() || rows.back() != row) rows.push_back(row);
    }
    return rows;
}

std::vector<int> probeRows(const std::vector<SceneStretch>& stretches, int perStretch) {
    std::vector<int> rows;
    for (const SceneStretch& stretch : stretches)
        for (int row : stretchRows(stretch, perStretch)) rows.push_back(row);
    // Sorted first, because std::unique drops only neighbouring duplicates. Stretches 0-10 and 0-4
    // at two rows each give 0, 10, 0, 4, which becomes 0, 4, 10.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

NonFiniteCount countNonFinite(const std::vector<const float*>& pictures, int width, int height) {
    NonFiniteCount count;
    count.pixels = static_cast<int64_t>(width) * height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Index of the pixel's first float, four to a pixel; computed in size_t so that large
            // pictures don't overflow int.
            const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
            bool nonFinite = false;
            for (const float* picture : pictures) {
                for (size_t c = 0; c < 4; ++c) {
                    const float value = picture[at + c];
                    // No early exit after a bad component: a later one, or another picture, may
                    // hold the NaN that anyNaN has to report.
                    if (std::isfinite(value)) continue;
                    nonFinite = true;
                    count.anyNaN = count.anyNaN || std::isnan(value);
                }
            }
            if (!nonFinite) continue;
            if (count.nonFinite == 0) {
                count.firstX = x;
                count.firstY = y;
            }
            ++count.nonFinite;
        }
    }
    return count;
}

std::string shareText(int64_t part, int64_t whole) {
    // A whole of zero gives 0 % instead of a division by zero. 3 of 10000 is 0.03 %, which one
    // decimal would show as 0.0.
    const double percent = whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
    char text[32];
    // One decimal, or two significant digits for a share too small for it.
    if (percent >= 0.1 || percent == 0.0)
        std::snprintf(text, sizeof text, "%.1f %%", percent);
    else
        std::snprintf(text, sizeof text, "%.2g %%", percent);
    return text;
}

namespace {

// `run` must not be empty and must be in row order, as its ends give the row range. Counts are
// summed before the share is taken: 10 and 32 bad pixels in two pictures of 1000 make 2.1 %. A
// single NaN in the run makes the whole line say "not a number".
std::string findingLine(const std::string& name, const std::vector<const ProbeSample*>& run) {
    int64_t nonFinite = 0;
    int64_t pixels = 0;
    bool anyNaN = false;
    for (const ProbeSample* sample : run) {
        nonFinite += sample->count.nonFinite;
        pixels += sample->count.pixels;
        anyNaN = anyNaN || sample->count.anyNaN;
    }
    const ProbeSample& first = *run.front();
    const int lastRow = run.back()->row;
    const std::string rows = first.row == lastRow ? "row " + std::to_string(first.row)
                                                  : "rows " + std::to_string(first.row) + "-" + std::to_string(lastRow);
    return name + ": " + (anyNaN ? "not a number" : "infinity") + " in " + shareText(nonFinite, pixels) +
           " of pixels at " + rows + " (first at " + std::to_string(first.count.firstX) + "," +
           std::to_string(first.count.firstY) +
           "); other drivers may show black, white or noise there, and the composite's feedback keeps it";
}

}  // namespace

std::vector<std::string> probeFindingLines(const std::vector<ProbeSample>& samples) {
    std::vector<std::string> names;
    for (const ProbeSample& sample : samples)
        if (std::find(names.begin(), names.end(), sample.name) == names.end()) names.push_back(sample.name);

    std::vector<std::string> lines;
    for (const std::string& name : names) {
        std::vector<const ProbeSample*> ofName;
        for (const ProbeSample& sample : samples)
            if (sample.name == name) ofName.push_back(&sample);
        std::stable_sort(ofName.begin(), ofName.end(), [](const ProbeSample* a, const ProbeSample* b) {
            return a->stretch != b->stretch ? a->stretch < b->stretch : a->row < b->row;
        });
        std::vector<const ProbeSample*> run;
        for (const ProbeSample* sample : ofName) {
            const bool found = sample->count.nonFinite > 0;
            // A clean sample or a new stretch ends the run. With findings at rows 10, 20 and 40
            // and a clean row 30, the lines cover rows 10-20 and row 40.
            if (!run.empty() && (!found || sample->stretch != run.back()->stretch)) {
                lines.push_back(findingLine(name, run));
                run.clear();
            }
            if (found) run.push_back(sample);
        }
        // A run that reaches the last sample has nothing after it to close it.
        if (!run.empty()) lines.push_back(findingLine(name, run));
    }
    return lines;
}
