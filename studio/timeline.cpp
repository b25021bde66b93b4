/*
 * Does the arithmetic of a zoomable, scrollable time axis measured in music rows. A Timeline goes
 * in by value and a corrected one comes out; zooming and following both end in clampTimeline(),
 * which keeps the view in the song. The grid, label and snapping functions share no state with it
 * and work from rows and the tempo.
 */
#include "studio/timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// The cap keeps this at or below kMaxPixelsPerRow, which the clamp in clampTimeline() needs: 10
// rows in 1000 pixels give 64, not 100.
double wholeSongPixelsPerRow(double width, double songRows) {
    return std::min(kMaxPixelsPerRow, std::max(width, 1.0) / std::max(songRows, 1.0));
}

Timeline clampTimeline(Timeline t, double songRows) {
    t.width = std::max(t.width, 1.0);
    const double least = wholeSongPixelsPerRow(t.width, songRows);
    if (!std::isfinite(t.pixelsPerRow)) t.pixelsPerRow = least;
    t.pixelsPerRow = std::clamp(t.pixelsPerRow, least, kMaxPixelsPerRow);
    const double visibleRows = t.width / t.pixelsPerRow;
    // At 800 pixels and 8 pixels per row 100 rows show, so a song of 1000 rows scrolls to row 900
    // at most. A song that fits whole stays at 0.
    const double lastLeft = std::max(0.0, std::max(songRows, 1.0) - visibleRows);
    if (!std::isfinite(t.leftRow)) t.leftRow = 0.0;
    t.leftRow = std::clamp(t.leftRow, 0.0, lastLeft);
    return t;
}

Timeline zoomAround(Timeline t, double anchorRow, double factor, double songRows) {
    const double anchorX = t.xOf(anchorRow);
    t.pixelsPerRow *= factor;
    t = clampTimeline(t, songRows);
    // Solves xOf(anchorRow) == anchorX for the left row, using the zoom after clamping. The second
    // clamp may still shift the anchor near the song's ends.
    t.leftRow = anchorRow - anchorX / t.pixelsPerRow;
    return clampTimeline(t, songRows);
}

Timeline followPlayhead(Timeline t, double row, double songRows) {
    const double visibleRows = t.width / t.pixelsPerRow;
    // With 100 rows visible from row 0, row 96 moves the left edge to row 86.
    if (row < t.leftRow || row > t.leftRow + visibleRows * 0.95) {
        t.leftRow = row - visibleRows * 0.1;
    }
    return clampTimeline(t, songRows);
}

int gridRows(double pixelsPerRow, double minPixels, const Tempo& tempo) {
    const int beat = std::max(tempo.rowsPerBeat, 1);
    const int beatsPerBar = std::max(tempo.beatsPerBar, 1);
    const int bar = beat * beatsPerBar;
    // With 6 rows to a beat and 3 beats to a bar the steps are 1, 2, 6, 18, 36: 4 doesn't divide
    // 6, nor 2 beats a bar of 3.
    auto coarser = [&](int rows) {
        if (rows < beat) return beat % (rows * 2) == 0 ? rows * 2 : beat;
        if (rows < bar) return beatsPerBar % (rows / beat * 2) == 0 ? rows * 2 : bar;
        return rows * 2;
    };
    // The limit on rows in the loop ends it even when the zoom is zero.
    int rows = 1;
    while (rows * pixelsPerRow < minPixels && rows < (1 << 20)) rows = coarser(rows);
    return rows;
}

GridLine gridLineAt(long row, const Tempo& tempo) {
    if (row % tempo.rowsPerBar() == 0) return GridLine::Bar;
    if (row % tempo.rowsPerBeat == 0) return GridLine::Beat;
    return GridLine::Row;
}

std::string rulerLabel(int row, const Tempo& tempo) {
    char text[32];
    if (row % tempo.rowsPerBeat == 0) {
        const BarBeat at = barBeatAt(row, tempo);
        std::snprintf(text, sizeof text, "%d.%d", at.bar, at.beat);
    } else {
        std::snprintf(text, sizeof text, "%d", row);
    }
    return text;
}

int snapRow(double row, int unitRows) {
    const int unit = std::max(unitRows, 1);
    if (!std::isfinite(row)) return 0;
    const double snapped = std::round(row / unit) * unit;
    // Clamped before the cast, as converting a double outside int's range is undefined.
    return static_cast<int>(std::clamp(snapped, -2147483648.0 + unit, 2147483647.0 - unit));
}

double rulerSeekRow(double row, int unitRows, bool exact, double songRows) {
    const double end = std::max(songRows, 0.0);
    const double inSong = std::isfinite(row) ? std::clamp(row, 0.0, end) : 0.0;
    if (exact) return inSong;
    const int unit = std::max(unitRows, 1);
    // In a song of 10 rows with a unit of 4, row 10 rounds to 12 and comes back to 8.
    double snapped = snapRow(inSong, unit);
    // Rounded past the end: the last whole unit inside the song.
    if (snapped > end) snapped -= unit;
    return std::max(snapped, 0.0);
}
