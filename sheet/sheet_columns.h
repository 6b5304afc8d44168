#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "flyer/flyer_record.h"

namespace porchlit {

// What a column's cells hold, and so how they are read.
enum class CellKind {
    Text,    // typed text, blanks kept
    Flag,    // 0 or 1
    Money,   // a plain amount: $ and grouping allowed
    Percent, // a rate or percentage below 100: $ and % allowed
};

// The names people give a field besides its own --dump name. One entry a
// name; add new ones here.
struct ColumnAlias {
    std::string_view Field; // the field's name in RecordFields()
    std::string_view Alias;
};
std::span<const ColumnAlias> ColumnAliases();

// How the cells of a field are read; nullopt for fields that are no column
// (the fonts).
std::optional<CellKind> ColumnKind(const FieldInfo& field);

// A header name as it is compared: letter case, blanks, underscores,
// hyphens and full stops do not count.
std::string NormalColumnName(std::string_view name);

// What each column of a listing sheet is.
struct SheetColumn {
    enum class Role { Field, Name, Ignored, Nameless } Role = Role::Ignored;
    const FieldInfo* Field = nullptr; // for Role::Field
    CellKind Kind = CellKind::Text;
    std::string Heading; // the header cell as written, blanks trimmed
};

struct SheetColumns {
    std::vector<SheetColumn> Columns; // one per header cell
    bool HasName = false;
    std::vector<std::string> Ignored; // headings of the columns that are no field
};

// Every column of the header; the error (a usage error) when it cannot be
// used: a near miss of a field's name, a column given twice, or no column
// that is a field or Name.
[[nodiscard]] std::optional<std::string> MapColumns(const std::vector<std::string>& header, SheetColumns& columns);

// How many cells of a header are field names or Name: the separator that
// gives the most wins.
int KnownColumnCount(const std::vector<std::string>& header);

} // namespace porchlit
