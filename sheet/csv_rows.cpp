#include "sheet/csv_rows.h"

#include <csv.h>

namespace porchlit {

struct CsvRows::Parser {
    csv_parser Csv{};
    bool Ok = false;
    CsvRows* Owner = nullptr;
    SheetRow Current;
    std::size_t CurrentBytes = 0;
    int Row = 1;
    int LastEnd = 0; // the character that ended the previous row
    bool Done = false;

    static void OnCell(void* text, std::size_t size, void* self) {
        auto& p = *static_cast<Parser*>(self);
        p.Current.Cells.emplace_back(static_cast<const char*>(text), size);
        p.CurrentBytes += size + 1;
    }

    static void OnRowEnd(int end, void* self) {
        auto& p = *static_cast<Parser*>(self);
        bool blank = p.Current.Cells.empty();
        // Every line end is reported, so the LF of a CR LF arrives as a row of
        // its own: it belongs to the line the CR ended.
        if (blank && end == '\n' && p.LastEnd == '\r') {
            p.LastEnd = 0;
            return;
        }
        p.LastEnd = end;
        if (!blank) {
            p.Current.Number = p.Row;
            p.Owner->Ready.push_back(std::move(p.Current));
        }
        p.Current = {};
        p.CurrentBytes = 0;
        ++p.Row;
    }
};

namespace {

// Blanks belong to the cell; only the quotes delimit it.
int NoBlanks(unsigned char) {
    return 0;
}

} // namespace

CsvRows::CsvRows(char separator) : P(std::make_unique<Parser>()) {
    P->Owner = this;
    P->Ok = csv_init(&P->Csv, CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL) == 0;
    if (!P->Ok) {
        Error = SheetError{1, "out of memory"};
        return;
    }
    csv_set_delim(&P->Csv, static_cast<unsigned char>(separator));
    csv_set_space_func(&P->Csv, NoBlanks);
}

CsvRows::~CsvRows() {
    if (P->Ok)
        csv_free(&P->Csv);
}

bool CsvRows::Feed(std::string_view bytes) {
    // Pieces small enough that a row too long is caught soon after it grows.
    constexpr std::size_t Piece = 64u << 10;
    while (!Error && !bytes.empty()) {
        std::string_view piece = bytes.substr(0, Piece);
        bytes.remove_prefix(piece.size());
        std::size_t read = csv_parse(&P->Csv, piece.data(), piece.size(), Parser::OnCell, Parser::OnRowEnd, P.get());
        if (read != piece.size()) {
            Error = SheetError{P->Row, csv_error(&P->Csv) == CSV_EPARSE
                                           ? "a double quote out of place; the rest of the sheet is not read"
                                           : "out of memory"};
        } else if (P->CurrentBytes + P->Csv.entry_pos > MaxRowBytes) {
            Error = SheetError{P->Row, "the row is longer than 16 MiB; the rest of the sheet is not read"};
        }
    }
    return !Error;
}

bool CsvRows::Finish() {
    if (Error || P->Done)
        return !Error;
    P->Done = true;
    if (csv_fini(&P->Csv, Parser::OnCell, Parser::OnRowEnd, P.get()) != 0)
        Error = SheetError{P->Row, "a quoted cell has no closing quote"};
    return !Error;
}

int CsvRows::NextRowNumber() const {
    return P->Row;
}

std::vector<std::string> FirstRowCells(std::string_view text, char separator) {
    CsvRows rows(separator);
    // The header ends at its first line end outside quotes; a few KiB at a
    // time so that later rows are not split for nothing.
    constexpr std::size_t Step = 4096;
    for (std::size_t at = 0; at < text.size() && rows.Ready.empty() && !rows.Error; at += Step)
        rows.Feed(text.substr(at, Step));
    if (rows.Ready.empty() && !rows.Error)
        rows.Finish();
    if (!rows.Ready.empty())
        return std::move(rows.Ready.front().Cells);
    return {};
}

} // namespace porchlit
