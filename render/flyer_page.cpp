/*
 * Draws one flyer through DrawFlyer onto a painter, a paged device, an image or a PDF, and exports
 * it as a file. The exports make all of the page's bytes first and go on to the file only if that
 * succeeded, so a page that fails leaves an existing file as it was. A PDF comes from FlyerPdf, or
 * from Qt's own writer when that yields nothing; a PNG is encoded from an image painted at the
 * asked resolution.
 */
#include "render/flyer_page.h"

#include <QBuffer>
#include <QFile>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>

#include "flyer/atomic_file.h"
#include "render/ansi_text.h"
#include "render/flyer_pdf.h"
#include "render/png_encode.h"
#include "render/qt_surface.h"

namespace porchlit {
namespace {

constexpr std::string_view PageNotMadeReason = "the page could not be made";
constexpr std::string_view ResolutionReason = "resolution out of range";

} // namespace

SectionRects RenderFlyer(QPainter& painter, const FlyerRecord& record, FlyerOwner owner, int colorDepth) {
    QtSurface surface(&painter, colorDepth);
    return DrawFlyer(record, owner.Name, owner.Company, surface);
}

SectionRects RenderPage(QPainter& painter, const PageMapping& mapping, const FlyerRecord& record, FlyerOwner owner,
                        int colorDepth) {
    // The fill and the drawing both use page units, so the mapping must be in place before them;
    // the save and restore pair hands the painter back with the caller's own transform.
    painter.save();
    ApplyPageMapping(painter, mapping);
    painter.fillRect(QRect(0, 0, PageWidth, PageHeight), Qt::white);
    SectionRects sections = RenderFlyer(painter, record, owner, colorDepth);
    painter.restore();
    return sections;
}

// Runs the same DrawFlyer pass with no painter behind the surface, so the rectangles come from the
// code that draws the page and not from a second layout.
SectionRects MeasureSections(const FlyerRecord& record, FlyerOwner owner) {
    QtSurface surface(nullptr);
    return DrawFlyer(record, owner.Name, owner.Company, surface);
}

// At 75 dpi the width is 637.5 pixels: (1275 + 1) / 2 gives 638, by 825 high. At 300 dpi the added
// one is lost in the division and the width is exactly 2550.
QSize PagePixelSize(int dpi) {
    // 8.5 x 11 inches; a half pixel rounds up.
    return QSize((17 * dpi + 1) / 2, 11 * dpi);
}

bool ColoursAreGrey(const FlyerRecord& record) {
    return std::all_of(std::begin(record.Fonts), std::end(record.Fonts), [](const FontSpec& font) {
        // Grey means that the three low bytes are equal: 0x808080 passes, 0x0000FF does not. Every
        // font slot counts, even one whose section is hidden.
        std::uint32_t c = font.Color;
        return (c & 0xFF) == ((c >> 8) & 0xFF) && (c & 0xFF) == ((c >> 16) & 0xFF);
    });
}

// The result is a null image both for a resolution out of range and for an image that could not be
// allocated; callers that must tell these apart check the range first.
QImage RenderImage(const FlyerRecord& record, FlyerOwner owner, int dpi, QImage::Format format) {
    if (dpi < MinDpi || dpi > MaxDpi)
        return {};
    QSize size = PagePixelSize(dpi);
    QImage image(size, format);
    if (image.isNull())
        return {};
    // PNG-style resolution is per metre: 300 dpi becomes 11811.02, stored as 11811.
    int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    RenderPage(painter, PageMapping{dpi, dpi, {0, 0}}, record, owner);
    return image;
}

// Empty section rectangles come back when the painter cannot start on the device.
SectionRects RenderToPagedDevice(QPagedPaintDevice& device, const FlyerRecord& record, FlyerOwner owner,
                                 int colorDepth) {
    QPainter painter(&device);
    if (!painter.isActive())
        return {};
    // The page sits true to the inch from the sheet's own corner.
    ApplyPageMapping(painter, PagedDeviceMapping(device));
    SectionRects sections = RenderFlyer(painter, record, owner, colorDepth);
    painter.end();
    return sections;
}

// The page's bytes are made in memory (a flyer's PDF or PNG is small next to
// the image it is drawn from) and then replace the file in one step, as a
// document is saved.
WriteResult ReplaceFileWith(const QString& path, const QByteArray& bytes) {
    // The length is passed along because PDF and PNG data may hold NUL bytes, which would cut a
    // plain C string short.
    return ReplaceFileAtomically(ToPath(path),
                                 std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void SetUpFlyerPdf(QPdfWriter& writer, const QString& title) {
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer.setResolution(1440); // one device unit per page unit
    writer.setCreator(PdfCreator());
    writer.setTitle(title);
}

QString PdfCreator() {
    return QStringLiteral("Porchlit " PORCHLIT_VERSION);
}

QString PdfTitle(const FlyerRecord& record) {
    return FromAnsi(Text(record.Location));
}

std::filesystem::path ToPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Both a page that cannot be added and an empty finished document lead to the Qt writer, so only
// its failure reaches the caller.
WriteResult MakePdf(const FlyerRecord& record, FlyerOwner owner, QByteArray& bytes) {
    FlyerPdf pdf(PdfTitle(record), PdfCreator());
    if (pdf.AddPage([&](PageSurface& surface) { DrawFlyer(record, owner.Name, owner.Company, surface); })) {
        std::string made = pdf.Finish();
        if (!made.empty()) {
            bytes = QByteArray(made.data(), qsizetype(made.size()));
            return WriteResult::Success();
        }
    }
    return MakeQtPdf(record, owner, bytes);
}

WriteResult MakeQtPdf(const FlyerRecord& record, FlyerOwner owner, QByteArray& bytes) {
    bytes.clear();
    {
        // The inner scope destroys the writer and then the buffer under it before bytes is tested
        // for being empty.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        SetUpFlyerPdf(writer, PdfTitle(record));
        RenderToPagedDevice(writer, record, owner);
    }
    return bytes.isEmpty() ? WriteResult::Refused(PageNotMadeReason) : WriteResult::Success();
}

WriteResult MakePng(int dpi, const FlyerRecord& record, FlyerOwner owner, QByteArray& bytes) {
    bytes.clear();
    if (dpi < MinDpi || dpi > MaxDpi)
        return WriteResult::Refused(ResolutionReason);
    // Most flyers are black on white: a grey image is a third of the data,
    // and painting it directly saves converting a colour one.
    bool grey = ColoursAreGrey(record);
    QImage image = RenderImage(record, owner, dpi, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    // The range was checked above, so a null image here can only mean that its memory was not to
    // be had.
    if (image.isNull())
        return WriteResult::Failure(ENOMEM);
    // This looks at the painted pixels, where the earlier test looked at the record's fonts.
    if (!grey && image.isGrayscale()) // its coloured sections are hidden
        image.convertTo(QImage::Format_Grayscale8);
    bytes = EncodePng(image);
    return bytes.isEmpty() ? WriteResult::Refused(PageNotMadeReason) : WriteResult::Success();
}

WriteResult ExportPdf(const QString& path, const FlyerRecord& record, FlyerOwner owner) {
    QByteArray bytes;
    WriteResult made = MakePdf(record, owner, bytes);
    return made ? ReplaceFileWith(path, bytes) : made;
}

WriteResult ExportPng(const QString& path, int dpi, const FlyerRecord& record, FlyerOwner owner) {
    QByteArray bytes;
    WriteResult made = MakePng(dpi, record, owner, bytes);
    return made ? ReplaceFileWith(path, bytes) : made;
}

WriteResult ExportPage(const QString& path, PageFormat format, int dpi, const FlyerRecord& record, FlyerOwner owner) {
    return format == PageFormat::Pdf ? ExportPdf(path, record, owner) : ExportPng(path, dpi, record, owner);
}

} // namespace porchlit
