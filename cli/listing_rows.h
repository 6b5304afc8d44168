#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/listing_sheet.h"
#include "flyer/flyer_record.h"

namespace porchlit {

// What each column of a listing sheet sets: a field of the record, or the
// name of the output file.
struct SheetColumns {
    std::vector<const FieldInfo*> Fields; // one per column; nullptr for Name
    bool HasName = false;
};

// Columns are the record's own field names in any letter case, texts and
// flags (fonts come from the base), and Name. The error names the first
// column that is none of these, or one given twice.
[[nodiscard]] std::optional<std::string> MapColumns(const std::vector<std::string>& header, SheetColumns& columns);

struct RowFlyer {
    FlyerRecord Record;
    std::string Name; // UTF-8, trimmed; empty without a Name column
};

// Turns data rows into flyers over one base record. Names must differ from
// row to row, so the reader remembers those it has handed out.
class RowReader {
public:
    RowReader(const SheetColumns& columns, const FlyerRecord& base) : Columns(columns), Base(base) {}

    // The flyer of one row, or why the row cannot be one.
    [[nodiscard]] std::optional<std::string> Read(const SheetRow& row, RowFlyer& flyer);

private:
    const SheetColumns& Columns;
    const FlyerRecord& Base;
    std::set<std::string> Names;
};

// A whole sheet read over one base record.
struct ListingRow {
    int Number = 0;
    std::optional<RowFlyer> Flyer; // absent when the row is bad
    std::string Reason;            // why it is bad
};

struct Listing {
    std::optional<std::string> HeaderError; // the header cannot be used: no row is read
    std::vector<ListingRow> Rows;           // in sheet order, bad ones included
};

[[nodiscard]] Listing ReadListing(std::string_view sheetBytes, const FlyerRecord& base);

// The same, one row at a time, in sheet order: nothing of a row is kept
// once take returns. Result: why the header cannot be used (then no row is
// read).
[[nodiscard]] std::optional<std::string> ForEachListingRow(std::string_view sheetBytes, const FlyerRecord& base,
                                                           const std::function<void(ListingRow&)>& take);

} // namespace porchlit
