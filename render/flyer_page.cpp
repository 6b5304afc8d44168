#include "render/flyer_page.h"

#include <QBuffer>
#include <QFile>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <memory>

#include "flyer/atomic_file.h"
#include "render/ansi_text.h"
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
    painter.save();
    ApplyPageMapping(painter, mapping);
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
    RenderPage(painter, PageMapping{dpi, dpi, {0, 0}}, record, owner);
    return image;
}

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
    return ReplaceFileAtomically(std::filesystem::path(QFile::encodeName(path).toStdString()),
                                 std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void SetUpFlyerPdf(QPdfWriter& writer, const QString& title) {
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer.setResolution(1440); // one device unit per page unit
    writer.setCreator(QStringLiteral("Porchlit 3.10"));
    writer.setTitle(title);
}

QString PdfTitle(const FlyerRecord& record) {
    return FromAnsi(Text(record.Location));
}

WriteResult ExportPdf(const QString& path, const FlyerRecord& record, FlyerOwner owner) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        SetUpFlyerPdf(writer, PdfTitle(record));
        RenderToPagedDevice(writer, record, owner);
    }
    if (bytes.isEmpty())
        return WriteResult::Refused(PageNotMadeReason);
    return ReplaceFileWith(path, bytes);
}

WriteResult ExportPng(const QString& path, int dpi, const FlyerRecord& record, FlyerOwner owner) {
    if (dpi < MinDpi || dpi > MaxDpi)
        return WriteResult::Refused(ResolutionReason);
    QImage image = RenderImage(record, owner, dpi);
    if (image.isNull())
        return WriteResult::Failure(ENOMEM);
    // Most flyers are black on white: a grey image is a third of the data.
    if (image.isGrayscale())
        image.convertTo(QImage::Format_Grayscale8);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Fast deflate: a few per cent larger, several times quicker than the default.
    if (!image.save(&buffer, "PNG", 80))
        return WriteResult::Refused(PageNotMadeReason);
    return ReplaceFileWith(path, bytes);
}

WriteResult ExportPage(const QString& path, PageFormat format, int dpi, const FlyerRecord& record, FlyerOwner owner) {
    return format == PageFormat::Pdf ? ExportPdf(path, record, owner) : ExportPng(path, dpi, record, owner);
}

std::vector<WriteResult> ExportPages(const std::vector<PageExport>& pages, int dpi, FlyerOwner owner, int threads) {
    // Each PDF embeds its fonts anew, a fixed cost of several milliseconds
    // that only more cores can hide; painting text off the main thread is
    // safe, every thread keeps its own font cache.
    std::size_t count = pages.size();
    std::size_t workers = threads > 0 ? std::size_t(threads) : std::size_t(std::max(1, QThread::idealThreadCount()));
    bool anyPng =
        std::any_of(pages.begin(), pages.end(), [](const PageExport& p) { return p.Format == PageFormat::Png; });
    if (anyPng) {
        QSize size = PagePixelSize(std::clamp(dpi, MinDpi, MaxDpi));
        constexpr double MemoryBudget = 1024.0 * 1024 * 1024;
        workers = std::min(workers,
                           std::max<std::size_t>(1, std::size_t(MemoryBudget / (4.0 * size.width() * size.height()))));
    }
    workers = std::min(workers, count);

    std::vector<WriteResult> done(count);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < count;)
            done[i] = ExportPage(pages[i].Path, pages[i].Format, dpi, pages[i].Record, owner);
    };
    if (workers <= 1) {
        work();
    } else {
        std::vector<std::unique_ptr<QThread>> pool;
        for (std::size_t t = 0; t < workers; ++t) {
            pool.emplace_back(QThread::create(work));
            pool.back()->start();
        }
        for (auto& thread : pool)
            thread->wait();
    }
    return done;
}

} // namespace porchlit
