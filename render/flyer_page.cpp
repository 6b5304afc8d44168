#include "render/flyer_page.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <cmath>

#include "render/qt_surface.h"

namespace porchlit {

SectionRects RenderFlyer(QPainter& painter, const FlyerRecord& record, FlyerOwner owner, int colorDepth) {
    QtSurface surface(&painter, colorDepth);
    return DrawFlyer(record, owner.Name, owner.Company, surface);
}

SectionRects RenderPage(QPainter& painter, const QRect& pageRect, const FlyerRecord& record, FlyerOwner owner,
                        int colorDepth) {
    painter.save();
    painter.setWindow(0, 0, PageWidth, PageHeight);
    painter.setViewport(pageRect);
    painter.fillRect(QRect(0, 0, PageWidth, PageHeight), Qt::white);
    SectionRects sections = RenderFlyer(painter, record, owner, colorDepth);
    painter.restore();
    return sections;
}

SectionRects MeasureSections(const FlyerRecord& record, FlyerOwner owner) {
    QtSurface surface(nullptr);
    return DrawFlyer(record, owner.Name, owner.Company, surface);
}

QSize PagePixelSize(int dpi) {
    // 8.5 x 11 inches; a half pixel rounds up.
    return QSize((17 * dpi + 1) / 2, 11 * dpi);
}

QImage RenderImage(const FlyerRecord& record, FlyerOwner owner, int dpi) {
    if (dpi < MinDpi || dpi > MaxDpi)
        return {};
    QSize size = PagePixelSize(dpi);
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    RenderPage(painter, QRect(QPoint(0, 0), size), record, owner);
    return image;
}

SectionRects RenderToPagedDevice(QPagedPaintDevice& device, const FlyerRecord& record, FlyerOwner owner,
                                 int colorDepth) {
    QPainter painter(&device);
    if (!painter.isActive())
        return {};
    // The painter's origin is the paintable area's corner; shift it back to
    // the sheet's own corner so the page sits true to the inch.
    int dpiX = device.logicalDpiX(), dpiY = device.logicalDpiY();
    QRect paint = device.pageLayout().paintRectPixels(dpiX);
    QRect page(-paint.left(), -paint.top(), static_cast<int>(std::lround(PageWidth * double(dpiX) / 1440)),
               static_cast<int>(std::lround(PageHeight * double(dpiY) / 1440)));
    painter.setWindow(0, 0, PageWidth, PageHeight);
    painter.setViewport(page);
    SectionRects sections = RenderFlyer(painter, record, owner, colorDepth);
    painter.end();
    return sections;
}

bool ExportPdf(const QString& path, const FlyerRecord& record, FlyerOwner owner) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    {
        QPdfWriter writer(&file);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        writer.setResolution(1440); // one device unit per page unit
        writer.setCreator(QStringLiteral("Porchlit"));
        writer.setTitle(QStringLiteral("Comparative Financial Analysis"));
        RenderToPagedDevice(writer, record, owner);
    }
    return file.error() == QFileDevice::NoError && file.commit();
}

bool ExportPng(const QString& path, int dpi, const FlyerRecord& record, FlyerOwner owner) {
    QImage image = RenderImage(record, owner, dpi);
    if (image.isNull())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!image.save(&file, "PNG"))
        return false;
    return file.commit();
}

} // namespace porchlit
