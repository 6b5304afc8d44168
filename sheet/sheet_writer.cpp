/*
 * Writes documents as the lines of a comma-separated sheet and tells what would be lost when a row
 * is read back. SheetStart, SheetRowLine and SheetRowProblems all walk the one list from Columns,
 * which keeps headings, cells and checks in the same order. The check forms its cells with the
 * same CellText as the row and feeds them to ApplyCell.
 */
#include "sheet/sheet_writer.h"

#include "flyer/ansi.h"
#include "flyer/record_image.h"
#include "sheet/listing_rows.h"
#include "sheet/sheet_columns.h"
#include "sheet/sheet_text.h"

namespace porchlit {
namespace {

// The fields --data takes, each as the column that reads it.
const std::vector<SheetColumn>& Columns() {
    // Built on first use and then shared. The entries keep pointers to the FieldInfo objects of
    // RecordFields, so those must stay in place for the whole run. A field for which ColumnKind
    // gives nothing appears in no header, row or field check.
    static const std::vector<SheetColumn> columns = [] {
        std::vector<SheetColumn> out;
        for (const FieldInfo& field : RecordFields())
            if (std::optional<CellKind> kind = ColumnKind(field))
                out.push_back({SheetColumn::Role::Field, &field, *kind, std::string(field.Name)});
        return out;
    }();
    return columns;
}

std::string CellText(const FlyerRecord& record, const SheetColumn& column) {
    // Any flag other than 0 is written as 1, so a 2 loses its exact value here. SheetRowProblems
    // compares the raw numbers and can report it.
    if (column.Kind == CellKind::Flag)
        return FieldFlag(record, *column.Field) != 0 ? "1" : "0";
    return AnsiToUtf8(FieldText(record, *column.Field));
}

void AppendCell(std::string& line, std::string_view cell) {
    // Semicolon and tab call for quotes too, though the comma separates cells here, so the cell
    // stays whole under a reader that splits on those.
    if (cell.find_first_of(",;\t\"\r\n") == std::string_view::npos) {
        line += cell;
        return;
    }
    line += '"';
    for (char c : cell) {
        // A quote inside is doubled: 5" pipe becomes "5"" pipe".
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
}

} // namespace

std::string SheetStart() {
    // The escape \xBF ends at the N, which is no hex digit. A first heading starting with A to F
    // would be taken into it and need a literal of its own.
    std::string line = "\xEF\xBB\xBFName";
    for (const SheetColumn& column : Columns())
        line += "," + column.Heading;
    return line + "\r\n";
}

std::string SheetRowLine(std::string_view name, const FlyerRecord& record) {
    std::string line;
    AppendCell(line, name);
    for (const SheetColumn& column : Columns()) {
        line += ',';
        AppendCell(line, CellText(record, column));
    }
    return line + "\r\n";
}

std::vector<std::string> SheetRowProblems(const FlyerRecord& record, const FlyerRecord& base, char decimalMark) {
    std::vector<std::string> problems;
    for (const SheetColumn& column : Columns()) {
        const FieldInfo& field = *column.Field;
        std::string cell = CellText(record, column);
        // Each cell is tried on a fresh copy of base, so what one column changes cannot hide or
        // cause a difference in another.
        FlyerRecord read = base;
        if (std::optional<std::string> error = ApplyCell(read, column, cell, decimalMark)) {
            problems.push_back(std::move(*error));
            // A refused cell leaves nothing to compare, so its error is the column's only entry.
            continue;
        }
        bool same = column.Kind == CellKind::Flag ? FieldFlag(read, field) == FieldFlag(record, field)
                                                  : FieldText(read, field) == FieldText(record, field);
        if (!same) {
            // Shows the flag's raw number, since CellText would give 1 for a 2 and hide the
            // difference.
            std::string now = column.Kind == CellKind::Flag ? std::to_string(FieldFlag(record, field))
                                                            : AnsiToUtf8(FieldText(record, field));
            problems.push_back(std::string(field.Name) + " " + Quoted(now) + " would be read as " +
                               Quoted(CellText(read, column)));
        }
    }
    for (int slot = 0; slot < FontSlotCount; ++slot)
        if (!FontEqual(record.Fonts[slot], base.Fonts[slot]))
            problems.push_back("the " + std::string(FontSlots()[slot].Key) +
                               " font is not the base's; fonts are no columns");
    return problems;
}

} // namespace porchlit
