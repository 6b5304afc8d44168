#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

namespace porchlit {

// Where the Window menu's arrangements put the document windows: pure
// geometry, in the MDI area's coordinates.

// The area tiles and cascades may use: the whole area, less one row of
// icons when some window is minimised (iconHeight 0: none is).
QRect ArrangeArea(QRect client, int iconHeight);

// How many lines (columns side by side, rows one above another) a tiling
// of `windows` uses: up to three share one direction, more make a
// near-square grid.
int TileLines(int windows);

// Tile Vertical (sideBySide) or Horizontal: `windows` cells that cover the
// area exactly, line by line. When the windows do not divide evenly, the
// later lines take one more each. Cell i is for the i-th window in tile
// order (the active one first).
std::vector<QRect> TileRects(QRect area, int windows, bool sideBySide);

// Cascade: every window the same good size, each one `step` down and to
// the right of the one behind it, starting again at the top left before
// the windows would shrink below two thirds of the area. Rectangle i is
// for the i-th window in tile order; the last lies furthest back.
std::vector<QRect> CascadeRects(QRect area, int windows, int step);

// Arrange Icons: minimised windows of these sizes in a row along the
// bottom, left to right, more rows upwards when one is full. The top-left
// corner of each, in order.
std::vector<QPoint> IconPositions(QRect area, const std::vector<QSize>& icons);

} // namespace porchlit
