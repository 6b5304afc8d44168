#include "cli/listing_sheet.h"

#include <csv.h>

namespace porchlit {
namespace {

// Gathers libcsv's callbacks into rows, counting lines as a spreadsheet does.
struct Collector {
    Sheet& Out;
    SheetRow Current;
    int Row = 1;
    int LastEnd = 0; // the character that ended the previous row

    static void OnCell(void* text, std::size_t size, void* self) {
        auto& c = *static_cast<Collector*>(self);
        c.Current.Cells.emplace_back(static_cast<const char*>(text), size);
    }

    static void OnRowEnd(int end, void* self) {
        auto& c = *static_cast<Collector*>(self);
        bool blank = c.Current.Cells.empty();
        // Every line end is reported, so the LF of a CR LF arrives as a row of
        // its own: it belongs to the line the CR ended.
        if (blank && end == '\n' && c.LastEnd == '\r') {
            c.LastEnd = 0;
            return;
        }
        c.LastEnd = end;
        if (!blank) {
            c.Current.Number = c.Row;
            if (c.Row == 1)
                c.Out.Header = std::move(c.Current.Cells);
            else
                c.Out.Rows.push_back(std::move(c.Current));
        }
        c.Current = {};
        ++c.Row;
    }
};

// Blanks belong to the cell; only the quotes delimit it.
int NoBlanks(unsigned char) {
    return 0;
}

} // namespace

Sheet ParseSheet(std::string_view bytes) {
    constexpr std::string_view Bom = "\xEF\xBB\xBF";
    if (bytes.starts_with(Bom))
        bytes.remove_prefix(Bom.size());

    Sheet sheet;
    Collector collector{sheet, {}, 1, 0};
    csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL) != 0) {
        sheet.Error = SheetError{1, "out of memory"};
        return sheet;
    }
    csv_set_space_func(&parser, NoBlanks);
    std::size_t read =
        csv_parse(&parser, bytes.data(), bytes.size(), Collector::OnCell, Collector::OnRowEnd, &collector);
    if (read != bytes.size()) {
        sheet.Error = SheetError{collector.Row, csv_error(&parser) == CSV_EPARSE
                                                    ? "a double quote out of place; the rest of the sheet is not read"
                                                    : "out of memory"};
    } else if (csv_fini(&parser, Collector::OnCell, Collector::OnRowEnd, &collector) != 0) {
        sheet.Error = SheetError{collector.Row, "a quoted cell has no closing quote"};
    }
    csv_free(&parser);
    return sheet;
}

} // namespace porchlit
