#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace porchlit {

// One line of a listing sheet as the cells were typed (UTF-8, quotes
// removed). Number is the row as a spreadsheet shows it, the header being 1.
struct SheetRow {
    int Number = 0;
    std::vector<std::string> Cells;
};

// Where reading stopped: the rows from Row on could not be read.
struct SheetError {
    int Row = 0;
    std::string Reason;
};

struct Sheet {
    std::vector<std::string> Header; // row 1; empty when the sheet has no row at all
    std::vector<SheetRow> Rows;      // the data rows; blank lines are counted but left out
    std::optional<SheetError> Error;
};

// Comma-separated values: cells in double quotes may hold commas, doubled
// quotes and line breaks; LF or CR LF line ends; a UTF-8 byte-order mark is
// dropped. A quote out of place ends the reading (Error); the rows before it
// are kept.
[[nodiscard]] Sheet ParseSheet(std::string_view bytes);

} // namespace porchlit
