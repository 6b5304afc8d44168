#pragma once

#include <QJsonValue>
#include <QString>

#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "flyer/flyer_record.h"
#include "render/flyer_page.h" // ToPath

namespace porchlit {

// One flyer of a porchlit-render run and where it came from.
struct RunFlyer {
    QJsonValue Label; // "document" of its JSON line: the path, SHEET.csv:ROW, or null
    QString OutName;  // its file's name in --output-dir, without the extension
    FlyerRecord Record;
    DocumentState State;
};

// "WHERE: text" on stderr.
void Complain(const QString& where, std::string_view text);

// A document read over the settings; false, and said why, when it cannot be.
[[nodiscard]] bool LoadFlyer(const QString& document, const FlyerRecord& settings, RunFlyer& flyer);

enum class ListingStatus {
    Ok,
    BadRows,    // some rows, or the sheet itself, could not be used: the others are there
    BadHeader,  // a usage error: no flyer at all
    NoListings, // the sheet has a header and no row: nothing is written
};

// Hands take a flyer for every good row of a listing sheet ("-": standard
// input), each starting from base, in sheet order, as the rows are read.
// The sheet's notes are told as SHEET: note, bad rows as SHEET:ROW: reason
// as they come, a header that cannot be used as "porchlit-render: SHEET:
// reason" (and then no row is read).
[[nodiscard]] ListingStatus ListingFlyers(const QString& sheetPath, const FlyerRecord& base,
                                          const std::function<void(RunFlyer&)>& take);

} // namespace porchlit
