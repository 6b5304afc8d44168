#pragma once

#include <QPoint>

#include "analysis/page_surface.h"

class QPagedPaintDevice;
class QPainter;

namespace porchlit {

// How page units (1/1440 inch) land on a device: device pixels per inch
// across and down, and the device pixel where the paper's top-left corner
// falls. The screen, the printer, the PDF writer and the page image all
// draw through this one mapping.
struct PageMapping {
    int PixelsPerInchX = 0;
    int PixelsPerInchY = 0;
    QPoint PaperCorner;
    friend bool operator==(const PageMapping&, const PageMapping&) = default;
};

inline constexpr int PageUnitsPerInch = 1440;

// A paged device (printer or PDF writer) at its resolution. Its painter's
// origin is the printable area's corner, so the paper's corner lies the
// margins before it; a full-page device has it at the origin.
PageMapping PagedDeviceMapping(const QPagedPaintDevice& device);

// Sets the painter's window and viewport to the mapping.
void ApplyPageMapping(QPainter& painter, const PageMapping& mapping);

// A page point in device pixels, rounded to the nearest pixel (halves away
// from zero) as the painter maps it.
QPoint PageToDevice(const PageMapping& mapping, PagePoint point);

} // namespace porchlit
