#include "flyer/flyer_record.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace porchlit {
namespace {

struct FieldDef {
    std::string_view Name;
    std::size_t Width;
    FieldKind Kind;
    FieldGroup Group;
    std::size_t MemberOffset; // offsetof in FlyerRecord (or in FontSpec for font fields)
};

#define PL_TEXT(name, group)                                                                                           \
    FieldDef {                                                                                                         \
#name, sizeof(FlyerRecord::name), FieldKind::Text, FieldGroup::group, offsetof(FlyerRecord, name)              \
    }
#define PL_FLAG(name, group)                                                                                           \
    FieldDef {                                                                                                         \
#name, 2, FieldKind::Flag, FieldGroup::group, offsetof(FlyerRecord, name)                                      \
    }

constexpr std::array<FieldDef, 36> TopFields{{
    PL_TEXT(Realtor, Property),          PL_TEXT(Location, Property),       PL_TEXT(Price, Property),
    PL_TEXT(TaxRate, Property),          PL_TEXT(InsuranceRate, Property),  PL_TEXT(FixedInterest, Loan),
    PL_TEXT(FixedClosingCost, Loan),     PL_TEXT(ARMInterest, Loan),        PL_TEXT(ARMClosingCost, Loan),
    PL_TEXT(ARMQualifyingRate, Loan),    PL_TEXT(FHAInterest, Loan),        PL_TEXT(FHAClosingCost, Loan),
    PL_TEXT(DownPayment1, Loan),         PL_TEXT(DownPayment2, Loan),       PL_TEXT(DownPayment3, Loan),
    PL_TEXT(MortgageInsurance1, Loan),   PL_TEXT(MortgageInsurance2, Loan), PL_TEXT(MortgageInsurance3, Loan),
    PL_TEXT(MortgageInsuranceFHA, Loan), PL_TEXT(FrontEndRatio1, Loan),     PL_TEXT(FrontEndRatio2, Loan),
    PL_TEXT(FrontEndRatio3, Loan),       PL_TEXT(FrontEndRatioFHA, Loan),   PL_TEXT(FHAMortgageInsPremium, Loan),
    PL_FLAG(IncludeFixed, Loan),         PL_FLAG(IncludeARM, Loan),         PL_FLAG(IncludeFHA, Loan),
    PL_FLAG(Conventional1, Loan),        PL_FLAG(Conventional2, Loan),      PL_FLAG(Conventional3, Loan),
    PL_FLAG(IncludeTitle, Include),      PL_FLAG(IncludeRealtor, Include),  PL_FLAG(IncludeDisclaimer, Include),
    PL_FLAG(IncludeSpecial, Include),    PL_FLAG(IncludeFootnote, Include), PL_TEXT(SpecialAd, Special),
}};

constexpr std::array<FieldDef, 5> FontFields{{
    {"FaceName", 32, FieldKind::FaceName, FieldGroup::Fonts, offsetof(FontSpec, FaceName)},
    {"Color", 4, FieldKind::Color, FieldGroup::Fonts, offsetof(FontSpec, Color)},
    {"PointSize", 2, FieldKind::Int16, FieldGroup::Fonts, offsetof(FontSpec, PointSize)},
    {"Style", 2, FieldKind::Word, FieldGroup::Fonts, offsetof(FontSpec, Style)},
    {"CharSet", 1, FieldKind::Byte, FieldGroup::Fonts, offsetof(FontSpec, CharSet)},
}};

#undef PL_TEXT
#undef PL_FLAG

constexpr std::size_t FieldCount = TopFields.size() + FontSlotCount * FontFields.size();

struct Table {
    std::array<FieldInfo, FieldCount> Fields{};
    std::array<std::size_t, FieldCount> MemberOffset{};
};

constexpr Table BuildTable() {
    Table t;
    std::size_t at = 0, i = 0;
    for (const FieldDef& d : TopFields) {
        t.Fields[i] = {d.Name, at, d.Width, d.Kind, d.Group, -1};
        t.MemberOffset[i] = d.MemberOffset;
        at += d.Width;
        ++i;
    }
    for (int slot = 0; slot < FontSlotCount; ++slot) {
        for (const FieldDef& d : FontFields) {
            t.Fields[i] = {d.Name, at, d.Width, d.Kind, d.Group, slot};
            t.MemberOffset[i] = offsetof(FlyerRecord, Fonts) + sizeof(FontSpec) * slot + d.MemberOffset;
            at += d.Width;
            ++i;
        }
    }
    return t;
}

constexpr Table TheTable = BuildTable();

constexpr std::size_t GroupTotal(FieldGroup g) {
    std::size_t n = 0;
    for (const FieldInfo& f : TheTable.Fields)
        if (f.Group == g)
            n += f.Width;
    return n;
}

constexpr std::size_t SlotTotal() {
    std::size_t n = 0;
    for (const FieldDef& d : FontFields)
        n += d.Width;
    return n;
}

constexpr const FieldInfo& Last = TheTable.Fields[FieldCount - 1];
static_assert(Last.Offset + Last.Width == RecordSize, "the document image is 1424 bytes");
static_assert(GroupTotal(FieldGroup::Property) == PropertyGroup.Size);
static_assert(GroupTotal(FieldGroup::Loan) == LoanGroup.Size);
static_assert(GroupTotal(FieldGroup::Include) == IncludeGroup.Size);
static_assert(GroupTotal(FieldGroup::Special) == SpecialGroup.Size);
static_assert(GroupTotal(FieldGroup::Fonts) == FontsGroup.Size);
static_assert(SlotTotal() == FontSpecSize);
static_assert(TheTable.Fields[36].Offset == FontsGroup.Offset);
static_assert(TheTable.Fields[35].Offset == SpecialGroup.Offset);

// The table row of a field: by address for the table's own entries, else by
// image offset (a copy of an entry is as good as the entry).
std::size_t IndexOf(const FieldInfo& field) {
    const auto* begin = TheTable.Fields.data();
    const auto* end = begin + FieldCount;
    if (std::less_equal<>{}(begin, &field) && std::less<>{}(&field, end))
        return static_cast<std::size_t>(&field - begin);
    const auto* at = std::lower_bound(begin, end, field.Offset,
                                      [](const FieldInfo& f, std::size_t offset) { return f.Offset < offset; });
    return at != end && at->Offset == field.Offset ? static_cast<std::size_t>(at - begin) : 0;
}

void PutLE(std::uint8_t* out, std::uint64_t v, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i)
        out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint64_t GetLE(const std::uint8_t* in, std::size_t width) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < width; ++i)
        v |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    return v;
}

