#include "flyer/settings.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>

#include "flyer/profile.h"

namespace porchlit {
namespace {

constexpr std::string_view FileName = "PORCHLIT.INI";
constexpr std::size_t ScratchSize = 256; // font and flag values are read through it

struct FontKey {
    std::string_view Key;
    std::string_view Default;
};

constexpr std::array<FontKey, FontSlotCount> FontKeys{{
    {"Title", "Arial,24,2,0"},
    {"Property", "Arial,20,0,0"},
    {"Realtor", "Times New Roman,20,0,0"},
    {"TableRowHeading", "Times New Roman,12,2,0"},
    {"TableColHeading", "Arial,12,2,0"},
    {"TableValue", "Arial,14,0,0"},
    {"Discalimer", "Times New Roman,10,2,0"},
    {"Banker", "Times New Roman,14,0,0"},
    {"Special", "Arial,14,3,0"},
    {"Footnote", "Times New Roman,10,0,0"},
}};

struct FlagKey {
    std::string_view Key;
    std::uint16_t FlyerRecord::*Field;
};

constexpr std::array<FlagKey, 5> IncludeKeys{{
    {"Title", &FlyerRecord::IncludeTitle},
    {"Realtor", &FlyerRecord::IncludeRealtor},
    {"Discalimer", &FlyerRecord::IncludeDisclaimer},
    {"Special", &FlyerRecord::IncludeSpecial},
    {"Footnote", &FlyerRecord::IncludeFootnote},
}};

constexpr std::array<FlagKey, 6> LoanFlagKeys{{
    {"IncludeFixed", &FlyerRecord::IncludeFixed},
    {"IncludeARM", &FlyerRecord::IncludeARM},
    {"IncludeFHA", &FlyerRecord::IncludeFHA},
    {"Conventional1", &FlyerRecord::Conventional1},
    {"Conventional2", &FlyerRecord::Conventional2},
    {"Conventional3", &FlyerRecord::Conventional3},
}};

using NumberField = char (FlyerRecord::*)[16];

struct TextKey {
    std::string_view Key;
    NumberField Field;
    std::string_view Default;
};

constexpr std::string_view LocationDefault = "123 Main Street, Ourtown";
constexpr std::array<TextKey, 3> PropertyNumberKeys{{
    {"Price", &FlyerRecord::Price, "100000"},
    {"TaxRate", &FlyerRecord::TaxRate, "1.25"},
    {"InsuranceRate", &FlyerRecord::InsuranceRate, "0.3"},
}};
constexpr std::string_view RealtorDefault = "Offered by:  R. E. Alty\\nThe Real Estate Realty Company";

// The loan texts in the file's order, which is not the record's.
constexpr std::array<TextKey, 19> LoanTextKeys{{
    {"FixedInterest", &FlyerRecord::FixedInterest, "7.0"},
    {"ARMInterest", &FlyerRecord::ARMInterest, "4.5"},
    {"FHAInterest", &FlyerRecord::FHAInterest, "7.0"},
    {"FixedClosingCost", &FlyerRecord::FixedClosingCost, "4.0"},
    {"ARMClosingCost", &FlyerRecord::ARMClosingCost, "4.0"},
    {"FHAClosingCost", &FlyerRecord::FHAClosingCost, "1.5"},
    {"ARMQualifyingRate", &FlyerRecord::ARMQualifyingRate, "6.0"},
    {"DownPayment1", &FlyerRecord::DownPayment1, "5.0"},
    {"DownPayment2", &FlyerRecord::DownPayment2, "10.0"},
    {"DownPayment3", &FlyerRecord::DownPayment3, "20.0"},
    {"MortgageInsurance1", &FlyerRecord::MortgageInsurance1, "0.64"},
    {"MortgageInsurance2", &FlyerRecord::MortgageInsurance2, "0.5"},
    {"MortgageInsurance3", &FlyerRecord::MortgageInsurance3, "0"},
    {"MortgageInsuranceFHA", &FlyerRecord::MortgageInsuranceFHA, "0.5"},
    {"FrontEndRatio1", &FlyerRecord::FrontEndRatio1, "29"},
    {"FrontEndRatio2", &FlyerRecord::FrontEndRatio2, "27"},
    {"FrontEndRatio3", &FlyerRecord::FrontEndRatio3, "25"},
    {"FrontEndRatioFHA", &FlyerRecord::FrontEndRatioFHA, "29"},
    {"FHAMortgageInsPremium", &FlyerRecord::FHAMortgageInsPremium, "3.0"},
}};

constexpr std::string_view SpecialAdDefault =
    "Be sure to ask about our special loan program\\nfor first time home buyers!";

// Reads a decimal integer the way atol does: leading white space and one
// sign allowed, stops at the first non-digit, 0 without digits. Wraps modulo
// 2^32, so its low 16 or 32 bits are those of the number written.
std::uint32_t ReadInteger(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    std::uint32_t v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        v = v * 10u + static_cast<std::uint32_t>(s[i] - '0');
    return negative ? 0u - v : v;
}

template <std::size_t N>
void ReadText(const IniFile& ini, std::string_view section, std::string_view key, std::string_view def,
              char (&field)[N]) {
    SetText(field, ini.GetString(section, key, def, N));
}

void ReadFont(const IniFile& ini, const FontKey& key, FontSpec& font) {
    const std::string value = ini.GetString("Fonts", key.Key, key.Default, ScratchSize);
    std::array<std::string_view, 4> items{};
    std::size_t count = 0;
    std::string_view rest = value;
    while (!rest.empty() && count < items.size()) {
        const std::size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        if (!item.empty())
            items[count++] = item;
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    }
    SetText(font.FaceName, count > 0 ? items[0] : "Arial");
    font.PointSize = count > 1 ? static_cast<std::int16_t>(ReadInteger(items[1]) & 0xFFFF) : 20;
    font.Style = count > 2 ? static_cast<std::uint16_t>(ReadInteger(items[2]) & 0xFFFF) : 0;
    font.Color = count > 3 ? ReadInteger(items[3]) : 0;
    font.CharSet = 0;
}

std::uint16_t ReadFlag(const IniFile& ini, std::string_view section, std::string_view key) {
    const std::string value = ini.GetString(section, key, "yes", ScratchSize);
    const bool no = value.size() == 2 && (value[0] | 0x20) == 'n' && (value[1] | 0x20) == 'o';
    return no ? 0 : 1;
}

} // namespace

std::filesystem::path SettingsPath() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return std::filesystem::path(FileName);
    return exe.parent_path() / FileName;
}

