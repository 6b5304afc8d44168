/*
 * Turns the bytes of a listing sheet into flyers, each row laid over a copy of one base record.
 * The sheet is parsed, its header is matched to record fields once, and a RowReader then applies
 * that mapping to each data row. The reader remembers the names it has accepted, so one reader
 * must see all rows of a sheet, in order. Errors travel as optional texts where nullopt means
 * success: a header error ends the whole reading, a bad row costs only itself.
 */
#include "cli/listing_rows.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "flyer/ansi.h"

namespace porchlit {
namespace {

constexpr std::string_view NameColumn = "Name";

// Folds only A to Z, so the result does not depend on the locale: "TAXRATE" equals "TaxRate",
// while other bytes must match exactly. The sizes are compared first because std::equal would
// otherwise read past the end of a shorter b.
bool SameLetters(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// Returns a view into the caller's text, which must outlive it. For " \tPrice " the first kept
// index is 2 and the last is 6, giving 6 - 2 + 1 = 5 characters; a text of blanks alone gives an
// empty view.
std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view Blanks = " \t";
    std::size_t first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

// Line breaks of any kind become the record's CR LF.
std::string RecordLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            // CR LF counts as one break, so its LF is skipped here: CR LF LF gives two breaks, not
            // three.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

std::string CodePointName(char32_t c) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
    return buffer;
}

// Makes every check before it touches the record, so a refused cell leaves the field as it was.
// Line breaks are widened before the length check, which means a lone LF in the cell uses up two
// characters of the limit.
std::optional<std::string> SetTextField(FlyerRecord& record, const FieldInfo& field, std::string_view cell) {
    std::string name(field.Name);
    if (cell.find('\0') != std::string_view::npos)
        return name + " holds a NUL character";
    std::string utf8 = RecordLineBreaks(cell);
    AnsiConversion ansi = Utf8ToAnsi(utf8);
    if (!ansi.Ok) {
        // Malformed UTF-8 is reported as U+FFFD too; tell it from a real one.
        bool literal = std::string_view(utf8).substr(ansi.ErrorOffset).starts_with("\xEF\xBF\xBD");
        if (ansi.ErrorCodePoint == 0xFFFD && !literal)
            return name + " is not UTF-8 text";
        return name + ": the character " + CodePointName(ansi.ErrorCodePoint) + " cannot be printed on a flyer";
    }
    // One byte is kept for the closing zero: a field 32 bytes wide takes 31. The length is that of
    // the converted text, so an accented letter of two UTF-8 bytes counts once.
    std::size_t limit = field.Width - 1;
    if (ansi.Text.size() > limit)
        return name + " is too long: at most " + std::to_string(limit) + " characters";
    char* storage = static_cast<char*>(FieldStorage(record, field));
    // Clears the full width first; otherwise the tail of a longer base text would remain behind a
    // shorter new one.
    std::memset(storage, 0, field.Width);
    std::memcpy(storage, ansi.Text.data(), ansi.Text.size());
    return std::nullopt;
}

// Blanks around the digit are accepted, but a cell of blanks alone is refused. Only a truly empty
// cell means "keep the base value", and Read skips that one before it gets here.
std::optional<std::string> SetFlag(FlyerRecord& record, const FieldInfo& field, std::string_view cell) {
    std::string_view value = Trimmed(cell);
    if (value != "0" && value != "1")
        return std::string(field.Name) + " must be 0 or 1, not \"" + std::string(cell) + "\"";
    std::uint16_t flag = value == "1" ? 1 : 0;
    std::memcpy(FieldStorage(record, field), &flag, sizeof flag);
    return std::nullopt;
}

} // namespace

std::optional<std::string> MapColumns(const std::vector<std::string>& header, SheetColumns& columns) {
    columns = {};
    for (std::size_t i = 0; i < header.size(); ++i) {
        std::string_view name = Trimmed(header[i]);
        if (name.empty())
            return "column " + std::to_string(i + 1) + " has no name";
        const FieldInfo* field = nullptr;
        if (!SameLetters(name, NameColumn)) {
            // Fields with a slot belong to a font and are passed over, so a font field's name in
            // the header counts as an unknown column.
            for (const FieldInfo& f : RecordFields())
                if (f.Slot < 0 && SameLetters(name, f.Name))
                    field = &f;
            if (!field)
                return "unknown column \"" + std::string(name) + "\"";
        }
        bool twice = field ? std::find(columns.Fields.begin(), columns.Fields.end(), field) != columns.Fields.end()
                           : columns.HasName;
        if (twice)
            return "column \"" + std::string(name) + "\" is given twice";
        // One entry is pushed per column, nullptr for Name, so that Fields[i] always describes
        // cell i of a row. Read relies on this.
        columns.Fields.push_back(field);
        columns.HasName = columns.HasName || !field;
    }
    return std::nullopt;
}

std::optional<std::string> RowReader::Read(const SheetRow& row, RowFlyer& flyer) {
    if (row.Cells.size() != Columns.Fields.size())
        return "the row has " + std::to_string(row.Cells.size()) + " cells, the header " +
               std::to_string(Columns.Fields.size());
    // Starts again from the base for each row, so nothing set by the row before carries over.
    flyer.Record = Base;
    flyer.Name.clear();
    for (std::size_t i = 0; i < row.Cells.size(); ++i) {
        const std::string& cell = row.Cells[i];
        const FieldInfo* field = Columns.Fields[i];
        if (!field) {
            flyer.Name = Trimmed(cell);
            continue;
        }
        // An empty cell leaves the base's value in place, so it cannot be used to blank out a
        // text.
        if (cell.empty())
            continue;
        std::optional<std::string> error = field->Kind == FieldKind::Flag ? SetFlag(flyer.Record, *field, cell)
                                                                          : SetTextField(flyer.Record, *field, cell);
        if (error)
            return error;
    }
    if (!Columns.HasName)
        return std::nullopt;
    const std::string& name = flyer.Name;
    if (name.empty())
        return "Name is empty";
    if (name.find('/') != std::string::npos)
        return "Name \"" + name + "\" holds a /";
    if (name.find('\0') != std::string::npos)
        return "Name holds a NUL character";
    QByteArray bytes(name.data(), static_cast<qsizetype>(name.size()));
    // Decoding replaces malformed bytes with U+FFFD, so encoding the result again gives different
    // bytes; only valid UTF-8 survives the round trip unchanged.
    if (QString::fromUtf8(bytes).toUtf8() != bytes)
        return "Name is not UTF-8 text";
    if (name == "." || name == "..")
        return "Name cannot be \"" + name + "\"";
    // This comes last so that a row refused for another reason does not use up its name. Names are
    // compared byte by byte: "Elm" and "elm" are two names.
    if (!Names.insert(name).second)
        return "Name \"" + name + "\" is used by an earlier row";
    return std::nullopt;
}

std::optional<std::string> ForEachListingRow(std::string_view sheetBytes, const FlyerRecord& base,
                                             const std::function<void(ListingRow&)>& take) {
    Sheet sheet = ParseSheet(sheetBytes);
    SheetColumns columns;
    std::optional<std::string> headerError;
    // An empty header has two causes: the sheet has nothing to offer, or its first row could not
    // be parsed. In the second case the parser's own reason is passed on.
    if (sheet.Header.empty() && !(sheet.Error && sheet.Error->Row == 1))
        headerError = "the sheet has no header row";
    else if (sheet.Header.empty())
        headerError = "row 1: " + sheet.Error->Reason;
    else
        headerError = MapColumns(sheet.Header, columns);
    if (headerError)
        return headerError;

    // The reader keeps references to columns and base, so both must live as long as it does.
    RowReader reader(columns, base);
    for (const SheetRow& row : sheet.Rows) {
        ListingRow out;
        out.Number = row.Number;
        RowFlyer flyer;
        if (std::optional<std::string> reason = reader.Read(row, flyer))
            out.Reason = std::move(*reason);
        else
            out.Flyer = std::move(flyer);
        // The row is built afresh in each pass, so take may move from it, as ReadListing does.
        take(out);
    }
    // A parse error past the header is handed over as one last bad row, after the rows that were
    // parsed.
    if (sheet.Error) {
        ListingRow last{sheet.Error->Row, std::nullopt, sheet.Error->Reason};
        take(last);
    }
    return std::nullopt;
}

Listing ReadListing(std::string_view sheetBytes, const FlyerRecord& base) {
    Listing listing;
    listing.HeaderError =
        ForEachListingRow(sheetBytes, base, [&](ListingRow& row) { listing.Rows.push_back(std::move(row)); });
    return listing;
}

} // namespace porchlit