void SetFont(FontSpec& f, const char* face, std::int16_t size, std::uint16_t style) {
    SetText(f.FaceName, face);
    f.Color = 0;
    f.PointSize = size;
    f.Style = style;
    f.CharSet = 0;
}

} // namespace

std::span<const FieldInfo> RecordFields() {
    return TheTable.Fields;
}

void* FieldStorage(FlyerRecord& record, const FieldInfo& field) {
    return reinterpret_cast<unsigned char*>(&record) + TheTable.MemberOffset[IndexOf(field)];
}

const void* FieldStorage(const FlyerRecord& record, const FieldInfo& field) {
    return reinterpret_cast<const unsigned char*>(&record) + TheTable.MemberOffset[IndexOf(field)];
}

RecordImage ToImage(const FlyerRecord& record) {
    RecordImage image{};
    const auto* base = reinterpret_cast<const unsigned char*>(&record);
    for (std::size_t i = 0; i < FieldCount; ++i) {
        const FieldInfo& f = TheTable.Fields[i];
        const unsigned char* src = base + TheTable.MemberOffset[i];
        std::uint8_t* out = image.data() + f.Offset;
        switch (f.Kind) {
        case FieldKind::Text:
        case FieldKind::FaceName:
            std::memcpy(out, src, f.Width);
            break;
        case FieldKind::Flag:
        case FieldKind::Word: {
            std::uint16_t v;
            std::memcpy(&v, src, 2);
            PutLE(out, v, 2);
            break;
        }
        case FieldKind::Int16: {
            std::int16_t v;
            std::memcpy(&v, src, 2);
            PutLE(out, static_cast<std::uint16_t>(v), 2);
            break;
        }
        case FieldKind::Color: {
            std::uint32_t v;
            std::memcpy(&v, src, 4);
            PutLE(out, v, 4);
            break;
        }
        case FieldKind::Byte:
            out[0] = *src;
            break;
        }
    }
    return image;
}

FlyerRecord FromImage(std::span<const std::uint8_t, RecordSize> image) {
    FlyerRecord record{};
    auto* base = reinterpret_cast<unsigned char*>(&record);
    for (std::size_t i = 0; i < FieldCount; ++i) {
        const FieldInfo& f = TheTable.Fields[i];
        unsigned char* dst = base + TheTable.MemberOffset[i];
        const std::uint8_t* in = image.data() + f.Offset;
        switch (f.Kind) {
        case FieldKind::Text:
        case FieldKind::FaceName:
            std::memcpy(dst, in, f.Width);
            break;
        case FieldKind::Flag:
        case FieldKind::Word: {
            auto v = static_cast<std::uint16_t>(GetLE(in, 2));
            std::memcpy(dst, &v, 2);
            break;
        }
        case FieldKind::Int16: {
            auto v = static_cast<std::int16_t>(static_cast<std::uint16_t>(GetLE(in, 2)));
            std::memcpy(dst, &v, 2);
            break;
        }
        case FieldKind::Color: {
            auto v = static_cast<std::uint32_t>(GetLE(in, 4));
            std::memcpy(dst, &v, 4);
            break;
        }
        case FieldKind::Byte:
            *dst = in[0];
            break;
        }
    }
    return record;
}

