/*
 * Turns a sheet's header cells into typed columns. A heading is normalized, looked up in a table
 * built once from the record's fields and their aliases, and, when that misses, compared by edit
 * distance to catch a probable typo. MapColumns runs these steps cell by cell and stops at the
 * first heading it refuses; KnownColumnCount uses the exact lookup alone to score a header. The
 * table keeps pointers to the FieldInfo objects of RecordFields(), so those must stay in place
 * once it is built.
 */
#include "sheet/sheet_columns.h"

#include <algorithm>
#include <array>

#include "sheet/sheet_text.h"

namespace porchlit {
namespace {

constexpr std::string_view NameColumn = "Name";

// A label that several fields share in the dialogs ("Interest Rate:") is no
// alias: it would guess.
constexpr std::array<ColumnAlias, 11> Aliases{{
    {"Price", "Sales Price"},
    {"Price", "List Price"},
    {"Price", "Price($)"},
    {"Location", "Address"},
    {"Location", "Property Address"},
    {"TaxRate", "Tax Rate"},
    {"TaxRate", "Property Tax Rate"},
    {"InsuranceRate", "Insurance Rate"},
    {"Realtor", "Realtor"},
    {"Realtor", "Agent"},
    {"SpecialAd", "Special Ad"},
}};

// Code points, for counting letters and edits.
std::u32string CodePoints(std::string_view utf8) {
    std::u32string out;
    for (std::size_t at = 0; at < utf8.size();) {
        auto b = static_cast<unsigned char>(utf8[at]);
        int n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        // The lead byte gives the length n, and 0x7F >> n keeps its payload bits: for C3 A9, n is
        // 2, 0xC3 & 0x1F is 3, and the next six bits make it 0xE9. A stray continuation byte
        // counts as one character, and a sequence cut off by the end of the text keeps the bits it
        // has.
        char32_t cp = n == 1 ? b : b & (0x7F >> n);
        for (int i = 1; i < n && at + i < utf8.size(); ++i)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[at + i]) & 0x3F);
        out += cp;
        at += static_cast<std::size_t>(n);
    }
    return out;
}

// Edits between two names: insertions, deletions, substitutions and swaps
// of neighbours, each one edit.
std::size_t Edits(const std::u32string& a, const std::u32string& b) {
    const std::size_t w = b.size() + 1;
    // d[i * w + j] holds the edits between the first i letters of a and the first j of b; the
    // first row and column are pure insertions and deletions.
    std::vector<std::size_t> d((a.size() + 1) * w);
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i * w] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            std::size_t best = std::min({d[(i - 1) * w + j] + 1, d[i * w + j - 1] + 1, d[(i - 1) * w + j - 1] + cost});
            // A swap costs one edit on top of the prefixes before both letters: "pirce" reaches
            // "price" with 1, where substitutions would take 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                best = std::min(best, d[(i - 2) * w + j - 2] + 1);
            d[i * w + j] = best;
        }
    return d[a.size() * w + b.size()];
}

// A name a column may have, and what it stands for.
struct Known {
    std::string Normal;
    std::string_view Shown;
    const FieldInfo* Field; // nullptr for Name
};

// Order matters: Name, then the fields' own names, then aliases. Find and NearMiss both keep the
// earlier entry when two fit equally well.
const std::vector<Known>& KnownNames() {
    static const std::vector<Known> Names = [] {
        std::vector<Known> names;
        names.push_back({NormalColumnName(NameColumn), NameColumn, nullptr});
        for (const FieldInfo& f : RecordFields())
            if (ColumnKind(f))
                names.push_back({NormalColumnName(f.Name), f.Name, &f});
        for (const ColumnAlias& a : Aliases)
            for (const FieldInfo& f : RecordFields())
                if (f.Slot < 0 && f.Name == a.Field)
                    names.push_back({NormalColumnName(a.Alias), a.Alias, &f});
        return names;
    }();
    return Names;
}

const Known* Find(const std::string& normal) {
    for (const Known& k : KnownNames())
        if (k.Normal == normal)
            return &k;
    return nullptr;
}

