// The track editor's time axis: rows to pixels and back, zoom, following the
// playhead, the grid and the ruler's labels. Pure arithmetic.
#pragma once

#include "studio/transport.h"

#include <string>

// The closest zoom: a few rows fill a wide panel.
inline constexpr double kMaxPixelsPerRow = 64.0;

struct Timeline {
    double leftRow = 0.0;  // the row at the lanes' left edge
    double pixelsPerRow = 1.0;
    double width = 1.0;  // the lanes' width in pixels

    double xOf(double row) const { return (row - leftRow) * pixelsPerRow; }
    double rowAt(double x) const { return leftRow + x / pixelsPerRow; }
    double rightRow() const { return rowAt(width); }
};

// The zoom that shows a whole song of `songRows` in `width` pixels.
double wholeSongPixelsPerRow(double width, double songRows);

// Keeps the view within the song and the zoom between the whole song and
// kMaxPixelsPerRow.
Timeline clampTimeline(Timeline t, double songRows);

// Zoomed by `factor` (>1 closer) around `anchorRow`, which stays where it is
// on screen.
Timeline zoomAround(Timeline t, double anchorRow, double factor, double songRows);

// While playing: when the playhead leaves the view (or nears its right
// edge), the view pages so that it stands a tenth in from the left.
Timeline followPlayhead(Timeline t, double row, double songRows);

// The spacing in rows of the finest grid lines worth drawing at a zoom, at
// least `minPixels` apart: a row or a power of two of rows that divides a
// beat, a beat or a power of two of beats that divides a bar, a bar, or a
// power of two of bars. Each spacing divides the next, so coarser lines fall
// on finer ones.
int gridRows(double pixelsPerRow, double minPixels, const Tempo& tempo);

// How strong a grid line at a row is drawn.
enum class GridLine { Row, Beat, Bar };
GridLine gridLineAt(long row, const Tempo& tempo);

// The ruler's label of a row: "bar.beat" (1-based) on a beat, the row number
// otherwise.
std::string rulerLabel(int row, const Tempo& tempo);

// The row a time position snaps to: the nearest multiple of `unitRows`.
int snapRow(double row, int unitRows);

// Where a click or drag on the ruler seeks: the row under the mouse snapped
// to the nearest multiple of `unitRows`, or, with `exact`, the row itself;
// within the song (0 to `songRows`), a snapped row never past its end.
double rulerSeekRow(double row, int unitRows, bool exact, double songRows);
