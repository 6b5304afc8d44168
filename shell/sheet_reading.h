#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <string>

#include "flyer/flyer_record.h"

namespace porchlit {

struct SheetEntry;

// A listing sheet read row by row for the program's window, with the same
// reader and rules as porchlit-render.
class SheetReading {
public:
    ~SheetReading();

    // Opens the sheet and reads its header. Null, with the message to show,
    // when the file cannot be read or its header cannot be used.
    static std::unique_ptr<SheetReading> Open(const std::string& path, const FlyerRecord& base, QString& message);

    // What the reader says of the whole sheet: ignored columns, the
    // encoding it was read in. One line each.
    QStringList Notes() const;

    // The next listing row; false at the end of the sheet. A sheet that
    // cannot be read to its end ends with a bad row that says why.
    bool Next(SheetEntry& entry);

private:
    SheetReading();
    struct Impl;
    std::unique_ptr<Impl> Self;
};

} // namespace porchlit