void ReadSettings(FlyerRecord& record) {
    ReadSettings(record, SettingsPath());
}

void ReadSettings(FlyerRecord& record, const std::filesystem::path& path) {
    ReadSettings(record, IniFile::Load(path));
}

void ReadSettings(FlyerRecord& record, const IniFile& ini) {
    // Every text and flag starts from zero bytes; the fonts are set whole below.
    record = FlyerRecord{};

    for (int slot = 0; slot < FontSlotCount; ++slot)
        ReadFont(ini, FontKeys[slot], record.Fonts[slot]);

    for (const FlagKey& k : IncludeKeys)
        record.*k.Field = ReadFlag(ini, "Include", k.Key);

    ReadText(ini, "Property", "Location", LocationDefault, record.Location);
    for (const TextKey& k : PropertyNumberKeys)
        ReadText(ini, "Property", k.Key, k.Default, record.*k.Field);
    ReadText(ini, "Property", "Realtor", RealtorDefault, record.Realtor);
    DecodeLineBreaks(record.Realtor);

    for (const FlagKey& k : LoanFlagKeys)
        record.*k.Field = ReadFlag(ini, "Loan", k.Key);
    for (const TextKey& k : LoanTextKeys)
        ReadText(ini, "Loan", k.Key, k.Default, record.*k.Field);

    ReadText(ini, "Special", "Ad", SpecialAdDefault, record.SpecialAd);
    DecodeLineBreaks(record.SpecialAd);
}

WriteResult WriteSettings(const FlyerRecord& record) {
    return WriteSettings(record, SettingsPath());
}

WriteResult WriteSettings(const FlyerRecord& record, const std::filesystem::path& path) {
    std::optional<IniFile> ini = IniFile::LoadForUpdate(path);
    if (!ini)
        return WriteResult::Failure(errno);
    WriteSettings(record, *ini);
    return ini->Save(path);
}

void WriteSettings(const FlyerRecord& record, IniFile& ini) {
    for (int slot = 0; slot < FontSlotCount; ++slot) {
        const FontSpec& f = record.Fonts[slot];
        std::string value(Text(f.FaceName));
        value.append(",").append(std::to_string(f.PointSize));
        value.append(",").append(std::to_string(static_cast<std::int16_t>(f.Style)));
        value.append(",").append(std::to_string(static_cast<std::int32_t>(f.Color)));
        ini.SetString("Fonts", FontKeys[slot].Key, value);
    }
    for (const FlagKey& k : IncludeKeys)
        ini.SetString("Include", k.Key, record.*k.Field != 0 ? "yes" : "no");

    ini.SetString("Property", "Location", Text(record.Location));
    for (const TextKey& k : PropertyNumberKeys)
        ini.SetString("Property", k.Key, Text(record.*k.Field));
    ini.SetString("Property", "Realtor", EncodeLineBreaks(Text(record.Realtor)));

    // Only exactly 1 is "yes" for the loan flags, unlike the include flags.
    for (const FlagKey& k : LoanFlagKeys)
        ini.SetString("Loan", k.Key, record.*k.Field == 1 ? "yes" : "no");
    for (const TextKey& k : LoanTextKeys)
        ini.SetString("Loan", k.Key, Text(record.*k.Field));
}

void DecodeLineBreaks(char* text) {
    for (char* p = text; *p != '\0'; ++p) {
        if (*p != '\\')
            continue;
        *p = '\r';
        if (p[1] == '\0')
            break;
        *++p = '\n';
    }
}

std::string DecodeLineBreaks(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] != '\\')
            continue;
        out[i] = '\r';
        if (i + 1 < out.size())
            out[++i] = '\n';
    }
    return out;
}

std::string EncodeLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (i + 1 == text.size())
                break;
            out += "\\n";
            i += 2;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

OwnerInfo ReadOwner(const std::filesystem::path& path) {
    const IniFile ini = IniFile::Load(path);
    return {ini.GetString("Owner", "Name", "", OwnerNameMax + 1),
            ini.GetString("Owner", "Company", "", OwnerCompanyMax + 1)};
}

} // namespace porchlit
