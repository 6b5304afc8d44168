#include "cli/run_flyers.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include "cli/listing_rows.h"
#include "flyer/document.h"

namespace porchlit {

std::filesystem::path ToPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

void Complain(const QString& where, std::string_view text) {
    std::fprintf(stderr, "%s: %.*s\n", where.toLocal8Bit().constData(), static_cast<int>(text.size()), text.data());
}

bool LoadFlyer(const QString& document, const FlyerRecord& settings, RunFlyer& flyer) {
    flyer.Label = document;
    flyer.OutName = QFileInfo(document).completeBaseName();
    flyer.Record = settings;
    switch (LoadDocument(ToPath(document), flyer.Record, flyer.State)) {
    case LoadResult::Ok:
        return true;
    case LoadResult::CannotOpen:
        Complain(document, CannotOpenText);
        return false;
    case LoadResult::WrongSize:
        Complain(document, WrongSizeText);
        return false;
    }
    return false;
}

ListingStatus ListingFlyers(const QString& sheetPath, const FlyerRecord& base,
                            const std::function<void(RunFlyer&)>& take) {
    QFile file(sheetPath);
    if (!file.open(QIODevice::ReadOnly)) {
        Complain(sheetPath, CannotOpenText);
        return ListingStatus::BadRows;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        Complain(sheetPath, CannotOpenText);
        return ListingStatus::BadRows;
    }

    ListingStatus status = ListingStatus::Ok;
    QString sheetName = QFileInfo(sheetPath).completeBaseName();
    RunFlyer flyer;
    std::optional<std::string> headerError = ForEachListingRow(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), base, [&](ListingRow& row) {
            QString where = sheetPath + QLatin1Char(':') + QString::number(row.Number);
            if (!row.Flyer) {
                Complain(where, row.Reason);
                status = ListingStatus::BadRows;
                return;
            }
            flyer.Label = where;
            flyer.OutName = row.Flyer->Name.empty() ? sheetName + QLatin1Char('-') + QString::number(row.Number)
                                                    : QString::fromStdString(row.Flyer->Name);
            flyer.Record = row.Flyer->Record;
            take(flyer);
        });
    if (headerError) {
        Complain(QStringLiteral("porchlit-render: ") + sheetPath, *headerError);
        return ListingStatus::BadHeader;
    }
    return status;
}

} // namespace porchlit
