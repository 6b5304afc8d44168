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

// The frame's first size on a screen with this available area: nine
// tenths of it each way.
QSize FrameStartSize(QSize available);

// How wide a view must be for Page Width's first scroll position to hide
// only the page's empty top: the title starts two inches down, so two
// inches of the view's scale must reach past 8 steps of 24 pixels:
// 2 (2W / 17 + 1) >= 192, W >= 808.
int TitleViewWidth();

// Where the index-th new document window goes in the MDI area: three
// quarters of the area (360 by 280 at least), and at least as wide as a
// view of `viewWidth` plus the window's own `chrome` (frame and scroll
// bar) needs, but never wider than the area; each one 24 pixels down and
// to the right of the one before, eight steps, then back to the top left,
// always inside the area where it fits.
QRect NewDocumentRect(QRect area, int index, int viewWidth, QSize chrome);

// Arrange Icons: minimised windows of these sizes in a row along the
// bottom, left to right, more rows upwards when one is full. The top-left
// corner of each, in order.
std::vector<QPoint> IconPositions(QRect area, const std::vector<QSize>& icons);

} // namespace porchlit