std::array<std::uint8_t, RecordSize> GroupBytes(const FlyerRecord& record, GroupInfo group) {
    RecordImage image = ToImage(record);
    std::array<std::uint8_t, RecordSize> out{};
    std::memcpy(out.data(), image.data() + group.Offset, group.Size);
    return out;
}

bool GroupEqual(const FlyerRecord& a, const FlyerRecord& b, GroupInfo group) {
    RecordImage ia = ToImage(a), ib = ToImage(b);
    return std::memcmp(ia.data() + group.Offset, ib.data() + group.Offset, group.Size) == 0;
}

bool FontEqual(const FontSpec& a, const FontSpec& b) {
    return std::memcmp(a.FaceName, b.FaceName, sizeof a.FaceName) == 0 && a.Color == b.Color &&
           a.PointSize == b.PointSize && a.Style == b.Style && a.CharSet == b.CharSet;
}

FlyerRecord BuiltinDefaults() {
    FlyerRecord r{};
    SetText(r.Realtor, "Offered by:  R. E. Alty\r\nThe Real Estate Realty Company");
    SetText(r.Location, "123 Main Street, Ourtown");
    SetText(r.Price, "100000");
    SetText(r.TaxRate, "1.25");
    SetText(r.InsuranceRate, "0.3");
    SetText(r.FixedInterest, "7.0");
    SetText(r.FixedClosingCost, "4.0");
    SetText(r.ARMInterest, "4.5");
    SetText(r.ARMClosingCost, "4.0");
    SetText(r.ARMQualifyingRate, "6.0");
    SetText(r.FHAInterest, "7.0");
    SetText(r.FHAClosingCost, "1.5");
    SetText(r.DownPayment1, "5.0");
    SetText(r.DownPayment2, "10.0");
    SetText(r.DownPayment3, "20.0");
    SetText(r.MortgageInsurance1, "0.64");
    SetText(r.MortgageInsurance2, "0.5");
    SetText(r.MortgageInsurance3, "0");
    SetText(r.MortgageInsuranceFHA, "0.5");
    SetText(r.FrontEndRatio1, "29");
    SetText(r.FrontEndRatio2, "27");
    SetText(r.FrontEndRatio3, "25");
    SetText(r.FrontEndRatioFHA, "29");
    SetText(r.FHAMortgageInsPremium, "3.0");
    r.IncludeFixed = r.IncludeARM = r.IncludeFHA = 1;
    r.Conventional1 = r.Conventional2 = r.Conventional3 = 1;
    r.IncludeTitle = r.IncludeRealtor = r.IncludeDisclaimer = r.IncludeSpecial = r.IncludeFootnote = 1;
    SetText(r.SpecialAd, "Be sure to ask about our special loan program\r\nfor first time home buyers!");
    SetFont(r.Fonts[SlotTitle], "Arial", 24, StyleItalic);
    SetFont(r.Fonts[SlotProperty], "Arial", 20, 0);
    SetFont(r.Fonts[SlotRealtor], "Times New Roman", 20, 0);
    SetFont(r.Fonts[SlotTableRowHeading], "Times New Roman", 12, StyleItalic);
    SetFont(r.Fonts[SlotTableColHeading], "Arial", 12, StyleItalic);
    SetFont(r.Fonts[SlotTableValue], "Arial", 14, 0);
    SetFont(r.Fonts[SlotDisclaimer], "Times New Roman", 10, StyleItalic);
    SetFont(r.Fonts[SlotBanker], "Times New Roman", 14, 0);
    SetFont(r.Fonts[SlotSpecial], "Arial", 14, StyleBold | StyleItalic);
    SetFont(r.Fonts[SlotFootnote], "Times New Roman", 10, 0);
    return r;
}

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
        const std::string_view whole(kept.data(), point == std::string::npos ? kept.size() : point);
        return whole.find_first_not_of('0') != std::string_view::npos ? HUGE_VAL : 0.0;
    }
    return result.ec == std::errc{} ? value : 0.0;
}

double GetConventionalRate(const FlyerRecord& record, int kind, int level) {
    static constexpr std::array<std::array<std::size_t, 3>, 3> Fields{{
        {offsetof(FlyerRecord, DownPayment1), offsetof(FlyerRecord, DownPayment2), offsetof(FlyerRecord, DownPayment3)},
        {offsetof(FlyerRecord, MortgageInsurance1), offsetof(FlyerRecord, MortgageInsurance2),
         offsetof(FlyerRecord, MortgageInsurance3)},
        {offsetof(FlyerRecord, FrontEndRatio1), offsetof(FlyerRecord, FrontEndRatio2),
         offsetof(FlyerRecord, FrontEndRatio3)},
    }};
    const std::size_t row = kind == 0 ? 0 : kind == 1 ? 1 : 2;
    const std::size_t col = level == 0 ? 0 : level == 1 ? 1 : 2;
    const char* field = reinterpret_cast<const char*>(&record) + Fields[row][col];
    std::size_t n = 0;
    while (n < 16 && field[n] != '\0')
        ++n;
    return TextToNumber({field, n}) * 0.01;
}

} // namespace porchlit
