#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace porchlit {

// Font of one flyer section. Byte-packed in the image: 41 bytes.
struct FontSpec {
    char FaceName[32];
    std::uint32_t Color; // 0x00BBGGRR
    std::int16_t PointSize;
    std::uint16_t Style; // 1 bold, 2 italic, 4 underline, 8 strikeout
    std::uint8_t CharSet;
};

enum StyleBits : std::uint16_t { StyleBold = 1, StyleItalic = 2, StyleUnderline = 4, StyleStrikeout = 8 };

enum FontSlot : int {
    SlotTitle = 0,
    SlotProperty,
    SlotRealtor,
    SlotTableRowHeading,
    SlotTableColHeading,
    SlotTableValue,
    SlotDisclaimer,
    SlotBanker,
    SlotSpecial,
    SlotFootnote,
    FontSlotCount
};

// Everything the user edits on one flyer. The in-memory layout is a plain
// struct; the 1424-byte document image is produced by ToImage/FromImage
// (flyer/record_image.h).
struct FlyerRecord {
    // property group
    char Realtor[256];
    char Location[128];
    char Price[16];
    char TaxRate[16];
    char InsuranceRate[16];
    // loan group
    char FixedInterest[16];
    char FixedClosingCost[16];
    char ARMInterest[16];
    char ARMClosingCost[16];
    char ARMQualifyingRate[16];
    char FHAInterest[16];
    char FHAClosingCost[16];
    char DownPayment1[16];
    char DownPayment2[16];
    char DownPayment3[16];
    char MortgageInsurance1[16];
    char MortgageInsurance2[16];
    char MortgageInsurance3[16];
    char MortgageInsuranceFHA[16];
    char FrontEndRatio1[16];
    char FrontEndRatio2[16];
    char FrontEndRatio3[16];
    char FrontEndRatioFHA[16];
    char FHAMortgageInsPremium[16];
    std::uint16_t IncludeFixed;
    std::uint16_t IncludeARM;
    std::uint16_t IncludeFHA;
    std::uint16_t Conventional1;
    std::uint16_t Conventional2;
    std::uint16_t Conventional3;
    // include group
    std::uint16_t IncludeTitle;
    std::uint16_t IncludeRealtor;
    std::uint16_t IncludeDisclaimer;
    std::uint16_t IncludeSpecial;
    std::uint16_t IncludeFootnote;
    // special group
    char SpecialAd[256];
    // fonts group
    FontSpec Fonts[FontSlotCount];
};

// State a document window keeps beside its record; never stored.
struct DocumentState {
    std::uint16_t Dirty = 0;
    std::uint16_t Untitled = 1;
    std::uint16_t ViewMode = 160; // 160 Page Width, 161 Whole Page
};

inline constexpr std::uint16_t ViewPageWidth = 160;
inline constexpr std::uint16_t ViewWholePage = 161;

// ---- the field table -------------------------------------------------------

enum class FieldKind : std::uint8_t {
    Text,     // NUL-terminated Windows-1252 text
    Flag,     // 16-bit unsigned
    FaceName, // 32-byte text inside a FontSpec
    Color,    // 32-bit unsigned
    Int16,    // signed 16-bit (PointSize)
    Word,     // unsigned 16-bit (Style)
    Byte,     // 8-bit (CharSet)
};

enum class FieldGroup : std::uint8_t { Property, Loan, Include, Special, Fonts };

struct FieldInfo {
    std::string_view Name; // the record's field name (fonts: "Fonts[i].FaceName" style is built by users)
    std::size_t Offset;    // byte offset in the image
    std::size_t Width;     // bytes in the image
    FieldKind Kind;
    FieldGroup Group;
    int Slot;                  // font slot for font fields, -1 otherwise
    std::string_view Default;  // texts: the built-in default (font fields: see FontSlots)
    std::uint16_t DefaultFlag; // flags: the built-in default
    int RepairTo;              // flags a read document must hold as 0 or 1: what any other value becomes; else -1
};

// The 36 top-level fields followed by the 50 font sub-fields (slot by slot),
// in image order. This table is the one list of the record's fields: the
// defaults, the repairs on reading, the settings keys and the names the
// renderer prints all come from it.
std::span<const FieldInfo> RecordFields();

// Each font slot's key in the settings file's [Fonts] and its built-in
// default (colour and character set 0).
struct FontSlotInfo {
    std::string_view Key;
    std::string_view Face;
    std::int16_t PointSize;
    std::uint16_t Style;
};
std::span<const FontSlotInfo> FontSlots();

// The settings file's keys other than the fonts, in the order they are
// written: each names its field's row in RecordFields().
struct SettingsKey {
    std::string_view Section, Key;
    std::size_t Field;
    bool LineBreaks; // a line break is stored as backslash-n
    bool Stored;     // written by Save Ini File ([Special] is only read)
};
std::span<const SettingsKey> SettingsKeys();

// A field's text up to its NUL (never past its width), and setting it as
// SetText does.
std::string_view FieldText(const FlyerRecord& record, const FieldInfo& field);
void SetFieldText(FlyerRecord& record, const FieldInfo& field, std::string_view text);
std::uint16_t& FieldFlag(FlyerRecord& record, const FieldInfo& field);
std::uint16_t FieldFlag(const FlyerRecord& record, const FieldInfo& field);

// Pointer to a field's storage in the in-memory record.
void* FieldStorage(FlyerRecord& record, const FieldInfo& field);
const void* FieldStorage(const FlyerRecord& record, const FieldInfo& field);

// ---- text fields -----------------------------------------------------------

// The text of a field of that width, up to its NUL (or the whole field if
// it has none).
inline std::string_view FieldText(const char* field, std::size_t width) {
    std::size_t n = 0;
    while (n < width && field[n] != '\0')
        ++n;
    return {field, n};
}
template <std::size_t N> std::string_view Text(const char (&field)[N]) {
    return FieldText(field, N);
}

// Stores text cut to N-1 bytes; the rest of the field is zeroed.
template <std::size_t N> void SetText(char (&field)[N], std::string_view text) {
    std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    for (std::size_t i = 0; i < N; ++i)
        field[i] = i < n ? text[i] : '\0';
}

// ---- defaults and numbers ------------------------------------------------

// The record a new flyer has when no settings file says otherwise.
FlyerRecord BuiltinDefaults();

// The one rule that turns a typed number into a number: keep digits and
// points, read the leading decimal number, 0 when there is none.
double TextToNumber(std::string_view text);

// Down payment (kind 0), mortgage insurance (1) or front-end ratio (other)
// of conventional level 1 (level 0), 2 (1) or 3 (other), as a fraction.
double GetConventionalRate(const FlyerRecord& record, int kind, int level);

} // namespace porchlit
