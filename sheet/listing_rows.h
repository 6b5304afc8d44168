#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "flyer/flyer_record.h"
#include "sheet/csv_rows.h"
#include "sheet/sheet_columns.h"
#include "sheet/sheet_text.h"

namespace porchlit {

struct RowFlyer {
    FlyerRecord Record;
    std::string Name; // UTF-8, trimmed; empty without a Name column
};

// The longest Name a row may have: its file name, with the four bytes of
// ".pdf" or ".png", must fit the 255 bytes a file system allows a name.
inline constexpr std::size_t MaxNameBytes = 255 - 4;

// Names already handed out, compared as a file system that ignores letter
// case compares them. Flat storage: one arena of folded names and an open
// hash table of offsets into it, so that a sheet of millions of rows costs
// little more than its names' bytes.
class NameSet {
public:
    // False when an equal name is already in.
    bool Insert(std::string_view name);

private:
    void Grow();
    std::uint64_t* Slot(std::string_view folded);

    std::string Arena;                // folded names, each followed by a NUL
    std::vector<std::uint64_t> Slots; // offset + 1 into Arena; 0 is free
    std::size_t Count = 0;
};

// Sets record's field from one cell of its column, as --data reads it: an
// empty or blank cell keeps what record holds. The reason when the cell
// cannot be read.
[[nodiscard]] std::optional<std::string> ApplyCell(FlyerRecord& record, const SheetColumn& column,
                                                   std::string_view cell, char decimalMark);

// Turns data rows into flyers over one base record. Names must differ from
// row to row, so the reader remembers those it has handed out.
class RowReader {
public:
    RowReader(const SheetColumns& columns, const FlyerRecord& base, SheetEncoding encoding, char decimalMark)
        : Columns(columns), Base(base), Encoding(encoding), DecimalMark(decimalMark) {}

    // Whether the row holds nothing but empty or blank cells: it is skipped.
    bool IsBlank(const SheetRow& row) const;

    // The flyer of one row, or why the row cannot be one.
    [[nodiscard]] std::optional<std::string> Read(const SheetRow& row, RowFlyer& flyer);

private:
    std::optional<std::string> CheckName(const std::string& name);

    const SheetColumns& Columns;
    const FlyerRecord& Base;
    SheetEncoding Encoding;
    char DecimalMark;
    NameSet Names;
};

} // namespace porchlit
