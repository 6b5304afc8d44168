/*
 * Checks the drawing surface against Qt's own answers: fonts made from requests, colours, widths,
 * clipping and line thickness, on a bare QtSurface or through whole flyers drawn by RenderPage and
 * RenderImage. Tests that only measure give the surface a null painter; those that draw paint into
 * a QImage and then count its dark or red pixels. Where no page mapping is applied, one page unit
 * is one pixel, so the image is read at the coordinates drawn at. The expected font families must
 * be installed on the machine.
 */
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/draw_flyer.h"
#include "render/ansi_text.h"
#include "render/flyer_page.h"
#include "render/qt_surface.h"

namespace porchlit {
namespace {

// Counts pixels darker than mid-grey, so faint antialiased edges are left out. The area is cut to
// the image first, since pixel() must not be asked outside it; an area wholly outside counts 0.
int DarkPixels(const QImage& image, const QRect& area) {
    int n = 0;
    QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++n;
    return n;
}

TEST(QtSurface, FontHeightsFromDamagedDocumentsStayInRange) {
    struct Case {
        int Height;
        int Pixels;
    };
    // A point is 20 page units (1440 / 72), so 24 points ask for -480 and PointSize 32767 for
    // -655340. A negative height is the character's own and becomes the pixel size one to one,
    // within the limits.
    const Case cases[] = {
        {-480, 480},         // 24 points: character height as asked
        {-20, 20},           // 1 point, the smallest kept
        {-1, MinFontPixels}, // below a point
        {0, DefaultFontPixels},
        {-655340, MaxFontPixels}, // PointSize 32767
        {655360, MaxFontPixels},  // PointSize -32768 asks for a huge cell height
    };
    for (const Case& c : cases) {
        FontRequest request;
        request.FaceName = "Arial";
        request.Height = c.Height;
        EXPECT_EQ(PageFont(request).pixelSize(), c.Pixels) << c.Height;
    }
    // A positive height is the cell (ascent + descent), so the character is smaller.
    FontRequest cell;
    cell.FaceName = "Arial";
    // In this face ascent and descent together come to about 1.117 times the character height, so
    // a cell of 1117 holds a character of about 1000.
    cell.Height = 1117;
    EXPECT_NEAR(PageFont(cell).pixelSize(), 1000, 5);
}

TEST(QtSurface, FacesResolveToMetricCompatibleSubstitutes) {
    const std::pair<const char*, const char*> faces[] = {
        {"Arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
    };
    for (auto [face, expected] : faces) {
        FontRequest request;
        request.FaceName = face;
        request.Height = -240;
        // QFontInfo tells the family really found, where QFont::family() would only repeat the
        // name asked for.
        EXPECT_EQ(QFontInfo(PageFont(request)).family(), QString::fromLatin1(expected)) << face;
    }
    FontRequest missing;
    missing.FaceName = "No Such Face Anywhere";
    missing.Height = -240;
    EXPECT_FALSE(QFontInfo(PageFont(missing)).family().isEmpty());
}

TEST(QtSurface, StyleAndWeightFollowTheRequest) {
    FontRequest request;
    request.FaceName = "Arial";
    request.Height = -240;
    request.Weight = 700;
    request.Italic = request.Underline = request.StrikeOut = true;
    QFont font = PageFont(request);
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_TRUE(font.italic() && font.underline() && font.strikeOut());
    EXPECT_EQ(font.hintingPreference(), QFont::PreferNoHinting);
    // The same request is used again with everything switched off, so a style carried over from
    // the first font would show.
    request.Weight = 400;
    request.Italic = request.Underline = request.StrikeOut = false;
    font = PageFont(request);
    EXPECT_EQ(font.weight(), QFont::Normal);
    EXPECT_FALSE(font.italic() || font.underline() || font.strikeOut());
}

TEST(QtSurface, ColorRefsAreBlueGreenRed) {
    // The lowest byte is red: 0x00336699 gives red 0x99, green 0x66, blue 0x33. The top byte is no
    // part of the colour, as the 0x02 in the next case shows.
    EXPECT_EQ(ColorFromRef(0x00336699), QColor(0x99, 0x66, 0x33));
    EXPECT_EQ(ColorFromRef(0x02FFFFFF), QColor(Qt::white));
}

TEST(QtSurface, MetricsAreInPageUnits) {
    QtSurface surface(nullptr);
    FontRequest request;
    request.FaceName = "Arial";
    request.Height = -480;
    surface.SelectFont(request);
    FontMetrics m = surface.Metrics();
    EXPECT_GE(m.Height, 480); // character height plus internal leading
    EXPECT_LT(m.Height, 600);
    EXPECT_GT(m.Ascent, m.Height / 2);
    EXPECT_GT(m.AvgCharWidth, 100);
    EXPECT_LT(m.AvgCharWidth, 480);
    int a = surface.MeasureText("Sales"), b = surface.MeasureText(" Price");
    // Each width is rounded to a whole unit by itself, so the two parts may miss the whole by a
    // little.
    EXPECT_NEAR(surface.MeasureText("Sales Price"), a + b, 2);
    // The em dash is one glyph, not three bytes' worth of replacement marks.
    EXPECT_GT(surface.MeasureText("\x97"), m.AvgCharWidth);
    // The character height is 480, and an em dash is about that wide; three marks in its place
    // would be wider than the two ems allowed.
    EXPECT_LT(surface.MeasureText("\x97"), 2 * 480);
}

// A surface that has been given no font measures and draws in the default
// one, whichever it is asked for first.
TEST(QtSurface, BeforeAnyFontIsSelectedTheDefaultOneIsUsed) {
    // Draws the run on a new surface, with or without selecting the default request first, and
    // measures it before or after drawing. A width of 0 means it has not been measured yet, so it
    // is taken at the end.
    auto draw = [](bool select, bool measureFirst) {
        QImage image(600, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QtSurface surface(&painter);
        if (select)
            surface.SelectFont(FontRequest{});
        int width = measureFirst ? surface.MeasureText("Open House") : 0;
        surface.DrawRun({10, 150}, "Open House");
        painter.end();
        return std::tuple{image, surface.Metrics().Height, width ? width : surface.MeasureText("Open House")};
    };
    const auto [selected, height, width] = draw(true, false);
    // Two blank images would compare equal below, so the reference must show some text.
    EXPECT_GT(DarkPixels(selected, selected.rect()), 50);
    for (bool measureFirst : {false, true}) {
        const auto [image, h, w] = draw(false, measureFirst);
        EXPECT_EQ(image, selected) << measureFirst;
        EXPECT_EQ(h, height) << measureFirst;
        EXPECT_EQ(w, width) << measureFirst;
    }
}

// Widths are remembered per font: a run measured in one font and then in
// fonts that differ from it in one respect each gets every font's own width,
// the same as a fresh measurement.
TEST(QtSurface, RememberedWidthsBelongToTheirFont) {
    const std::string_view run = "Monthly \x97 Payment 1234";
    FontRequest base;
    base.FaceName = "Arial";
    base.Height = -300;
    std::vector<FontRequest> requests(7, base);
    requests[1].Height = -301;
    requests[2].Weight = 700;
    requests[3].Italic = true;
    requests[4].FaceName = "Times New Roman";
    requests[5].CharSet = 2; // the bytes are their own code points
    requests[6].Underline = true;
    std::vector<int> widths;
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < requests.size(); ++i) {
            // A new surface each time: a width remembered from the first pass can reach the second
            // only from somewhere that outlives the surface.
            QtSurface surface(nullptr);
            surface.SelectFont(requests[i]);
            int fresh = static_cast<int>(std::lround(
                QFontMetricsF(PageFont(requests[i])).horizontalAdvance(FromAnsi(run, requests[i].CharSet))));
            EXPECT_EQ(surface.MeasureText(run), fresh) << "font " << i << ", pass " << pass;
            if (pass == 0)
                widths.push_back(fresh);
        }
    }
    // These fonts must differ in width, or a width taken from the wrong one would go unnoticed.
    // Not every request can be asked this: an underline, for one, adds nothing to the advance.
    EXPECT_NE(widths[0], widths[1]);
    EXPECT_NE(widths[0], widths[2]);
    EXPECT_NE(widths[0], widths[4]);
}

TEST(QtSurface, ColourDepthComesFromTheDevice) {
    QImage mono(10, 10, QImage::Format_Mono), colour(10, 10, QImage::Format_RGB32);
    QPainter monoPainter(&mono), colourPainter(&colour);
    EXPECT_EQ(QtSurface(&monoPainter).ColorDepth(), 1);
    EXPECT_EQ(QtSurface(&colourPainter).ColorDepth(), 32);
    // A depth given to the constructor overrides the device's 32.
    EXPECT_EQ(QtSurface(&colourPainter, 1).ColorDepth(), 1);
}

int RedPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QColor c = image.pixelColor(x, y);
            // Black text fails on red and white paper on green and blue, so neither is counted,
            // nor are edges blended mostly with white.
            if (c.red() > 150 && c.green() < 100 && c.blue() < 100)
                ++n;
        }
    return n;
}

