// A settings file of any bytes: read it, store the record into it, read it
// back. Every value stored must come back, and what is not stored must stay.
#include <string>

#include "flyer/profile.h"
#include "flyer/settings.h"
#include "fuzz_support.h"

using namespace porchlit;

namespace {

void CheckSameFonts(const FlyerRecord& a, const FlyerRecord& b) {
    for (int slot = 0; slot < FontSlotCount; ++slot) {
        const FontSpec &x = a.Fonts[slot], &y = b.Fonts[slot];
        FUZZ_CHECK(Text(x.FaceName) == Text(y.FaceName));
        FUZZ_CHECK(x.PointSize == y.PointSize);
        FUZZ_CHECK(x.Style == y.Style);
        FUZZ_CHECK(x.Color == y.Color);
        FUZZ_CHECK(y.CharSet == 0);
    }
}

#define SAME_TEXT(field) FUZZ_CHECK(Text(a.field) == Text(b.field))

// b was read back from what a was written into.
void CheckSurvived(const FlyerRecord& a, const FlyerRecord& b) {
    CheckSameFonts(a, b);
    FUZZ_CHECK(a.IncludeTitle == b.IncludeTitle && a.IncludeRealtor == b.IncludeRealtor &&
               a.IncludeDisclaimer == b.IncludeDisclaimer && a.IncludeSpecial == b.IncludeSpecial &&
               a.IncludeFootnote == b.IncludeFootnote);
    SAME_TEXT(Location);
    SAME_TEXT(Price);
    SAME_TEXT(TaxRate);
    SAME_TEXT(InsuranceRate);
    // The line-break encoding drops a final lone line end; nothing else.
    FUZZ_CHECK(Text(b.Realtor) == DecodeLineBreaks(EncodeLineBreaks(Text(a.Realtor))));
    FUZZ_CHECK(a.IncludeFixed == b.IncludeFixed && a.IncludeARM == b.IncludeARM && a.IncludeFHA == b.IncludeFHA &&
               a.Conventional1 == b.Conventional1 && a.Conventional2 == b.Conventional2 &&
               a.Conventional3 == b.Conventional3);
    SAME_TEXT(FixedInterest);
    SAME_TEXT(FixedClosingCost);
    SAME_TEXT(ARMInterest);
    SAME_TEXT(ARMClosingCost);
    SAME_TEXT(ARMQualifyingRate);
    SAME_TEXT(FHAInterest);
    SAME_TEXT(FHAClosingCost);
    SAME_TEXT(DownPayment1);
    SAME_TEXT(DownPayment2);
    SAME_TEXT(DownPayment3);
    SAME_TEXT(MortgageInsurance1);
    SAME_TEXT(MortgageInsurance2);
    SAME_TEXT(MortgageInsurance3);
    SAME_TEXT(MortgageInsuranceFHA);
    SAME_TEXT(FrontEndRatio1);
    SAME_TEXT(FrontEndRatio2);
    SAME_TEXT(FrontEndRatio3);
    SAME_TEXT(FrontEndRatioFHA);
    SAME_TEXT(FHAMortgageInsPremium);
    SAME_TEXT(SpecialAd); // never written, so never changed
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    IniFile ini(std::string(reinterpret_cast<const char*>(data), size));
    const std::string owner = ini.GetString("Owner", "Name", "?", 64);
    const std::string company = ini.GetString("Owner", "Company", "?", 128);

    FlyerRecord first;
    ReadSettings(first, ini);
    WriteSettings(first, ini);
    const std::string written = ini.Text();

    FlyerRecord second;
    ReadSettings(second, ini);
    CheckSurvived(first, second);
    FUZZ_CHECK(ini.GetString("Owner", "Name", "?", 64) == owner);
    FUZZ_CHECK(ini.GetString("Owner", "Company", "?", 128) == company);

    // Storing the same values again changes no byte.
    WriteSettings(second, ini);
    FUZZ_CHECK(ini.Text() == written);

    // The file as saved parses to the same values.
    FlyerRecord third;
    ReadSettings(third, IniFile(written));
    CheckSurvived(second, third);
    return 0;
}
