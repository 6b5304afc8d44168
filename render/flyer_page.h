#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

#include <filesystem>
#include <string_view>
#include <vector>

#include "analysis/draw_flyer.h"
#include "flyer/flyer_record.h"
#include "flyer/write_result.h"
#include "render/page_mapping.h"

class QPainter;
class QPagedPaintDevice;
class QPdfWriter;

namespace porchlit {

// Who the banker line names (Windows-1252 bytes, as the record's texts).
struct FlyerOwner {
    std::string_view Name;
    std::string_view Company;
};

// Draws the flyer with the painter's current mapping, which the caller has
// set so that page units (1/1440 inch) land where the page is. Draws no
// sheet. colorDepth overrides the device's depth (0: ask the device).
SectionRects RenderFlyer(QPainter& painter, const FlyerRecord& record, FlyerOwner owner, int colorDepth = 0);

// Maps the page onto the device, fills the sheet white and draws the
// flyer. The painter's state is restored afterwards.
SectionRects RenderPage(QPainter& painter, const PageMapping& mapping, const FlyerRecord& record, FlyerOwner owner,
                        int colorDepth = 0);

// Where the sections fall with the real fonts, without drawing anything.
SectionRects MeasureSections(const FlyerRecord& record, FlyerOwner owner);

// Pixels of the whole page at a resolution: 100 dpi gives 850 x 1100.
QSize PagePixelSize(int dpi);

// The page as an image at a resolution, white sheet, RGB or another format
// QPainter paints on. A null image when the resolution is out of range or
// the memory cannot be had.
QImage RenderImage(const FlyerRecord& record, FlyerOwner owner, int dpi, QImage::Format format = QImage::Format_RGB32);

// True when every section's colour is a grey: the page then has no other
// colour, and an 8-bit grey image holds it exactly.
bool ColoursAreGrey(const FlyerRecord& record);

// Resolutions the image export accepts.
inline constexpr int MinDpi = 10;
inline constexpr int MaxDpi = 1200;

// Paints onto a paged device (PDF writer or printer) set up by the caller:
// page units map to true inches from the physical page's top-left corner,
// whatever margins the device keeps. The device must not be painted on yet.
SectionRects RenderToPagedDevice(QPagedPaintDevice& device, const FlyerRecord& record, FlyerOwner owner,
                                 int colorDepth = 0);

// Writes the flyer as a one-page PDF or a PNG, replacing the file as a
// document save does: on failure nothing half-written is left under that
// name and the result says why.
WriteResult ExportPdf(const QString& path, const FlyerRecord& record, FlyerOwner owner);
WriteResult ExportPng(const QString& path, int dpi, const FlyerRecord& record, FlyerOwner owner);

// The bytes those files would hold, made in memory.
WriteResult MakePdf(const FlyerRecord& record, FlyerOwner owner, QByteArray& bytes);
// The same PDF drawn through Qt's writer, as a printer draws it: what
// MakePdf falls back on for a page its own writer does not draw.
WriteResult MakeQtPdf(const FlyerRecord& record, FlyerOwner owner, QByteArray& bytes);
WriteResult MakePng(int dpi, const FlyerRecord& record, FlyerOwner owner, QByteArray& bytes);

// A file name as Qt holds it, as the system takes it (the locale's bytes).
std::filesystem::path ToPath(const QString& path);

// Replaces the file at path with bytes made in memory, all or nothing, as a
// document is saved.
WriteResult ReplaceFileWith(const QString& path, const QByteArray& bytes);

// A PDF writer set up for flyers: US Letter without margins, one device unit
// per page unit, our metadata.
void SetUpFlyerPdf(QPdfWriter& writer, const QString& title);

// A flyer's PDF is titled with the property's location, and made by us.
QString PdfTitle(const FlyerRecord& record);
QString PdfCreator();

enum class PageFormat { Pdf, Png };
WriteResult ExportPage(const QString& path, PageFormat format, int dpi, const FlyerRecord& record, FlyerOwner owner);

} // namespace porchlit