TEST(QtSurface, OneBitDeviceDrawsColouredTextBlack) {
    FlyerRecord record = BuiltinDefaults();
    for (FontSpec& font : record.Fonts)
        font.Color = 0x000000FF; // red
    QImage colour(425, 550, QImage::Format_RGB32), grey(425, 550, QImage::Format_RGB32);
    // Both images are 32 bits deep, so only the depth passed on differs: 0 leaves the device's
    // own, 1 makes the page draw as for a one-bit device.
    for (auto [image, depth] : {std::pair{&colour, 0}, std::pair{&grey, 1}}) {
        image->fill(Qt::white);
        QPainter painter(image);
        RenderPage(painter, PageMapping{50, 50, {0, 0}}, record, {"Pat", "Lender"}, depth); // 425 x 550: 50 dpi
    }
    EXPECT_GT(RedPixels(colour), 500);
    EXPECT_EQ(RedPixels(grey), 0);
    // No red could also mean no text at all; the dark pixels rule that out.
    EXPECT_GT(DarkPixels(grey, grey.rect()), 500);
}

TEST(QtSurface, TextIsClippedToItsRectangleUnlessNoClip) {
    for (unsigned noclip : {0u, unsigned(DT_NOCLIP)}) {
        QImage image(1440, 1440, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            QtSurface surface(&painter);
            FontRequest request;
            request.FaceName = "Arial";
            request.Height = -400;
            surface.SelectFont(request);
            surface.SetTextColor(0);
            // The rectangle is left, top, right, bottom, so it is 300 wide, and eight letters of a
            // 400-unit font run far past it. The QRects below take width and height instead.
            surface.DrawText({100, 100, 400, 1000}, "WWWWWWWW", DT_SINGLELINE | noclip);
            surface.DrawText({100, 700, 1300, 1400}, "WW", DT_SINGLELINE); // after the clip is gone
        }
        int inside = DarkPixels(image, QRect(100, 100, 300, 900));
        // Starts at the right edge, 400, and ends above row 700, where the second text begins, so
        // only the first text's overflow is counted.
        int beyond = DarkPixels(image, QRect(400, 100, 1040, 500));
        EXPECT_GT(inside, 1000);
        EXPECT_EQ(beyond > 1000, noclip != 0) << beyond;
        EXPECT_GT(DarkPixels(image, QRect(100, 700, 1300, 700)), 1000);
    }
}

