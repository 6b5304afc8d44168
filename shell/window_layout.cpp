/*
 * Works out where windows and icons go and returns plain rectangles, corners and sizes; no window
 * is moved here. Apart from TileRects, which takes its number of lines from TileLines, the
 * functions do not call one another and can be used in any order. QRect counts its right and
 * bottom edges as the last pixel inside, which is why one is added or subtracted wherever an edge
 * is needed.
 */
#include "shell/window_layout.h"

#include <algorithm>
#include <cmath>

#include "shell/pl_window.h"

namespace porchlit {

QRect ArrangeArea(QRect client, int iconHeight) {
    if (iconHeight > 0)
        client.setBottom(client.bottom() - iconHeight);
    return client;
}

// Rounding the root up leaves room for all windows: 5 gives 3 lines, 10 gives 4.
int TileLines(int windows) {
    return windows <= 3 ? windows : static_cast<int>(std::ceil(std::sqrt(windows)));
}

std::vector<QRect> TileRects(QRect area, int windows, bool sideBySide) {
    std::vector<QRect> cells;
    if (windows <= 0)
        return cells;
    cells.reserve(static_cast<std::size_t>(windows));
    const int lines = TileLines(windows);
    // Line k of n along a length: from length*k/n to length*(k+1)/n, so
    // that the lines meet without gap or overlap.
    auto edge = [](int start, int length, int k, int n) { return start + length * k / n; };
    for (int line = 0; line < lines; ++line) {
        // The remainder goes to the last lines: 5 windows on 3 lines give 1, 2 and 2.
        const int inLine = windows / lines + (line >= lines - windows % lines ? 1 : 0);
        for (int k = 0; k < inLine; ++k) {
            if (sideBySide) {
                const QPoint topLeft(edge(area.left(), area.width(), line, lines),
                                     edge(area.top(), area.height(), k, inLine));
                const QPoint end(edge(area.left(), area.width(), line + 1, lines),
                                 edge(area.top(), area.height(), k + 1, inLine));
                // The end point is the start of the next cell, so one pixel is taken off each way
                // for QRect's inclusive corner.
                cells.emplace_back(topLeft, end - QPoint(1, 1));
            } else {
                const QPoint topLeft(edge(area.left(), area.width(), k, inLine),
                                     edge(area.top(), area.height(), line, lines));
                const QPoint end(edge(area.left(), area.width(), k + 1, inLine),
                                 edge(area.top(), area.height(), line + 1, lines));
                cells.emplace_back(topLeft, end - QPoint(1, 1));
            }
        }
    }
    return cells;
}

std::vector<QRect> CascadeRects(QRect area, int windows, int step) {
    std::vector<QRect> rects;
    if (windows <= 0)
        return rects;
    step = std::max(1, step);
    // An area of 900 by 600 with a step of 20 gives 600 / 3 / 20 = 10 rows. The lower limit of 1
    // also keeps the remainder below from dividing by zero.
    const int rows = std::clamp(std::min(area.width(), area.height()) / 3 / step, 1, windows);
    const QSize size(std::max(200, area.width() - (rows - 1) * step), std::max(150, area.height() - (rows - 1) * step));
    rects.reserve(static_cast<std::size_t>(windows));
    for (int i = 0; i < windows; ++i) {
        // Counted from the back: the window furthest back sits at the top left.
        const int fromBack = windows - 1 - i;
        const int offset = (fromBack % rows) * step;
        rects.emplace_back(area.topLeft() + QPoint(offset, offset), size);
    }
    return rects;
}

QSize FrameStartSize(QSize available) {
    return {available.width() * 9 / 10, available.height() * 9 / 10};
}

int TitleViewWidth() {
    const int hidden = PLWindow::PageWidthStart * PLWindow::ScrollUnit;
    int width = 1;
    while (2 * ViewScale(width, 1, 96, 96, ViewPageWidth).E < hidden)
        ++width;
    return width;
}

QRect NewDocumentRect(QRect area, int index, int viewWidth, QSize chrome) {
    const int wanted = std::max({360, area.width() * 3 / 4, viewWidth + chrome.width()});
    const QSize size(std::min(wanted, std::max(360, area.width())), std::max(280, area.height() * 3 / 4));
    const int step = 24 * (index % 8);
    // A window larger than the area would make the upper limit negative, which std::clamp does not
    // allow; it then sits at the edge.
    const int x = std::clamp(step, 0, std::max(0, area.width() - size.width()));
    const int y = std::clamp(step, 0, std::max(0, area.height() - size.height()));
    return {area.topLeft() + QPoint(x, y), size};
}

std::vector<QPoint> IconPositions(QRect area, const std::vector<QSize>& icons) {
    std::vector<QPoint> places;
    places.reserve(icons.size());
    int x = area.left();
    int y = area.bottom() + 1;
    int rowHeight = 0;
    for (const QSize& size : icons) {
        // The first icon's height serves for every row, so the icons are taken to be equally high.
        if (rowHeight == 0) {
            rowHeight = size.height();
            y -= rowHeight;
        }
        // The first test keeps an icon wider than the area in its own row instead of leaving an
        // empty one below.
        if (x > area.left() && x + size.width() > area.right() + 1) {
            x = area.left();
            y -= rowHeight;
        }
        places.emplace_back(x, y);
        x += size.width();
    }
    return places;
}

} // namespace porchlit
