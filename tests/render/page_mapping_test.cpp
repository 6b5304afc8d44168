#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <gtest/gtest.h>

#include "render/page_mapping.h"

namespace porchlit {
namespace {

// Where page points land: pixels = corner + units * pixels-per-inch / 1440,
// halves rounded away from zero.
TEST(PageMapping, PageUnitsLandOnTheDevicesPixels) {
    struct Case {
        PageMapping Mapping;
        PagePoint Point;
        QPoint Pixel;
    };
    const Case cases[] = {
        {{300, 300, {0, 0}}, {720, 2880}, {150, 600}},      // half an inch, two inches at 300 dpi
        {{300, 300, {0, 0}}, {11520, 4320}, {2400, 900}},   // 8 inches, 3 inches
        {{300, 600, {-42, -60}}, {720, 2880}, {108, 1140}}, // 150 - 42, 2 * 600 - 60: a printer's margins
        {{101, 101, {0, -192}}, {720, 1440}, {51, -91}},    // 50.5 rounds up to 51; 101 - 192 (a scrolled view)
        {{101, 101, {0, 0}}, {-720, 7}, {-51, 0}},          // -50.5 rounds away from zero; 0.49 to 0
        {{100, 100, {0, 0}}, {12240, 15840}, {850, 1100}},  // the whole Letter page at 100 dpi
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PageToDevice(c.Mapping, c.Point), c.Pixel) << c.Point.X << "," << c.Point.Y;
        // The painter maps the same way.
        QImage image(8, 8, QImage::Format_RGB32);
        QPainter painter(&image);
        ApplyPageMapping(painter, c.Mapping);
        EXPECT_EQ(painter.combinedTransform().map(QPoint(c.Point.X, c.Point.Y)), c.Pixel)
            << c.Point.X << "," << c.Point.Y;
    }
}

// A paged device's painter starts at the printable area: the paper's corner
// lies its margins before that, in the device's own pixels.
TEST(PageMapping, PagedDevicesPutThePapersCornerBeforeTheirMargins) {
    QPdfWriter writer(QStringLiteral("/dev/null"));
    writer.setResolution(300);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(1, 0.5, 0, 0), QPageLayout::Inch));
    EXPECT_EQ(PagedDeviceMapping(writer), (PageMapping{300, 300, {-300, -150}})); // 1 inch, half an inch

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(600);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0.25, 0.75, 0, 0),
                                      QPageLayout::Inch));
    EXPECT_EQ(PagedDeviceMapping(printer), (PageMapping{600, 600, {-150, -450}}));
    printer.setFullPage(true); // the painter's origin is the paper's corner
    EXPECT_EQ(PagedDeviceMapping(printer), (PageMapping{600, 600, {0, 0}}));
}

} // namespace
} // namespace porchlit
