/*
 * Describes the flyer record in tables built at compile time and reaches its fields through them.
 * BuildTable gives each field an image offset and, separately, its place in the FlyerRecord
 * struct; the settings keys then point to rows of that table by index. FieldStorage turns a row
 * into an address, and the text and flag accessors and BuiltinDefaults work through it. Static
 * assertions compare the tables with the declared image layout, so a mismatch in size stops the
 * build. The functions at the end turn the record's number texts into values.
 */
#include "flyer/flyer_record.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "flyer/record_image.h"

namespace porchlit {
namespace {

// A table row as written by hand. It has no image offset: BuildTable adds that up from the widths,
// so the order of the rows alone decides the layout of the image.
struct FieldDef {
    std::string_view Name;
    std::size_t Width;
    FieldKind Kind;
    FieldGroup Group;
    std::size_t MemberOffset; // offsetof in FlyerRecord (or in FontSpec for font fields)
    std::string_view Default = {};
    std::uint16_t DefaultFlag = 0;
    int RepairTo = -1;
};

// A text and its built-in default; a flag, its default and, for the loan
// flags, what a damaged value (neither 0 nor 1) becomes on reading.
#define PL_TEXT(name, group, def)                                                                                      \
    FieldDef {                                                                                                         \
#name, sizeof(FlyerRecord::name), FieldKind::Text, FieldGroup::group, offsetof(FlyerRecord, name), def         \
    }
// The member's own name becomes the row's Name, which KeyDefs must spell the same way in its Field
// column. The width 2 is written out and has to match the std::uint16_t members.
#define PL_FLAG(name, group, def, repair)                                                                              \
    FieldDef {                                                                                                         \
#name, 2, FieldKind::Flag, FieldGroup::group, offsetof(FlyerRecord, name), {}, def, repair                     \
    }

// clang-format off
constexpr std::array<FieldDef, 36> TopFields{{
    PL_TEXT(Realtor, Property, "Offered by:  R. E. Alty\r\nThe Real Estate Realty Company"),
    PL_TEXT(Location, Property, "123 Main Street, Ourtown"),
    PL_TEXT(Price, Property, "100000"),
    PL_TEXT(TaxRate, Property, "1.25"),
    PL_TEXT(InsuranceRate, Property, "0.3"),
    PL_TEXT(FixedInterest, Loan, "7.0"),
    PL_TEXT(FixedClosingCost, Loan, "4.0"),
    PL_TEXT(ARMInterest, Loan, "4.5"),
    PL_TEXT(ARMClosingCost, Loan, "4.0"),
    PL_TEXT(ARMQualifyingRate, Loan, "6.0"),
    PL_TEXT(FHAInterest, Loan, "7.0"),
    PL_TEXT(FHAClosingCost, Loan, "1.5"),
    PL_TEXT(DownPayment1, Loan, "5.0"),
    PL_TEXT(DownPayment2, Loan, "10.0"),
    PL_TEXT(DownPayment3, Loan, "20.0"),
    PL_TEXT(MortgageInsurance1, Loan, "0.64"),
    PL_TEXT(MortgageInsurance2, Loan, "0.5"),
    PL_TEXT(MortgageInsurance3, Loan, "0"),
    PL_TEXT(MortgageInsuranceFHA, Loan, "0.5"),
    PL_TEXT(FrontEndRatio1, Loan, "29"),
    PL_TEXT(FrontEndRatio2, Loan, "27"),
    PL_TEXT(FrontEndRatio3, Loan, "25"),
    PL_TEXT(FrontEndRatioFHA, Loan, "29"),
    PL_TEXT(FHAMortgageInsPremium, Loan, "3.0"),
    PL_FLAG(IncludeFixed, Loan, 1, 1),
    PL_FLAG(IncludeARM, Loan, 1, 1),
    PL_FLAG(IncludeFHA, Loan, 1, 0),
    PL_FLAG(Conventional1, Loan, 1, 1),
    PL_FLAG(Conventional2, Loan, 1, 1),
    PL_FLAG(Conventional3, Loan, 1, 1),
    PL_FLAG(IncludeTitle, Include, 1, -1), // include flags are never repaired
    PL_FLAG(IncludeRealtor, Include, 1, -1),
    PL_FLAG(IncludeDisclaimer, Include, 1, -1),
    PL_FLAG(IncludeSpecial, Include, 1, -1),
    PL_FLAG(IncludeFootnote, Include, 1, -1),
    PL_TEXT(SpecialAd, Special, "Be sure to ask about our special loan program\r\nfor first time home buyers!"),
}};
// clang-format on

constexpr std::array<FieldDef, 5> FontFields{{
    {"FaceName", 32, FieldKind::FaceName, FieldGroup::Fonts, offsetof(FontSpec, FaceName)},
    {"Color", 4, FieldKind::Color, FieldGroup::Fonts, offsetof(FontSpec, Color)},
    {"PointSize", 2, FieldKind::Int16, FieldGroup::Fonts, offsetof(FontSpec, PointSize)},
    {"Style", 2, FieldKind::Word, FieldGroup::Fonts, offsetof(FontSpec, Style)},
    {"CharSet", 1, FieldKind::Byte, FieldGroup::Fonts, offsetof(FontSpec, CharSet)},
}};

#undef PL_TEXT
#undef PL_FLAG

// "Discalimer" is the key as the settings file has always spelled it.
constexpr std::array<FontSlotInfo, FontSlotCount> Slots{{
    {"Title", "Arial", 24, StyleItalic},
    {"Property", "Arial", 20, 0},
    {"Realtor", "Times New Roman", 20, 0},
    {"TableRowHeading", "Times New Roman", 12, StyleItalic},
    {"TableColHeading", "Arial", 12, StyleItalic},
    {"TableValue", "Arial", 14, 0},
    {"Discalimer", "Times New Roman", 10, StyleItalic},
    {"Banker", "Times New Roman", 14, 0},
    {"Special", "Arial", 14, StyleBold | StyleItalic},
    {"Footnote", "Times New Roman", 10, 0},
}};

// 36 top-level fields and 10 slots of 5 font fields make 86 rows. FieldIndex also returns this
// count to say that a name was not found.
constexpr std::size_t FieldCount = TopFields.size() + FontSlotCount * FontFields.size();

// Two parallel arrays: the same index gives a field's public description and its offset in the
// struct. The second is kept apart because FieldInfo's Offset counts bytes in the image, which is
// a different layout.
struct Table {
    std::array<FieldInfo, FieldCount> Fields{};
    std::array<std::size_t, FieldCount> MemberOffset{};
};

// Image offsets are running sums of the widths, without gaps, while struct offsets come from
// offsetof and include padding. The top-level fields take 432 + 326 + 256 = 1014 image bytes, so
// the fonts start at 1014 there, but at 1016 in a struct that aligns FontSpec to 4 bytes.
constexpr Table BuildTable() {
    Table t;
    std::size_t at = 0, i = 0;
    for (const FieldDef& d : TopFields) {
        t.Fields[i] = {d.Name, at, d.Width, d.Kind, d.Group, -1, d.Default, d.DefaultFlag, d.RepairTo};
        t.MemberOffset[i] = d.MemberOffset;
        at += d.Width;
        ++i;
    }
    // Both counters run on from the first loop. A font row is therefore 36 + 5 * slot + its
    // column: PointSize of slot 2 is row 36 + 10 + 2 = 48.
    for (int slot = 0; slot < FontSlotCount; ++slot) {
        for (const FieldDef& d : FontFields) {
            t.Fields[i] = {d.Name, at, d.Width, d.Kind, d.Group, slot, {}, 0, -1};
            // The step between slots is sizeof(FontSpec), typically 44 bytes with padding, where
            // the image advances by 41.
            t.MemberOffset[i] = offsetof(FlyerRecord, Fonts) + sizeof(FontSpec) * slot + d.MemberOffset;
            at += d.Width;
            ++i;
        }
    }
    return t;
}

constexpr Table TheTable = BuildTable();

// Adds up the image widths of one group for the assertions below; for Property that is 256 + 128 +
// 3 * 16 = 432.
constexpr std::size_t GroupTotal(FieldGroup g) {
    std::size_t n = 0;
    for (const FieldInfo& f : TheTable.Fields)
        if (f.Group == g)
            n += f.Width;
    return n;
}

// The packed size of one font, 32 + 4 + 2 + 2 + 1 = 41, which sizeof(FontSpec) would not give
// where the struct is padded.
constexpr std::size_t SlotTotal() {
    std::size_t n = 0;
    for (const FieldDef& d : FontFields)
        n += d.Width;
    return n;
}

// The last row is CharSet of the tenth slot, at 1014 + 9 * 41 + 40 = 1423. One byte wide, it ends
// the image at 1424.
constexpr const FieldInfo& Last = TheTable.Fields[FieldCount - 1];
static_assert(Last.Offset + Last.Width == RecordSize, "the document image is 1424 bytes");
static_assert(GroupTotal(FieldGroup::Property) == PropertyGroup.Size);
static_assert(GroupTotal(FieldGroup::Loan) == LoanGroup.Size);
static_assert(GroupTotal(FieldGroup::Include) == IncludeGroup.Size);
static_assert(GroupTotal(FieldGroup::Special) == SpecialGroup.Size);
static_assert(GroupTotal(FieldGroup::Fonts) == FontsGroup.Size);
static_assert(SlotTotal() == FontSpecSize);
// Rows 36 and 35 are the first font field and SpecialAd. These indices are literals, so adding a
// top-level field means changing them together with the size of TopFields.
static_assert(TheTable.Fields[36].Offset == FontsGroup.Offset);
static_assert(TheTable.Fields[35].Offset == SpecialGroup.Offset);

// Searches the top-level rows only, because the font rows repeat names such as "Color" in each
// slot and a name alone would not tell them apart.
constexpr std::size_t FieldIndex(std::string_view name) {
    for (std::size_t i = 0; i < TopFields.size(); ++i)
        if (TheTable.Fields[i].Name == name)
            return i;
    return FieldCount;
}

// Names a field by text, which BuildKeys resolves to a row number. Key and Field may differ, as
// "Ad" and "SpecialAd" do.
struct KeyDef {
    std::string_view Section, Key, Field;
    bool LineBreaks = false;
    bool Stored = true;
};

// The order in which Save Ini File writes the keys (after [Fonts]); the
// loan texts are not in the record's order.
constexpr KeyDef KeyDefs[] = {
    {"Include", "Title", "IncludeTitle"},
    {"Include", "Realtor", "IncludeRealtor"},
    {"Include", "Discalimer", "IncludeDisclaimer"},
    {"Include", "Special", "IncludeSpecial"},
    {"Include", "Footnote", "IncludeFootnote"},
    {"Property", "Location", "Location"},
    {"Property", "Price", "Price"},
    {"Property", "TaxRate", "TaxRate"},
    {"Property", "InsuranceRate", "InsuranceRate"},
    {"Property", "Realtor", "Realtor", true},
    {"Loan", "IncludeFixed", "IncludeFixed"},
    {"Loan", "IncludeARM", "IncludeARM"},
    {"Loan", "IncludeFHA", "IncludeFHA"},
    {"Loan", "Conventional1", "Conventional1"},
    {"Loan", "Conventional2", "Conventional2"},
    {"Loan", "Conventional3", "Conventional3"},
    {"Loan", "FixedInterest", "FixedInterest"},
    {"Loan", "ARMInterest", "ARMInterest"},
    {"Loan", "FHAInterest", "FHAInterest"},
    {"Loan", "FixedClosingCost", "FixedClosingCost"},
    {"Loan", "ARMClosingCost", "ARMClosingCost"},
    {"Loan", "FHAClosingCost", "FHAClosingCost"},
    {"Loan", "ARMQualifyingRate", "ARMQualifyingRate"},
    {"Loan", "DownPayment1", "DownPayment1"},
    {"Loan", "DownPayment2", "DownPayment2"},
    {"Loan", "DownPayment3", "DownPayment3"},
    {"Loan", "MortgageInsurance1", "MortgageInsurance1"},
    {"Loan", "MortgageInsurance2", "MortgageInsurance2"},
    {"Loan", "MortgageInsurance3", "MortgageInsurance3"},
    {"Loan", "MortgageInsuranceFHA", "MortgageInsuranceFHA"},
    {"Loan", "FrontEndRatio1", "FrontEndRatio1"},
    {"Loan", "FrontEndRatio2", "FrontEndRatio2"},
    {"Loan", "FrontEndRatio3", "FrontEndRatio3"},
    {"Loan", "FrontEndRatioFHA", "FrontEndRatioFHA"},
    {"Loan", "FHAMortgageInsPremium", "FHAMortgageInsPremium"},
    {"Special", "Ad", "SpecialAd", true, false},
};

// Every top-level field has exactly one key.
constexpr bool EachFieldOnce() {
    // With equal counts, no unknown name and no row seen twice, no field can be left without a
    // key.
    if (std::size(KeyDefs) != TopFields.size())
        return false;
    std::array<int, TopFields.size()> seen{};
    for (const KeyDef& k : KeyDefs) {
        const std::size_t i = FieldIndex(k.Field);
        // The test for an unknown name has to come first: FieldCount is 86, and seen has only 36
        // entries.
        if (i == FieldCount || seen[i]++ != 0)
            return false;
    }
    return true;
}
static_assert(EachFieldOnce(), "every field of the record has one settings key");

// The assertion above has already ruled out unknown names, so each Field stored here is a valid
// row number.
constexpr std::array<SettingsKey, std::size(KeyDefs)> BuildKeys() {
    std::array<SettingsKey, std::size(KeyDefs)> keys{};
    for (std::size_t i = 0; i < keys.size(); ++i)
        keys[i] = {KeyDefs[i].Section, KeyDefs[i].Key, FieldIndex(KeyDefs[i].Field), KeyDefs[i].LineBreaks,
                   KeyDefs[i].Stored};
    return keys;
}
constexpr auto TheKeys = BuildKeys();

// The table row of a field: by address for the table's own entries, else by
// image offset (a copy of an entry is as good as the entry).
std::size_t IndexOf(const FieldInfo& field) {
    const auto* begin = TheTable.Fields.data();
    const auto* end = begin + FieldCount;
    // std::less and its kin order pointers even when they belong to different objects, which the
    // built-in operators do not promise. A copied entry fails this test and is looked up by its
    // offset.
    if (std::less_equal<>{}(begin, &field) && std::less<>{}(&field, end))
        return static_cast<std::size_t>(&field - begin);
    // The binary search relies on offsets that rise from row to row. They do, since no width is
    // zero, and for the same reason an offset belongs to one row at most.
    const auto* at = std::lower_bound(begin, end, field.Offset,
                                      [](const FieldInfo& f, std::size_t offset) { return f.Offset < offset; });
    // An offset at which no field begins gives row 0, the Realtor text, so callers have to pass an
    // entry of this table or a copy of one.
    return at != end && at->Offset == field.Offset ? static_cast<std::size_t>(at - begin) : 0;
}

} // namespace

// The span views a table that lasts as long as the program, and entries reached through it take
// the short path in IndexOf.
std::span<const FieldInfo> RecordFields() {
    return TheTable.Fields;
}

// Adds the struct offset, not field.Offset, which is the place in the packed image and can differ
// from the font fields on. The pointer is good only while the record lives.
void* FieldStorage(FlyerRecord& record, const FieldInfo& field) {
    return reinterpret_cast<unsigned char*>(&record) + TheTable.MemberOffset[IndexOf(field)];
}

const void* FieldStorage(const FlyerRecord& record, const FieldInfo& field) {
    return reinterpret_cast<const unsigned char*>(&record) + TheTable.MemberOffset[IndexOf(field)];
}

std::span<const FontSlotInfo> FontSlots() {
    return Slots;
}

std::span<const SettingsKey> SettingsKeys() {
    return TheKeys;
}

std::string_view FieldText(const FlyerRecord& record, const FieldInfo& field) {
    return FieldText(static_cast<const char*>(FieldStorage(record, field)), field.Width);
}

void SetFieldText(FlyerRecord& record, const FieldInfo& field, std::string_view text) {
    char* p = static_cast<char*>(FieldStorage(record, field));
    // One byte is kept for the NUL, so a 16-byte field takes 15 bytes of text. Clearing the rest
    // ends the text and removes what a longer earlier one left, which would otherwise reach the
    // saved image.
    const std::size_t n = std::min(text.size(), field.Width - 1);
    std::memcpy(p, text.data(), n);
    std::memset(p + n, 0, field.Width - n);
}

// The field must be of kind Flag, since its storage is viewed as a 16-bit number. The reference
// lets callers such as RepairRecord change the flag in place.
std::uint16_t& FieldFlag(FlyerRecord& record, const FieldInfo& field) {
    return *static_cast<std::uint16_t*>(FieldStorage(record, field));
}

std::uint16_t FieldFlag(const FlyerRecord& record, const FieldInfo& field) {
    return *static_cast<const std::uint16_t*>(FieldStorage(record, field));
}

FlyerRecord BuiltinDefaults() {
    FlyerRecord r{};
    // Font rows match neither kind and pass through unchanged, as their table rows carry no
    // default. Their values come from Slots in the next loop.
    for (const FieldInfo& f : RecordFields()) {
        if (f.Kind == FieldKind::Text)
            SetFieldText(r, f, f.Default);
        else if (f.Kind == FieldKind::Flag)
            FieldFlag(r, f) = f.DefaultFlag;
    }
    // Slots is indexed by the FontSlot numbers, so its rows must stay in the order of that enum.
    // Color and CharSet keep the zeros the record was created with.
    for (int slot = 0; slot < FontSlotCount; ++slot) {
        FontSpec& font = r.Fonts[slot];
        SetText(font.FaceName, Slots[slot].Face);
        font.PointSize = Slots[slot].PointSize;
        font.Style = Slots[slot].Style;
    }
    return r;
}

// Signs, currency marks and separators are dropped before parsing, so the result is never
// negative: "$123,456.50" gives 123456.5, "-5" gives 5 and "1.2.3" gives 1.2. An exponent is not
// understood either: "1e5" becomes 15.
double TextToNumber(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    for (char c : text)
        if ((c >= '0' && c <= '9') || c == '.')
            kept.push_back(c);
    double value = 0;
    // from_chars reads like strtod in the C locale, whatever locale the
    // process runs under, and stops at a second point.
    auto result = std::from_chars(kept.data(), kept.data() + kept.size(), value, std::chars_format::fixed);
    if (result.ec == std::errc::result_out_of_range) {
        // strtod's answers: overflow is HUGE_VAL, underflow 0. Overflow needs
        // a nonzero digit before the point.
        const std::size_t point = kept.find('.');
        // The digits before the point tell the two cases apart. A 1 followed by 400 zeros has a
        // nonzero digit there and gives HUGE_VAL; a point, 400 zeros and a 1 has none and gives 0.
        const std::string_view whole(kept.data(), point == std::string::npos ? kept.size() : point);
        return whole.find_first_not_of('0') != std::string_view::npos ? HUGE_VAL : 0.0;
    }
    // An empty text or a lone point holds no number, from_chars reports an error, and the answer
    // is 0.
    return result.ec == std::errc{} ? value : 0.0;
}

double GetConventionalRate(const FlyerRecord& record, int kind, int level) {
    using Field = decltype(&FlyerRecord::DownPayment1);
    // The nine members are all char[16], so one pointer-to-member type covers them. Rows follow
    // kind and columns follow level.
    static constexpr Field Fields[3][3] = {
        {&FlyerRecord::DownPayment1, &FlyerRecord::DownPayment2, &FlyerRecord::DownPayment3},
        {&FlyerRecord::MortgageInsurance1, &FlyerRecord::MortgageInsurance2, &FlyerRecord::MortgageInsurance3},
        {&FlyerRecord::FrontEndRatio1, &FlyerRecord::FrontEndRatio2, &FlyerRecord::FrontEndRatio3},
    };
    // Any other value, negative ones included, falls to index 2, so the lookup stays inside the 3
    // by 3 table.
    const std::size_t row = kind == 0 ? 0 : kind == 1 ? 1 : 2;
    const std::size_t col = level == 0 ? 0 : level == 1 ? 1 : 2;
    // The texts hold percentages: with the built-in defaults, kind 1 and level 0 read "0.64" and
    // return 0.0064.
    return TextToNumber(Text(record.*Fields[row][col])) * 0.01;
}

} // namespace porchlit