TEST(QtSurface, LinesAreOneDevicePixelAtAnyResolution) {
    FlyerRecord record = BuiltinDefaults();
    SectionRects sections = MeasureSections(record, {"", ""});
    int ruleY = sections[SlotProperty].Bottom + 240; // the realtor block's separator
    for (int dpi : {100, 300}) {
        QImage image = RenderImage(record, {"", ""}, dpi);
        ASSERT_FALSE(image.isNull());
        int x = 3000 * dpi / 1440; // on the rule, clear of any text
        int y = ruleY * dpi / 1440;
        // One column, nine rows around the expected place, which leaves room for rounding. At 300
        // dpi x is 3000 * 300 / 1440 = 625. A line that grew with the resolution would darken more
        // than one row there.
        EXPECT_EQ(DarkPixels(image, QRect(x, y - 4, 1, 9)), 1) << dpi;
        EXPECT_EQ(DarkPixels(image, QRect(2800 * dpi / 1440, y - 4, 1, 9)), 0) << "the rule starts at 2 inches";
    }
}

TEST(QtSurface, OnADenseScreenALineIsOneLogicalPixel) {
    // A widget's backing store at a scale factor: device pixels per pixel.
    struct Case {
        qreal Ratio;
        int Rows; // device pixels across the line
    };
    for (const Case c : {Case{1, 1}, Case{1.5, 2}, Case{2, 2}, Case{3, 3}}) {
        QImage image(600, 600, QImage::Format_RGB32);
        image.setDevicePixelRatio(c.Ratio);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            QtSurface surface(&painter);
            surface.Line({10, 50}, {150, 50});
        }
        // The line is drawn in logical pixels but the image is read in device pixels, so the probe
        // is scaled: at 1.5 it is column 150, rows 60 to 89, around the line at 75.
        const int x = static_cast<int>(100 * c.Ratio);
        EXPECT_EQ(DarkPixels(image, QRect(x, static_cast<int>(40 * c.Ratio), 1, static_cast<int>(20 * c.Ratio))),
                  c.Rows)
            << c.Ratio;
    }
}

