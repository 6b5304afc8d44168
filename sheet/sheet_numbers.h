#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/sheet_columns.h"

namespace porchlit {

// Which decimal mark a number cell shows, if it shows one: with both marks
// the last is the decimal mark ("$171,000.00", "250.000,00"); a mark given
// more than once groups thousands, so the other one is the decimal mark; a
// single mark followed by anything but exactly three digits is the decimal
// mark ("6.50%", "6,5"). "250.000" shows nothing.
std::optional<char> ShownDecimalMark(std::string_view cell);

// The sheet's one decimal mark from its number cells: the mark most cells
// show (the first one shown on a tie), else fallback.
char DecideDecimalMark(const std::vector<std::string_view>& numberCells, char fallback);

// The user's decimal mark from LC_NUMERIC (and LC_ALL, LANG), '.' or ',';
// the full stop when the locale is unknown or uses another.
char UserDecimalMark();

// Reads a money, rate or percent cell (blanks trimmed, not empty) written
// with the sheet's decimal mark: a plain decimal number, grouped in
// thousands by the other mark or a blank, with an optional leading $ and,
// for a rate or percent, a trailing %. On success stored is the number as
// the record keeps it: digits and a full stop. Otherwise the reason, which
// quotes the cell: not a number, negative, or a rate of 100 % or more.
[[nodiscard]] std::optional<std::string> ReadNumberCell(std::string_view cell, std::string_view field, CellKind kind,
                                                        char decimalMark, std::string& stored);

} // namespace porchlit
