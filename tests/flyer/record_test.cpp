/*
 * Pins the 1424-byte image of a FlyerRecord, the field table that describes it, the built-in
 * defaults and the conversion of typed text to numbers. ToImage and FromImage are checked against
 * each other and then against literal byte positions, because a round trip alone cannot show a
 * wrong offset. BuiltinDefaults is also the starting record for the rate cases, so changing a
 * default there means changing their expected values too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "flyer/flyer_record.h"
#include "flyer/record_image.h"

using namespace porchlit;

TEST(Record, BuiltinDefaultsRoundTripThroughImage) {
    FlyerRecord r = BuiltinDefaults();
    RecordImage image = ToImage(r);
    FlyerRecord back = FromImage(image);
    // Comparing images covers every stored byte without needing a comparison of records. An offset
    // wrong in both directions would still pass here.
    EXPECT_EQ(ToImage(back), image);
}

TEST(Record, FieldTableMatchesTheDocumentLayout) {
    struct Expect {
        std::string_view Name;
        std::size_t Offset, Width;
    };
    // Each offset is the one before plus its width, with no gaps: 22 texts of 16 bytes run from
    // 384 to 736, 11 flags of 2 bytes to 758, and SpecialAd ends at 1014, where the font slots
    // begin.
    const Expect top[] = {
        {"Realtor", 0, 256},
        {"Location", 256, 128},
        {"Price", 384, 16},
        {"TaxRate", 400, 16},
        {"InsuranceRate", 416, 16},
        {"FixedInterest", 432, 16},
        {"FixedClosingCost", 448, 16},
        {"ARMInterest", 464, 16},
        {"ARMClosingCost", 480, 16},
        {"ARMQualifyingRate", 496, 16},
        {"FHAInterest", 512, 16},
        {"FHAClosingCost", 528, 16},
        {"DownPayment1", 544, 16},
        {"DownPayment2", 560, 16},
        {"DownPayment3", 576, 16},
        {"MortgageInsurance1", 592, 16},
        {"MortgageInsurance2", 608, 16},
        {"MortgageInsurance3", 624, 16},
        {"MortgageInsuranceFHA", 640, 16},
        {"FrontEndRatio1", 656, 16},
        {"FrontEndRatio2", 672, 16},
        {"FrontEndRatio3", 688, 16},
        {"FrontEndRatioFHA", 704, 16},
        {"FHAMortgageInsPremium", 720, 16},
        {"IncludeFixed", 736, 2},
        {"IncludeARM", 738, 2},
        {"IncludeFHA", 740, 2},
        {"Conventional1", 742, 2},
        {"Conventional2", 744, 2},
        {"Conventional3", 746, 2},
        {"IncludeTitle", 748, 2},
        {"IncludeRealtor", 750, 2},
        {"IncludeDisclaimer", 752, 2},
        {"IncludeSpecial", 754, 2},
        {"IncludeFootnote", 756, 2},
        {"SpecialAd", 758, 256},
    };
    // Offsets within one slot. The widths add up to 32 + 4 + 2 + 2 + 1 = 41, the distance from one
    // slot to the next, with no alignment bytes.
    const Expect font[] = {
        {"FaceName", 0, 32}, {"Color", 32, 4}, {"PointSize", 36, 2}, {"Style", 38, 2}, {"CharSet", 40, 1}};

    const auto fields = RecordFields();
    // This must stop the test on a mismatch, since the loops below index the table up to entry 36
    // + 50 - 1 = 85.
    ASSERT_EQ(fields.size(), std::size(top) + 10 * std::size(font));
    for (std::size_t i = 0; i < std::size(top); ++i) {
        SCOPED_TRACE(top[i].Name);
        EXPECT_EQ(fields[i].Name, top[i].Name);
        EXPECT_EQ(fields[i].Offset, top[i].Offset);
        EXPECT_EQ(fields[i].Width, top[i].Width);
        // -1 marks a field that belongs to no font slot.
        EXPECT_EQ(fields[i].Slot, -1);
    }
    for (int slot = 0; slot < 10; ++slot)
        for (std::size_t k = 0; k < std::size(font); ++k) {
            // The table lists all five fields of a slot before the next slot, so Color of slot 9
            // is entry 36 + 9 * 5 + 1 = 82.
            const FieldInfo& f = fields[std::size(top) + slot * std::size(font) + k];
            SCOPED_TRACE(std::string(font[k].Name) + " slot " + std::to_string(slot));
            EXPECT_EQ(f.Name, font[k].Name);
            EXPECT_EQ(f.Offset, 1014 + 41 * slot + font[k].Offset);
            EXPECT_EQ(f.Width, font[k].Width);
            EXPECT_EQ(f.Slot, slot);
        }
    EXPECT_EQ(fields.back().Offset + fields.back().Width, 1424u); // slot 9 ends at byte 1423
}

TEST(Record, ImageIsLittleEndianAtTheFieldOffsets) {
    FlyerRecord r{};
    // The two bytes differ, so a swapped order shows: the low byte 0x02 has to come first, at 740.
    r.IncludeFHA = 0x0102;
    r.IncludeFootnote = 0xBEEF;
    r.Fonts[9].Color = 0x11223344;
    r.Fonts[9].PointSize = -2;
    r.Fonts[9].Style = 0x8001;
    r.Fonts[9].CharSet = 2;
    std::memcpy(r.Fonts[0].FaceName, "Arial", 6);
    const RecordImage image = ToImage(r);
    EXPECT_EQ(image[740], 0x02);
    EXPECT_EQ(image[741], 0x01);
    EXPECT_EQ(image[756], 0xEF);
    EXPECT_EQ(image[757], 0xBE);
    // Color, PointSize, Style and CharSet in stored order; -2 as a 16-bit two's complement number
    // is 0xFFFE, stored as FE FF.
    const std::uint8_t slot9[] = {0x44, 0x33, 0x22, 0x11, 0xFE, 0xFF, 0x01, 0x80, 0x02};
    // Slot 9 starts at 1014 + 9 * 41 = 1383, and 32 skips its face name, so these nine bytes are
    // the last of the image.
    EXPECT_EQ(0, std::memcmp(image.data() + 1383 + 32, slot9, sizeof slot9));
    // Six bytes, so the NUL after the name is compared too.
    EXPECT_EQ(0, std::memcmp(image.data() + 1014, "Arial", 6));
}

TEST(Record, AnyImageSurvivesRecordAndBack) {
    // The fixed seed gives the same images on each run, so a failing round can be repeated.
    std::mt19937 rng(1424);
    for (int round = 0; round < 50; ++round) {
        RecordImage image;
        for (auto& b : image)
            b = static_cast<std::uint8_t>(rng());
        // Random bytes include texts with no NUL, bytes after a NUL and flags other than 0 and 1.
        // Neither conversion may tidy these up, or the image would come back changed.
        ASSERT_EQ(ToImage(FromImage(image)), image);
    }
}

TEST(Record, FieldStorageAcceptsACopyOfATableEntry) {
    FlyerRecord r = BuiltinDefaults();
    // A copy has an address outside the table, so FieldStorage has to work from the entry's
    // contents and not from its position.
    const FieldInfo copy = RecordFields()[2]; // Price
    EXPECT_EQ(FieldStorage(r, copy), static_cast<void*>(r.Price));
    const FieldInfo color = RecordFields()[36 + 5 * 9 + 1];
    EXPECT_EQ(FieldStorage(r, color), static_cast<void*>(&r.Fonts[9].Color));
}

TEST(Record, BuiltinDefaults) {
    const FlyerRecord r = BuiltinDefaults();
    // Rates are kept as text, so the spelling counts: "7.0" and "7" are the same number but not
    // the same default.
    const std::pair<std::string_view, std::string_view> texts[] = {
        {Text(r.Realtor), "Offered by:  R. E. Alty\r\nThe Real Estate Realty Company"},
        {Text(r.Location), "123 Main Street, Ourtown"},
        {Text(r.Price), "100000"},
        {Text(r.TaxRate), "1.25"},
        {Text(r.InsuranceRate), "0.3"},
        {Text(r.FixedInterest), "7.0"},
        {Text(r.FixedClosingCost), "4.0"},
        {Text(r.ARMInterest), "4.5"},
        {Text(r.ARMClosingCost), "4.0"},
        {Text(r.ARMQualifyingRate), "6.0"},
        {Text(r.FHAInterest), "7.0"},
        {Text(r.FHAClosingCost), "1.5"},
        {Text(r.DownPayment1), "5.0"},
        {Text(r.DownPayment2), "10.0"},
        {Text(r.DownPayment3), "20.0"},
        {Text(r.MortgageInsurance1), "0.64"},
        {Text(r.MortgageInsurance2), "0.5"},
        {Text(r.MortgageInsurance3), "0"},
        {Text(r.MortgageInsuranceFHA), "0.5"},
        {Text(r.FrontEndRatio1), "29"},
        {Text(r.FrontEndRatio2), "27"},
        {Text(r.FrontEndRatio3), "25"},
        {Text(r.FrontEndRatioFHA), "29"},
        {Text(r.FHAMortgageInsPremium), "3.0"},
        {Text(r.SpecialAd), "Be sure to ask about our special loan program\r\nfor first time home buyers!"},
    };
    for (const auto& [got, want] : texts)
        EXPECT_EQ(got, want);

    const std::uint16_t flags[] = {r.IncludeFixed,      r.IncludeARM,     r.IncludeFHA,     r.Conventional1,
                                   r.Conventional2,     r.Conventional3,  r.IncludeTitle,   r.IncludeRealtor,
                                   r.IncludeDisclaimer, r.IncludeSpecial, r.IncludeFootnote};
    for (std::uint16_t f : flags)
        EXPECT_EQ(f, 1);

    struct Font {
        std::string_view Face;
        int Size, Style;
    };
    // The index is the font slot. Color and CharSet are 0 in every slot and are checked in the
    // loop instead of being listed.
    const Font fonts[10] = {{"Arial", 24, 2},           {"Arial", 20, 0},           {"Times New Roman", 20, 0},
                            {"Times New Roman", 12, 2}, {"Arial", 12, 2},           {"Arial", 14, 0},
                            {"Times New Roman", 10, 2}, {"Times New Roman", 14, 0}, {"Arial", 14, 3},
                            {"Times New Roman", 10, 0}};
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Text(r.Fonts[i].FaceName), fonts[i].Face);
        EXPECT_EQ(r.Fonts[i].PointSize, fonts[i].Size);
        EXPECT_EQ(r.Fonts[i].Style, fonts[i].Style);
        EXPECT_EQ(r.Fonts[i].Color, 0u);
        EXPECT_EQ(r.Fonts[i].CharSet, 0);
    }

    // A const object with no initializer compiles only while DocumentState supplies its own
    // starting values, which are what is checked here.
    const DocumentState state;
    EXPECT_EQ(state.Dirty, 0);
    EXPECT_EQ(state.Untitled, 1);
    EXPECT_EQ(state.ViewMode, 160);
}

TEST(Record, TextToNumber) {
    // Characters other than digits and points are dropped first, and the rest is read up to a
    // second point. So "1e5" becomes "15", "-5" loses its sign, "1.2.3" gives 1.2, and "..5" gives
    // 0 because no number can start with two points.
    const std::pair<std::string_view, double> cases[] = {
        {"$100,000", 100000},
        {"1,250,000.00", 1250000},
        {"7.0%", 7},
        {"1.2.3", 1.2},
        {"-5", 5},
        {"1e5", 15},
        {".5", 0.5},
        {"", 0},
        {".", 0},
        {"1.", 1},
        {"\xA3"
         "12",
         12},
        {"abc", 0},
        {"..5", 0},
        {"$100,000.00", 100000},
        {"1\xA0"
         "2\xB7"
         "5",
         125}, // bytes of 128 and more are dropped like any other character
        {"  0.64 ", 0.64},
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(TextToNumber(text), want) << text;
    EXPECT_EQ(TextToNumber(std::string(400, '9')), HUGE_VAL); // as strtod overflows
    // This is 1e-401, far below the smallest double of about 4.9e-324, so it underflows to zero.
    EXPECT_EQ(TextToNumber("0." + std::string(400, '0') + "1"), 0.0);
}

// Kind 0 down payment, 1 mortgage insurance, any other the front-end
// ratio; level 0, 1, any other level 3. The defaults differ field by
// field, so each case shows which field was read; a case may type its own
// text into one field first.
TEST(Record, GetConventionalRatePicksTheFieldAndScales) {
    using Field = decltype(&FlyerRecord::DownPayment1);
    struct Case {
        int Kind, Level;
        Field Typed = nullptr; // the field given Text first, if any
        const char* Text = "";
        double Want = 0;
    };
    // Expected values are written as products because EXPECT_EQ compares doubles exactly, and a
    // literal such as 0.29 could differ from 29 * 0.01 in the last bit. Levels 2, -1 and 9 all
    // read the third field. An emptied field gives 0 and does not fall back to its default.
    const Case cases[] = {
        {0, 0, nullptr, "", 5.0 * 0.01},
        {0, 1, nullptr, "", 10.0 * 0.01},
        {0, 2, nullptr, "", 20.0 * 0.01},
        {0, -1, nullptr, "", 20.0 * 0.01},
        {0, 9, nullptr, "", 20.0 * 0.01},
        {1, 0, nullptr, "", 0.64 * 0.01},
        {1, 1, nullptr, "", 0.5 * 0.01},
        {1, 1, &FlyerRecord::MortgageInsurance2, "", 0},
        {1, 2, nullptr, "", 0}, // the default is "0"
        {1, 9, nullptr, "", 0.0},
        {2, 0, nullptr, "", 29 * 0.01},
        {2, 1, nullptr, "", 27 * 0.01},
        {5, 1, nullptr, "", 27 * 0.01},
        {7, 1, nullptr, "", 27 * 0.01},
        {-3, 0, nullptr, "", 29 * 0.01},
        {2, 7, &FlyerRecord::FrontEndRatio3, "", 0.0},
        {2, 7, &FlyerRecord::FrontEndRatio3, "25.5", 25.5 * 0.01},
        {-1, -1, &FlyerRecord::FrontEndRatio3, "25.5", 25.5 * 0.01},
    };
    for (const Case& c : cases) {
        // A fresh record for each case keeps typed text from reaching the next one.
        FlyerRecord r = BuiltinDefaults();
        // The pointer decides, not the text: a case with a field and "" empties that field, while
        // a null pointer leaves all defaults in place.
        if (c.Typed)
            SetText(r.*c.Typed, c.Text);
        EXPECT_EQ(GetConventionalRate(r, c.Kind, c.Level), c.Want)
            << "kind " << c.Kind << " level " << c.Level << " typed \"" << c.Text << '"';
    }
}
