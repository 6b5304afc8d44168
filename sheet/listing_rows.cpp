/*
 * Turns a sheet row into a flyer record, or into a sentence saying why it cannot be one.
 * RowReader::Read checks the cell count, copies the base record, checks the encoding, then sends
 * each field cell through ApplyCell, which picks the flag, text or number rule of its column; an
 * empty optional means success at each level. The name is checked last and remembered in a NameSet
 * that lasts as long as the reader. The reader holds references to the columns and the base, so
 * both must outlive it.
 */
#include "sheet/listing_rows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "flyer/ansi.h"
#include "sheet/sheet_numbers.h"

namespace porchlit {
namespace {

// FNV-1a in 64 bits: xor first, then multiply. Only Slot uses the value, and it is not stored.
std::uint64_t Hash(std::string_view text) {
    std::uint64_t h = 14695981039346656037ull;
    for (char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// Line breaks of any kind become the record's CR LF.
std::string RecordLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            // A CR LF pair is one break, so its LF is skipped here; a lone CR or LF grows to two
            // bytes.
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

std::optional<std::string> SetTextField(FlyerRecord& record, const FieldInfo& field, std::string_view cell) {
    std::string name(field.Name);
    if (cell.find('\0') != std::string_view::npos)
        return name + " holds a NUL character";
    AnsiConversion ansi = Utf8ToAnsi(RecordLineBreaks(cell));
    if (!ansi.Ok)
        return name + ": the character " + CodePointName(ansi.ErrorCodePoint) + " cannot be printed on a flyer";
    // One byte of the field's width is not for text: a width of 40 allows 39. The length is taken
    // after conversion, so each line break counts as two.
    std::size_t limit = field.Width - 1;
    if (ansi.Text.size() > limit)
        return name + " is too long: at most " + std::to_string(limit) + " characters";
    SetFieldText(record, field, ansi.Text);
    return std::nullopt;
}

std::optional<std::string> SetFlag(FlyerRecord& record, const FieldInfo& field, std::string_view cell) {
    std::string_view value = TrimBlanks(cell);
    if (value != "0" && value != "1")
        return std::string(field.Name) + " must be 0 or 1, not " + Quoted(cell);
    FieldFlag(record, field) = value == "1" ? 1 : 0;
    return std::nullopt;
}

} // namespace

// Finds the slot that holds the name, or the free one where it belongs, stepping on from the hash
// and wrapping round. The mask needs a size that is a power of two, and the search ends only at a
// match or a free slot, so the table must never be empty or full.
std::uint64_t* NameSet::Slot(std::string_view folded) {
    std::size_t mask = Slots.size() - 1;
    for (std::size_t i = Hash(folded) & mask;; i = (i + 1) & mask) {
        std::uint64_t& slot = Slots[i];
        if (slot == 0 || std::string_view(Arena.data() + slot - 1) == folded)
            return &slot;
    }
}

void NameSet::Grow() {
    std::vector<std::uint64_t> old = std::move(Slots);
    Slots.assign(old.empty() ? 64 : old.size() * 2, 0);
    // Offsets stay valid as the arena does not change, but each name must be placed anew because
    // the mask is wider.
    for (std::uint64_t offset : old)
        if (offset != 0)
            *Slot(Arena.data() + offset - 1) = offset;
}

bool NameSet::Insert(std::string_view name) {
    std::string folded = FoldCase(name);
    if (folded.find('\0') != std::string::npos)
        return true; // such a name is refused before it gets here
    // Keeps the table at most half full: the 33rd name makes 66, more than 64, and doubles it to
    // 128. Growing replaces the slots, so Slot is called afterwards.
    if ((Count + 1) * 2 > Slots.size())
        Grow();
    std::uint64_t* slot = Slot(folded);
    if (*slot != 0)
        return false;
    *slot = Arena.size() + 1;
    // The slot took the arena's old end, plus one so that the first name does not look free;
    // appending sooner would store the wrong offset.
    Arena.append(folded);
    Arena.push_back('\0');
    ++Count;
    return true;
}

std::optional<std::string> ApplyCell(FlyerRecord& record, const SheetColumn& column, std::string_view cell,
                                     char decimalMark) {
    std::string_view trimmed = TrimBlanks(cell);
    if (trimmed.empty())
        return std::nullopt; // keeps the base
    switch (column.Kind) {
    case CellKind::Flag:
        return SetFlag(record, *column.Field, cell);
    case CellKind::Text:
        return SetTextField(record, *column.Field, cell);
    case CellKind::Money:
    case CellKind::Percent: {
        std::string stored;
        if (std::optional<std::string> error =
                ReadNumberCell(trimmed, column.Field->Name, column.Kind, decimalMark, stored))
            return error;
        return SetTextField(record, *column.Field, stored);
    }
    }
    return std::nullopt;
}

bool RowReader::IsBlank(const SheetRow& row) const {
    return std::all_of(row.Cells.begin(), row.Cells.end(),
                       [](const std::string& cell) { return TrimBlanks(cell).empty(); });
}

std::optional<std::string> RowReader::Read(const SheetRow& row, RowFlyer& flyer) {
    if (row.Cells.size() != Columns.Columns.size())
        return "the row has " + std::to_string(row.Cells.size()) + " cells, the header " +
               std::to_string(Columns.Columns.size());
    flyer.Record = Base;
    flyer.Name.clear();
    // The whole row is tested before any cell is used, ignored columns too.
    for (std::size_t i = 0; i < row.Cells.size(); ++i) {
        const SheetColumn& column = Columns.Columns[i];
        if (!IsUtf8(row.Cells[i])) {
            std::string what = column.Role == SheetColumn::Role::Field  ? std::string(column.Field->Name)
                               : column.Role == SheetColumn::Role::Name ? std::string("Name")
                                                                        : "column " + std::to_string(i + 1);
            return what + " is not " + std::string(EncodingName(Encoding)) + " text";
        }
    }
    for (std::size_t i = 0; i < row.Cells.size(); ++i) {
        const std::string& cell = row.Cells[i];
        const SheetColumn& column = Columns.Columns[i];
        std::string_view trimmed = TrimBlanks(cell);
        switch (column.Role) {
        case SheetColumn::Role::Ignored:
            continue;
        case SheetColumn::Role::Nameless:
            if (!trimmed.empty())
                return "column " + std::to_string(i + 1) + " has no name but holds " + Quoted(trimmed);
            continue;
        case SheetColumn::Role::Name:
            flyer.Name = trimmed;
            continue;
        case SheetColumn::Role::Field:
            break;
        }
        if (std::optional<std::string> error = ApplyCell(flyer.Record, column, cell, DecimalMark))
            return error;
    }
    if (!Columns.HasName)
        return std::nullopt;
    // Comes last because CheckName reserves the name: a row refused for another cell leaves its
    // name free for a later row.
    return CheckName(flyer.Name);
}

std::optional<std::string> RowReader::CheckName(const std::string& name) {
    if (name.empty())
        return "Name is empty";
    if (HoldsControl(name))
        return "Name holds a control character";
    if (name.find('/') != std::string::npos)
        return "Name " + Quoted(name) + " holds a /";
    if (name == "." || name == "..")
        return "Name cannot be \"" + name + "\"";
    // Counts bytes, not characters: 251 pass and 252 do not.
    if (name.size() > MaxNameBytes)
        return "Name is too long";
    if (!Names.Insert(name))
        return "Name " + Quoted(name) + " is used by an earlier row";
    return std::nullopt;
}

} // namespace porchlit
