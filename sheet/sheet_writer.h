#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "flyer/flyer_record.h"

namespace porchlit {

// A listing sheet made from documents, for a spreadsheet to edit and
// --data to read back: UTF-8 with a byte-order mark, CR LF, a header of
// Name and every field --data takes, in the record's order.
std::string SheetStart();

// One row: the name, then each field's text (flags 0 or 1), quoted where a
// spreadsheet needs it.
std::string SheetRowLine(std::string_view name, const FlyerRecord& record);

// What --data would not give back of record when it reads the row over
// base with this decimal mark: each field it refuses or reads otherwise,
// and each font that is not the base's (fonts are no columns).
std::vector<std::string> SheetRowProblems(const FlyerRecord& record, const FlyerRecord& base, char decimalMark);

} // namespace porchlit
