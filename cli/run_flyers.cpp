/*
 * Turns document paths and listing-sheet rows into RunFlyer values that start from a given record.
 * LoadFlyer fills one flyer and answers with a bool; ListingFlyers settles the header first, then
 * pulls rows one at a time and passes the good ones to take. Failures go to stderr through
 * Complain and show in the return value, so a caller can go on with the rest.
 */
#include "cli/run_flyers.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include "flyer/document.h"
#include "sheet/sheet_numbers.h"
#include "sheet/sheet_reader.h"

namespace porchlit {

void Complain(const QString& where, std::string_view text) {
    // A string_view need not end in NUL, so its length goes along as the precision.
    std::fprintf(stderr, "%s: %.*s\n", where.toLocal8Bit().constData(), static_cast<int>(text.size()), text.data());
}

bool LoadFlyer(const QString& document, const FlyerRecord& settings, RunFlyer& flyer) {
    flyer.Label = document;
    flyer.OutName = QFileInfo(document).completeBaseName();
    // Starts each document from a fresh copy, so one document's fields cannot reach the next.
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
    std::unique_ptr<SheetSource> source = OpenSheetFile(ToPath(sheetPath));
    if (!source) {
        Complain(sheetPath, CannotOpenText);
        // Counts as BadRows, not NoListings: RunRender then still calls Finish and returns at
        // least 1.
        return ListingStatus::BadRows;
    }
    SheetOptions options;
    options.FallbackDecimalMark = UserDecimalMark();
    SheetReader reader(*source, base, options);
    switch (reader.Start()) {
    case HeaderStatus::Ok:
        break;
    case HeaderStatus::Unusable:
        Complain(QStringLiteral("porchlit-render: ") + sheetPath, reader.HeaderError());
        return ListingStatus::BadHeader;
    case HeaderStatus::CannotRead:
        Complain(sheetPath, reader.HeaderError());
        return ListingStatus::BadRows;
    }
    for (const std::string& note : reader.Header().Notes)
        Complain(sheetPath, note);

    ListingStatus status = ListingStatus::Ok;
    // Standard input has no file name to name the flyers after.
    const std::string sheetStem =
        sheetPath == QLatin1String("-") ? std::string("sheet") : QFileInfo(sheetPath).completeBaseName().toStdString();
    ListingRow row;
    // The next good row overwrites this one object, so take must copy whatever it wants to keep.
    RunFlyer flyer;
    while (reader.Next(row)) {
        QString where = sheetPath + QLatin1Char(':') + QString::number(row.Number);
        if (!row.Flyer) {
            Complain(where, row.Reason);
            status = ListingStatus::BadRows;
            continue;
        }
        flyer.Label = where;
        flyer.OutName = QString::fromStdString(RowFileName(sheetStem, row));
        flyer.Record = row.Flyer->Record;
        take(flyer);
    }
    // Replaces status: on NoListings RunRender returns 1 without calling Finish.
    if (reader.RowsGiven() == 0) {
        Complain(sheetPath, "no listings");
        return ListingStatus::NoListings;
    }
    return status;
}

} // namespace porchlit
