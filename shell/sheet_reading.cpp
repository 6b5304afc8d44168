/*
 * Turns a listing sheet into entries the list can show, one row per call. Open sets up the source,
 * the reader on top of it and the header, and hands out an object only when all three worked, so
 * Notes and Next can rely on a started reader. Next then converts one row: a good one gets a
 * record of its own, a bad one its escaped cells and a reason.
 */
#include "shell/sheet_reading.h"

#include <QFile>
#include <QFileInfo>

#include "flyer/document.h"
#include "render/ansi_text.h"
#include "sheet/sheet_numbers.h"
#include "sheet/sheet_reader.h"
#include "sheet/sheet_text.h"
#include "shell/sheet_window.h"

namespace porchlit {

namespace {

// A location on one line of the list: its lines joined as an address is.
QString OneLine(std::string_view text) {
    // "12 Elm St\n \nSpringfield" becomes "12 Elm St, Springfield": trimming comes first, so that
    // a line of blanks is empty by the time removeAll drops the empty ones.
    QStringList lines = FromAnsi(text).split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = line.trimmed();
    lines.removeAll(QString());
    return lines.join(QStringLiteral(", "));
}

} // namespace

struct SheetReading::Impl {
    // Declared before Reader, so it is destroyed after the reader that was built on it.
    std::unique_ptr<SheetSource> Source;
    std::unique_ptr<SheetReader> Reader;
    std::string Stem; // the sheet's file name without its last suffix
};

SheetReading::SheetReading() : Self(std::make_unique<Impl>()) {}
SheetReading::~SheetReading() = default;

std::unique_ptr<SheetReading> SheetReading::Open(const std::string& path, const FlyerRecord& base, QString& message) {
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<SheetReading> reading(new SheetReading);
    Impl& self = *reading->Self;
    // Only a regular file: a pipe would hold the window until its writer
    // came.
    self.Source = OpenSheetFile(path, SheetFileKinds::FilesOnly);
    if (!self.Source) {
        message = QString::fromUtf8(CannotOpenText);
        return nullptr;
    }
    SheetOptions options;
    options.FallbackDecimalMark = UserDecimalMark();
    self.Reader = std::make_unique<SheetReader>(*self.Source, base, options);
    switch (self.Reader->Start()) {
    case HeaderStatus::Ok:
        break;
    case HeaderStatus::Unusable:
        message = QString::fromUtf8(self.Reader->HeaderError());
        return nullptr;
    case HeaderStatus::CannotRead:
        message = QString::fromUtf8(CannotOpenText) + QLatin1Char('\r') + QString::fromUtf8(self.Reader->HeaderError());
        return nullptr;
    }
    self.Stem = QFile::encodeName(QFileInfo(QFile::decodeName(path.c_str())).completeBaseName()).toStdString();
    return reading;
}

QStringList SheetReading::Notes() const {
    QStringList notes;
    for (const std::string& note : Self->Reader->Header().Notes)
        notes << QString::fromUtf8(note);
    return notes;
}

bool SheetReading::Next(SheetEntry& entry) {
    ListingRow row;
    if (!Self->Reader->Next(row))
        return false;
    entry.Number = row.Number;
    if (row.Flyer) {
        const FlyerRecord& record = row.Flyer->Record;
        entry.Name = QString::fromUtf8(RowFileName(Self->Stem, row));
        entry.Location = OneLine(Text(record.Location));
        entry.Price = FromAnsi(Text(record.Price));
        // A copy on the heap, since row ends with this call while the entry lives on in the list;
        // copies of the entry share it.
        entry.Record = std::make_shared<const FlyerRecord>(record);
    } else {
        // A bad row shows its cells as the sheet gave them, escaped: they
        // may hold anything.
        const SheetHeader& header = Self->Reader->Header();
        auto cell = [&](std::string_view field) {
            return QString::fromUtf8(EscapeForMessage(CellOf(header, row, field)));
        };
        // Without a Name column a bad row shows the file name made from the stem, as a good row
        // does.
        entry.Name = header.Columns.HasName ? cell("Name") : QString::fromUtf8(RowFileName(Self->Stem, row));
        entry.Location = cell("Location");
        entry.Price = cell("Price");
        entry.Reason = QString::fromUtf8(row.Reason);
    }
    return true;
}

} // namespace porchlit