TEST(QtSurface, AbsurdPointSizesDrawWithoutTrouble) {
    for (int size : {0, -1, -32768, 32767}) {
        FlyerRecord record = BuiltinDefaults();
        for (FontSpec& font : record.Fonts)
            font.PointSize = static_cast<std::int16_t>(size);
        SectionRects sections = MeasureSections(record, {"Pat", "Lender"});
        // The title starts at 2 inches (2 * 1440) whatever its size, and keeps some height even at
        // size 0.
        EXPECT_EQ(sections[SlotTitle].Top, 2880) << size;
        EXPECT_GT(sections[SlotTitle].Bottom, 2880) << size;
        QImage image = RenderImage(record, {"Pat", "Lender"}, 30);
        EXPECT_FALSE(image.isNull()) << size;
    }
}

// Widths are kept for runs measured lately; a run asked for again after
// thousands of others (a label on every flyer of a long batch) measures
// what Qt measures, from whichever generation it is found in.
TEST(QtSurface, AWidthIsTheSameFromAnyGenerationOfTheCache) {
    FontRequest request;
    request.FaceName = "Times New Roman";
    request.Height = -260;
    QtSurface surface(nullptr);
    surface.SelectFont(request);
    // Taken straight from Qt, so the expected width does not pass through the surface's remembered
    // ones.
    const int truth = static_cast<int>(std::lround(QFontMetricsF(PageFont(request)).horizontalAdvance("Sales Price:")));
    EXPECT_EQ(surface.MeasureText("Sales Price:"), truth);
    // The counter restarts at 0 each round, so early runs repeat: 1000 new ones, then 500 more,
    // then 3500, which makes 5000 different runs in all. The label is asked for again after each
    // round.
    for (const int others : {1000, 1500, 5000}) {
        for (int i = 0; i < others; ++i)
            surface.MeasureText(std::to_string(i) + " Main Street");
        EXPECT_EQ(surface.MeasureText("Sales Price:"), truth) << "after " << others << " other runs";
    }
}

} // namespace
} // namespace porchlit