// The field name an unknown name is a likely typo of: five letters or more
// within one edit, eight or more within two.
const Known* NearMiss(const std::string& normal) {
    std::u32string name = CodePoints(normal);
    std::size_t allowed = name.size() >= 8 ? 2 : name.size() >= 5 ? 1 : 0;
    const Known* best = nullptr;
    // Starting one above the limit lets "pirce" (five letters) match at 1 edit, while a shorter
    // name would need 0, which Find has already ruled out.
    std::size_t bestEdits = allowed + 1;
    for (const Known& k : KnownNames()) {
        // The lengths alone rule most names out, and keep a huge cell cheap.
        std::u32string known = CodePoints(k.Normal);
        std::size_t apart = name.size() > known.size() ? name.size() - known.size() : known.size() - name.size();
        if (apart > allowed)
            continue;
        std::size_t e = Edits(name, known);
        if (e < bestEdits) {
            best = &k;
            bestEdits = e;
        }
    }
    return best;
}

} // namespace

std::span<const ColumnAlias> ColumnAliases() {
    return Aliases;
}

std::optional<CellKind> ColumnKind(const FieldInfo& field) {
    if (field.Slot >= 0)
        return std::nullopt;
    if (field.Kind == FieldKind::Flag)
        return CellKind::Flag;
    // Text fields are picked by name, so a new free-text field must be added here; otherwise it
    // falls through to Percent and its cells are read as numbers below 100.
    if (field.Name == "Realtor" || field.Name == "Location" || field.Name == "SpecialAd")
        return CellKind::Text;
    if (field.Name == "Price")
        return CellKind::Money;
    // Every other text of the record is a rate or a percentage: interest,
    // closing cost, down payment, insurance, ratios, premium.
    return CellKind::Percent;
}

std::string NormalColumnName(std::string_view name) {
    std::string folded = FoldCase(name);
    std::string out;
    for (std::size_t at = 0; at < folded.size(); ++at) {
        char c = folded[at];
        if (c == ' ' || c == '\t' || c == '_' || c == '-' || c == '.')
            continue;
        std::string_view rest = std::string_view(folded).substr(at);
        // The no-break space is two bytes in UTF-8: this step skips the first and the loop's own
        // increment the second.
        if (rest.starts_with("\xC2\xA0")) {
            ++at;
            continue;
        }
        out += c;
    }
    return out;
}

std::optional<std::string> MapColumns(const std::vector<std::string>& header, SheetColumns& columns) {
    columns = {};
    for (const std::string& cell : header) {
        // Added before it is judged, so that Columns has an entry for ignored and nameless cells
        // too and its index matches the cell index in the rows.
        SheetColumn& column = columns.Columns.emplace_back();
        column.Heading = TrimBlanks(cell);
        if (column.Heading.empty()) {
            column.Role = SheetColumn::Role::Nameless;
            continue;
        }
        std::string normal = NormalColumnName(column.Heading);
        const Known* known = Find(normal);
        if (!known) {
            // A probable typo is refused rather than ignored, or the values under it would be
            // dropped with just a warning.
            if (const Known* near = NearMiss(normal))
                return "unknown column " + Quoted(column.Heading) + "; did you mean \"" + std::string(near->Shown) +
                       "\"?";
            column.Role = SheetColumn::Role::Ignored;
            columns.Ignored.push_back(column.Heading);
            continue;
        }
        // The bound leaves out the column just added. Fields are compared by pointer, so "Price"
        // and "List Price" in one header clash although their headings differ; ignored and
        // nameless columns may repeat.
        for (std::size_t i = 0; i + 1 < columns.Columns.size(); ++i) {
            const SheetColumn& earlier = columns.Columns[i];
            bool same = known->Field ? earlier.Role == SheetColumn::Role::Field && earlier.Field == known->Field
                                     : earlier.Role == SheetColumn::Role::Name;
            if (same)
                return "column " + Quoted(column.Heading) + " is given twice";
        }
        if (known->Field) {
            column.Role = SheetColumn::Role::Field;
            column.Field = known->Field;
            // The dereference relies on KnownNames taking in only fields for which ColumnKind has
            // a value.
            column.Kind = *ColumnKind(*known->Field);
        } else {
            column.Role = SheetColumn::Role::Name;
            columns.HasName = true;
        }
    }
    bool any = std::any_of(columns.Columns.begin(), columns.Columns.end(), [](const SheetColumn& c) {
        return c.Role == SheetColumn::Role::Field || c.Role == SheetColumn::Role::Name;
    });
    if (!any)
        return header.empty() ? std::string("the sheet has no header row")
                              : std::string("no column is a flyer field or Name");
    return std::nullopt;
}

// Near misses and repeated names raise no error here. Split at the semicolon, "Name;Price" scores
// 2; left as a single cell it scores 0.
int KnownColumnCount(const std::vector<std::string>& header) {
    int n = 0;
    for (const std::string& cell : header)
        if (Find(NormalColumnName(TrimBlanks(cell))))
            ++n;
    return n;
}

} // namespace porchlit
