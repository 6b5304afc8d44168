// The Window menu's arrangements as geometry: tiles, cascades and icons.
#include <gtest/gtest.h>

#include <QRegion>

#include <map>
#include <vector>

#include "shell/window_layout.h"

namespace porchlit {
namespace {

// Windows per line for 1 to 12 windows: up to three share one direction,
// then ceil(sqrt(n)) lines, the later lines one more when n does not
// divide evenly (n = 7: three lines of 7 / 3 = 2, the last 7 % 3 = 1 line
// with 3).
const std::map<int, std::vector<int>> PerLine = {
    {1, {1}},       {2, {1, 1}},    {3, {1, 1, 1}}, {4, {2, 2}},        {5, {1, 2, 2}},     {6, {2, 2, 2}},
    {7, {2, 2, 3}}, {8, {2, 3, 3}}, {9, {3, 3, 3}}, {10, {2, 2, 3, 3}}, {11, {2, 3, 3, 3}}, {12, {3, 3, 3, 3}},
};

TEST(TileRects, EveryCountCoversTheAreaExactlyLineByLine) {
    // An area whose sides divide by nothing: every split is uneven somewhere.
    const QRect area(5, 7, 1001, 703);
    for (const auto& [windows, perLine] : PerLine)
        for (const bool sideBySide : {true, false}) {
            SCOPED_TRACE(testing::Message() << windows << (sideBySide ? " side by side" : " one above another"));
            const std::vector<QRect> cells = TileRects(area, windows, sideBySide);
            ASSERT_EQ(cells.size(), static_cast<std::size_t>(windows));

            // Together they cover the area, each pixel once.
            QRegion covered;
            long long pixels = 0;
            for (const QRect& cell : cells) {
                EXPECT_TRUE(area.contains(cell)) << cell.x() << "," << cell.y();
                EXPECT_FALSE(covered.intersects(cell)) << cell.x() << "," << cell.y();
                covered += cell;
                pixels += static_cast<long long>(cell.width()) * cell.height();
            }
            EXPECT_EQ(pixels, static_cast<long long>(area.width()) * area.height());

            // Line by line, in order: a line is the cells that share one
            // position across (side by side) or down.
            std::size_t next = 0;
            const int lines = static_cast<int>(perLine.size());
            for (int line = 0; line < lines; ++line) {
                const int inLine = perLine[static_cast<std::size_t>(line)];
                const QRect first = cells[next];
                for (int k = 0; k < inLine; ++k, ++next) {
                    const QRect cell = cells[next];
                    // Same band as the line's first cell, and the band is a
                    // lines-th of the area give or take a pixel.
                    const int band = sideBySide ? cell.width() : cell.height();
                    const int along = sideBySide ? cell.height() : cell.width();
                    EXPECT_EQ(sideBySide ? cell.left() : cell.top(), sideBySide ? first.left() : first.top());
                    EXPECT_EQ(band, sideBySide ? first.width() : first.height());
                    const int across = sideBySide ? area.width() : area.height();
                    EXPECT_LE(std::abs(band * lines - across), lines) << "line " << line;
                    const int length = sideBySide ? area.height() : area.width();
                    EXPECT_LE(std::abs(along * inLine - length), inLine) << "line " << line << " cell " << k;
                }
            }
        }
}

TEST(TileRects, TheActiveWindowTakesTheTopLeftCell) {
    const QRect area(0, 0, 800, 600);
    for (const auto& [windows, perLine] : PerLine) {
        EXPECT_EQ(TileRects(area, windows, true).front().topLeft(), area.topLeft()) << windows;
        EXPECT_EQ(TileRects(area, windows, false).front().topLeft(), area.topLeft()) << windows;
    }
    EXPECT_TRUE(TileRects(area, 0, true).empty());
}

TEST(ArrangeArea, LeavesARowForIcons) {
    EXPECT_EQ(ArrangeArea(QRect(0, 0, 800, 600), 0), QRect(0, 0, 800, 600));
    EXPECT_EQ(ArrangeArea(QRect(0, 0, 800, 600), 30), QRect(0, 0, 800, 570));
}

TEST(CascadeRects, SameSizeOneStepApartTheFrontOneLast) {
    // 900 x 600 area, step 20: min(900, 600) / 3 / 20 = 10 rows before
    // starting again; a window is then 900 - 9 * 20 = 720 by 600 - 180 = 420.
    const QRect area(0, 0, 900, 600);
    struct Case {
        int Windows;
        int FrontOffset; // of window 0, the active one
        QSize Size;
    } cases[] = {
        {1, 0, {900, 600}},            // one row: the whole area
        {3, 40, {900 - 40, 600 - 40}}, // three rows, the front one two steps in
        {10, 180, {720, 420}},
        {12, 20, {720, 420}}, // from the back: 11 % 10 = 1 step
    };
    for (const Case& c : cases) {
        const std::vector<QRect> rects = CascadeRects(area, c.Windows, 20);
        ASSERT_EQ(rects.size(), static_cast<std::size_t>(c.Windows));
        EXPECT_EQ(rects.back().topLeft(), QPoint(0, 0)) << c.Windows << ": the back one at the top left";
        EXPECT_EQ(rects.front().topLeft(), QPoint(c.FrontOffset, c.FrontOffset)) << c.Windows;
        for (const QRect& r : rects)
            EXPECT_EQ(r.size(), c.Size) << c.Windows;
    }
    // Never smaller than 200 by 150, however small the area.
    EXPECT_EQ(CascadeRects(QRect(0, 0, 100, 80), 4, 20).front().size(), QSize(200, 150));
}

TEST(StartSizes, FrameAndNewWindowFromTheScreen) {
    // Nine tenths of the available area, each way (integer division).
    EXPECT_EQ(FrameStartSize({1024, 768}), QSize(921, 691));
    EXPECT_EQ(FrameStartSize({1280, 1024}), QSize(1152, 921));
    EXPECT_EQ(FrameStartSize({1920, 1080}), QSize(1728, 972));

    // 2 (2 * 807 / 17 + 1) = 2 * 95 = 190 < 192; 2 (2 * 808 / 17 + 1) = 192.
    EXPECT_EQ(TitleViewWidth(), 808);

    const QSize chrome(23, 0);
    struct Case {
        QRect Area;
        int Index;
        QRect Expected;
    } cases[] = {
        // 3/4 of 1150 = 862 is wider than 808 + 23 = 831; 3/4 of 820 = 615.
        {{0, 0, 1150, 820}, 0, {0, 0, 862, 615}},
        {{0, 0, 1150, 820}, 2, {48, 48, 862, 615}},
        {{0, 0, 1150, 820}, 9, {24, 24, 862, 615}}, // eight steps, then again
        // 3/4 of 920 = 690 is too narrow: 831, and so close to the area's
        // width that the steps across stop at 920 - 831 = 89.
        {{0, 0, 920, 600}, 0, {0, 0, 831, 450}},
        {{0, 0, 920, 600}, 5, {89, 120, 831, 450}},
        // Narrower than the view needs: the whole width.
        {{0, 0, 700, 500}, 1, {0, 24, 700, 375}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NewDocumentRect(c.Area, c.Index, TitleViewWidth(), chrome), c.Expected)
            << c.Area.width() << "x" << c.Area.height() << " #" << c.Index;
}

TEST(IconPositions, RowsAlongTheBottomThenUpwards) {
    // 400 pixels across: three icons of 160 do not fit in one row.
    const QRect area(0, 0, 400, 300);
    const std::vector<QPoint> places = IconPositions(area, {{160, 30}, {160, 30}, {160, 30}});
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[0], QPoint(0, 270));
    EXPECT_EQ(places[1], QPoint(160, 270));
    EXPECT_EQ(places[2], QPoint(0, 240));
}

} // namespace
} // namespace porchlit
