#include "render/page_batch.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include "render/page_mapping.h"

namespace porchlit {

WriteResult ExportCombinedPdf(const QString& path, const std::vector<FlyerRecord>& records, FlyerOwner owner) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        SetUpFlyerPdf(writer, QString::fromLatin1(CombinedPdfTitle));
        QPainter painter(&writer);
        for (std::size_t i = 0; i < records.size() && painter.isActive(); ++i) {
            if (i > 0)
                writer.newPage();
            painter.save();
            ApplyPageMapping(painter, PagedDeviceMapping(writer));
            RenderFlyer(painter, records[i], owner);
            painter.restore();
        }
    }
    if (bytes.isEmpty())
        return WriteResult::Refused("the pages could not be made");
    return ReplaceFileWith(path, bytes);
}

} // namespace porchlit
