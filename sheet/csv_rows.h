#pragma once

#include <cstddef>
#include <deque>
#include <memory>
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

// Splits separated values into rows as the bytes arrive: cells in double
// quotes may hold separators, doubled quotes and line breaks; LF or CR LF
// line ends. Blank lines are counted but give no row. A quote out of place
// ends the reading (Error); the rows before it are kept. A row longer than
// MaxRowBytes ends it too, so that endless input needs bounded memory.
class CsvRows {
public:
    static constexpr std::size_t MaxRowBytes = 16u << 20;

    explicit CsvRows(char separator);
    ~CsvRows();
    CsvRows(const CsvRows&) = delete;
    CsvRows& operator=(const CsvRows&) = delete;

    // Complete rows are appended to Ready. False once Error is set.
    bool Feed(std::string_view bytes);
    // The end of the input: the last row without a line end comes out.
    bool Finish();
    // The number the row being read will have.
    int NextRowNumber() const;

    std::deque<SheetRow> Ready;
    std::optional<SheetError> Error;

    struct Parser;

private:
    std::unique_ptr<Parser> P;
};

// The cells of the first row of text with this separator (the row may be
// cut short by the end of text).
std::vector<std::string> FirstRowCells(std::string_view text, char separator);

} // namespace porchlit
