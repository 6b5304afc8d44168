/*
 * Derives a mapping from a device's resolution and margins, and applies it to a whole painter or
 * to one point.
 */
#include "render/page_mapping.h"

#include <QPagedPaintDevice>
#include <QPainter>

namespace porchlit {
namespace {

// units * pixelsPerInch / 1440 to the nearest pixel, halves away from zero,
// exactly as the painter rounds its mapping.
int Scale(int units, int pixelsPerInch) {
    const long long n = static_cast<long long>(units) * pixelsPerInch;
    const long long half = PageUnitsPerInch / 2;
    // Integer division truncates toward zero, so a negative n is negated first: at 720 pixels per
    // inch, 1 unit gives 1 and -1 gives -1.
    return static_cast<int>(n >= 0 ? (n + half) / PageUnitsPerInch : -((-n + half) / PageUnitsPerInch));
}

} // namespace

PageMapping PagedDeviceMapping(const QPagedPaintDevice& device) {
    const int dpiX = device.logicalDpiX();
    const QRect paint = device.pageLayout().paintRectPixels(dpiX);
    return {dpiX, device.logicalDpiY(), -paint.topLeft()};
}

void ApplyPageMapping(QPainter& painter, const PageMapping& mapping) {
    // One inch of units maps onto one inch of pixels; this sets only scale and origin, so drawing
    // beyond that square is not clipped.
    painter.setWindow(0, 0, PageUnitsPerInch, PageUnitsPerInch);
    painter.setViewport(mapping.PaperCorner.x(), mapping.PaperCorner.y(), mapping.PixelsPerInchX,
                        mapping.PixelsPerInchY);
}

QPoint PageToDevice(const PageMapping& mapping, PagePoint point) {
    return mapping.PaperCorner + QPoint(Scale(point.X, mapping.PixelsPerInchX), Scale(point.Y, mapping.PixelsPerInchY));
}

} // namespace porchlit
