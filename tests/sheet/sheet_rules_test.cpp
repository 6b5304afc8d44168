// The rules for reading the sheets that spreadsheets write: one table of
// small sheets for each.
#include <string>

#include "sheet_cases.h"

namespace porchlit {
namespace {

class RuleTable : public testing::TestWithParam<SheetCase> {};

TEST_P(RuleTable, ReadsAsTheRuleSays) {
    const SheetCase& c = GetParam();
    ExpectListing(c, ReadListing(c.Csv, CaseBase(), {c.Fallback}));
}

// UTF-16 bytes of a text of code points below U+10000, byte-order mark first.
std::string Utf16(std::u16string_view text, bool little) {
    std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t u : text) {
        char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
        out += little ? lo : hi;
        out += little ? hi : lo;
    }
    return out;
}

// A cell long enough to push what follows past the first 64 KiB (65536
// bytes), which decide the encoding and the decimal mark.
const std::string Filler(70000, 'x');

// Header "Location,Notes\n" is 15 bytes and "Elm," 4 more, so 65516 x's put
// the first byte of the é at offset 65535, the last of the first 64 KiB.
const std::string CutAtTheEndOfTheStart = "Location,Notes\nElm," + std::string(65516, 'x') + "\xC3\xA9\nCaf\xC3\xA9,\n";

const std::string NotUtf8 = "not UTF-8; read as Windows-1252";

INSTANTIATE_TEST_SUITE_P(
    Encodings, RuleTable,
    testing::Values(
        SheetCase{"Utf8ByteOrderMark", "\xEF\xBB\xBFLocation\nCaf\xC3\xA9\n", "", {{2, "", {{"Location", "Caf\xE9"}}}}},
        SheetCase{
            "ValidUtf8", "Location\nCaf\xC3\xA9 \xE2\x80\x93 Row\n", "", {{2, "", {{"Location", "Caf\xE9 \x96 Row"}}}}},
        // The record is Windows-1252, so the bytes come through as they are.
        SheetCase{"Windows1252WithANote",
                  "Location\nCaf\xE9 \x96 \x92s\n",
                  "",
                  {{2, "", {{"Location", "Caf\xE9 \x96 \x92s"}}}},
                  {NotUtf8}},
        SheetCase{"ByteWindows1252LeavesUndefined",
                  "Location\nCaf\xE9\nA\x81\n",
                  "",
                  {{2, "", {{"Location", "Caf\xE9"}}}, {3, "Location is not Windows-1252 text"}},
                  {NotUtf8}},
        // A spreadsheet's "Unicode text": UTF-16 with tabs.
        SheetCase{"Utf16LittleEndian",
                  Utf16(u"Location\tPrice\r\nCaf\u00E9 \u2013 Row\t5\r\n", true),
                  "",
                  {{2, "", {{"Location", "Caf\xE9 \x96 Row"}, {"Price", "5"}}}}},
        SheetCase{"Utf16BigEndian",
                  Utf16(u"Location\tPrice\r\nCaf\u00E9\t5\r\n", false),
                  "",
                  {{2, "", {{"Location", "Caf\xE9"}, {"Price", "5"}}}}},
        SheetCase{"Utf16LoneSurrogate",
                  Utf16(u"Location\r\nOak\r\nA\xD800Z\r\n", true),
                  "",
                  {{2, "", {{"Location", "Oak"}}}, {3, "Location is not UTF-16 text"}}},
        SheetCase{"LaterRowNotUtf8IsABadRow",
                  "Location,Notes\nElm," + Filler + "\nCaf\xE9,\n",
                  "",
                  {{2, "", {{"Location", "Elm"}}}, {3, "Location is not UTF-8 text"}},
                  {"ignored column \"Notes\" (not a flyer field)"}},
        SheetCase{"CharacterCutAtTheEndOfTheStartIsUtf8",
                  CutAtTheEndOfTheStart,
                  "",
                  {{2, "", {{"Location", "Elm"}}}, {3, "", {{"Location", "Caf\xE9"}}}},
                  {"ignored column \"Notes\" (not a flyer field)"}}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Separators, RuleTable,
    testing::Values(
        SheetCase{"Comma", "Name,Location\nelm,\"Elm; North\"\n", "", {{2, "", {{"Location", "Elm; North"}}, "elm"}}},
        SheetCase{"Semicolon",
                  "Name;Location;Price\nelm;Elm, North;5\n",
                  "",
                  {{2, "", {{"Location", "Elm, North"}, {"Price", "5"}}, "elm"}}},
        SheetCase{"Tab",
                  "Name\tLocation\nelm\tElm, North; South\n",
                  "",
                  {{2, "", {{"Location", "Elm, North; South"}}, "elm"}}},
        // One field name whatever the separator: the comma.
        SheetCase{"TieGoesToTheComma", "Location\nA;B\tC\n", "", {{2, "", {{"Location", "A;B\tC"}}}}},
        // Semicolons give Location and Price; commas give no field at all.
        SheetCase{"MostFieldNamesWin",
                  "Location;Price;TaxRate,Notes\nElm;5;x\n",
                  "",
                  {{2, "", {{"Location", "Elm"}, {"Price", "5"}}}},
                  {"ignored column \"TaxRate,Notes\" (not a flyer field)"}}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Names, RuleTable,
    testing::Values(
        SheetCase{"CaseBlanksUnderscoresHyphensStops",
                  "location, fixed interest ,Down_Payment_1,include-fha,Tax.Rate\nElm,6,10,0,1.5\n",
                  "",
                  {{2,
                    "",
                    {{"Location", "Elm"},
                     {"FixedInterest", "6"},
                     {"DownPayment1", "10"},
                     {"IncludeFHA", "0"},
                     {"TaxRate", "1.5"}}}}},
        SheetCase{"AliasesInAnyForm",
                  "sales_price,PROPERTY ADDRESS,property-tax-rate,Insurance Rate,agent,special ad\n1,Elm,2,3,Ann,Ad\n",
                  "",
                  {{2,
                    "",
                    {{"Price", "1"},
                     {"Location", "Elm"},
                     {"TaxRate", "2"},
                     {"InsuranceRate", "3"},
                     {"Realtor", "Ann"},
                     {"SpecialAd", "Ad"}}}}},
        // A label several fields share is no alias.
        SheetCase{"SharedLabelsAreNoAliases",
                  "Location,Interest Rate,Closing Cost\nElm,6,3\n",
                  "",
                  {{2, "", {{"Location", "Elm"}}}},
                  {"ignored columns \"Interest Rate\", \"Closing Cost\" (not flyer fields)"}},
        SheetCase{"AliasAndFieldGivenTwice", "Price,Sales Price\n1,2\n", "column \"Sales Price\" is given twice"}),
    CaseName);

// The names people give fields, one sheet each.
TEST(SheetAliases, EachAnswersForItsField) {
    const std::pair<const char*, const char*> aliases[] = {
        {"Sales Price", "Price"},
        {"List Price", "Price"},
        {"Price($)", "Price"},
        {"Address", "Location"},
        {"Property Address", "Location"},
        {"Tax Rate", "TaxRate"},
        {"Property Tax Rate", "TaxRate"},
        {"Insurance Rate", "InsuranceRate"},
        {"Realtor", "Realtor"},
        {"Agent", "Realtor"},
        {"Special Ad", "SpecialAd"},
    };
    for (const auto& [alias, field] : aliases) {
        SCOPED_TRACE(alias);
        Listing listing = ReadListing(std::string(alias) + ",Location\n7,x\n", CaseBase());
        if (std::string_view(field) == "Location")
            listing = ReadListing(std::string(alias) + "\n7\n", CaseBase());
        ASSERT_FALSE(listing.HeaderError) << *listing.HeaderError;
        ASSERT_EQ(listing.Rows.size(), 1u);
        ASSERT_TRUE(listing.Rows[0].Flyer) << listing.Rows[0].Reason;
        EXPECT_EQ(FieldValue(listing.Rows[0].Flyer->Record, field), "7");
        EXPECT_TRUE(listing.Header.Notes.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    IgnoredColumns, RuleTable,
    testing::Values(
        SheetCase{"NamedInOneWarning",
                  "Name,Location,MLS#,Photo\nelm,Elm,123,p.jpg\n",
                  "",
                  {{2, "", {{"Location", "Elm"}}, "elm"}},
                  {"ignored columns \"MLS#\", \"Photo\" (not flyer fields)"}},
        // An agent's ordinary extra columns are no typos of fields.
        SheetCase{"OrdinaryExtrasStayIgnored",
                  "Location,Date,Rate,Home,Lane,Realty,MLS#,Photo\nElm,1/2,6,h,l,r,m,p\n",
                  "",
                  {{2, "", {{"Location", "Elm"}}}},
                  {"ignored columns \"Date\", \"Rate\", \"Home\", \"Lane\", \"Realty\", \"MLS#\", \"Photo\" (not flyer "
                   "fields)"}},
        SheetCase{"FontsAreNoColumns",
                  "Location,FaceName\nElm,Arial\n",
                  "",
                  {{2, "", {{"Location", "Elm"}}}},
                  {"ignored column \"FaceName\" (not a flyer field)"}},
        SheetCase{"ShortNamesAreNoNearMisses",
                  "Location,Pric,Nmae\nElm,1,x\n",
                  "",
                  {{2, "", {{"Location", "Elm"}, {"Price", "100000"}}}},
                  {"ignored columns \"Pric\", \"Nmae\" (not flyer fields)"}},
        SheetCase{
            "EmptyColumnsWithoutANameAreIgnored", "Location,Price,,\nElm,5,,\n,,, \n", "", {{2, "", {{"Price", "5"}}}}},
        SheetCase{"ColumnWithoutANameHoldingAValue", "Price,\n1,2\n", "column 2 has no name"},
        // Past the start the sheet is not read twice: that row alone is bad.
        SheetCase{"ValueWithoutANameLater",
                  "Location,Notes,\nElm," + Filler + ",\nOak,,2\n",
                  "",
                  {{2, "", {{"Location", "Elm"}}}, {3, "column 3 has no name but holds \"2\""}},
                  {"ignored column \"Notes\" (not a flyer field)"}},
        SheetCase{"NoFieldAtAll", "MLS#,Photo\n1,p\n", "no column is a flyer field or Name"}),
    CaseName);

// A likely typo would drop a value without a word: five letters or more
// within one edit of a name, eight or more within two.
INSTANTIATE_TEST_SUITE_P(NearMisses, RuleTable,
                         testing::Values(SheetCase{"OneEdit", "Locaton,Price\nElm,1\n",
                                                   "unknown column \"Locaton\"; did you mean \"Location\"?"},
                                         SheetCase{"OneEditOfAnAlias", "Sales Prise\n1\n",
                                                   "unknown column \"Sales Prise\"; did you mean \"Sales Price\"?"},
                                         SheetCase{"SwapIsOneEdit", "Agnet\nAnn\n",
                                                   "unknown column \"Agnet\"; did you mean \"Agent\"?"},
                                         SheetCase{"TwoEditsOfALongName", "FixdIntrest\n6\n",
                                                   "unknown column \"FixdIntrest\"; did you mean \"FixedInterest\"?"},
                                         SheetCase{"SixLettersOneEdit", "Realtr\nAnn\n",
                                                   "unknown column \"Realtr\"; did you mean \"Realtor\"?"},
                                         // Seven letters two edits away: Realty is a company, not Realtor.
                                         SheetCase{"TwoEditsOfAShortName",
                                                   "Location,Realty\nElm,r\n",
                                                   "",
                                                   {{2, "", {{"Location", "Elm"}}}},
                                                   {"ignored column \"Realty\" (not a flyer field)"}}),
                         CaseName);

INSTANTIATE_TEST_SUITE_P(
    BlankRows, RuleTable,
    testing::Values(SheetCase{"SkippedNumbersKept",
                              "Location,Price\nElm,1\n,\n  ,\t\nOak,2\n",
                              "",
                              {{2, "", {{"Location", "Elm"}}}, {5, "", {{"Location", "Oak"}}}}},
                    SheetCase{"NoNameNeeded", "Name,Location,Price\n,,\nelm,Elm,1\n", "", {{3, "", {}, "elm"}}},
                    SheetCase{"AnyNumberOfCells", "Location,Price\n,,,,,,,,\n", "", {}},
                    // A header and nothing else: no listing, and the caller says so.
                    SheetCase{"HeaderOnly", "Location,Price\r\n", "", {}}),
    CaseName);

// Full-stop sheets unless a case says otherwise; what is stored is the
// cell with $, % and grouping taken away.
INSTANTIATE_TEST_SUITE_P(
    Numbers, RuleTable,
    testing::Values(SheetCase{"MoneyRatesAndPercents",
                              "Location,Price,FixedInterest,DownPayment1\n"
                              "a,\"$171,000.00\",6.50%,20 %\n"
                              "b, 250000 , 6.5 ,$5\n"
                              "c,\"$ 1,234\",.5,0\n"
                              "d,1234567.5,99.99%,\n",
                              "",
                              {{2, "", {{"Price", "171000.00"}, {"FixedInterest", "6.50"}, {"DownPayment1", "20"}}},
                               {3, "", {{"Price", "250000"}, {"FixedInterest", "6.5"}, {"DownPayment1", "5"}}},
                               {4, "", {{"Price", "1234"}, {"FixedInterest", ".5"}, {"DownPayment1", "0"}}},
                               {5, "", {{"Price", "1234567.5"}, {"FixedInterest", "99.99"}}}}},
                    SheetCase{
                        "NotNumbers",
                        "Location,Price\na,1e308\nb,0x10\nc,NaN\nd,abc\ne,5%\nf,\"1,23,456\"\ng,\"6,5\"\nh,1.\ni,$\n",
                        "",
                        {{2, "Price is not a number: \"1e308\""},
                         {3, "Price is not a number: \"0x10\""},
                         {4, "Price is not a number: \"NaN\""},
                         {5, "Price is not a number: \"abc\""},
                         {6, "Price is not a number: \"5%\""},
                         {7, "Price is not a number: \"1,23,456\""},
                         {8, "Price is not a number: \"6,5\""},
                         {9, "Price is not a number: \"1.\""},
                         {10, "Price is not a number: \"$\""}}},
                    SheetCase{"ValuesAFieldCannotMean",
                              "Location,Price,FixedInterest,DownPayment1\n"
                              "a,-100000,,\nb,$-5,,\nc,,100,\nd,,,100%\ne,,,999999999999999\nf,,-1,\n",
                              "",
                              {{2, "Price cannot be negative: \"-100000\""},
                               {3, "Price cannot be negative: \"$-5\""},
                               {4, "FixedInterest cannot be 100 % or more: \"100\""},
                               {5, "DownPayment1 cannot be 100 % or more: \"100%\""},
                               {6, "DownPayment1 cannot be 100 % or more: \"999999999999999\""},
                               {7, "FixedInterest cannot be negative: \"-1\""}}}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    DecimalMarks, RuleTable,
    testing::Values(
        SheetCase{"CommaShownByAMarkNotBeforeThreeDigits",
                  "Location;FixedInterest;Price\nA;6,5;250.000\n",
                  "",
                  {{2, "", {{"FixedInterest", "6.5"}, {"Price", "250000"}}}}},
        SheetCase{"BothMarksTheLastIsDecimal", "Price\n\"250.000,00\"\n", "", {{2, "", {{"Price", "250000.00"}}}}},
        SheetCase{"AMarkTwiceGroups", "Price\n1.234.567\n", "", {{2, "", {{"Price", "1234567"}}}}},
        SheetCase{"BlanksGroup",
                  "Price;TaxRate\n250 000,50;1\n\"1\xC2\xA0"
                  "000\";2\n",
                  "",
                  {{2, "", {{"Price", "250000.50"}}}, {3, "", {{"Price", "1000"}}}}},
        SheetCase{"NothingShownFullStopFallback", "Price\n250.000\n", "", {{2, "", {{"Price", "250.000"}}}}},
        SheetCase{"NothingShownLocaleFallback", "Price\n250.000\n", "", {{2, "", {{"Price", "250000"}}}}, {}, ','},
        // The cells of the start decide; a later cell against them is refused.
        SheetCase{"DecidedByTheStartOnly",
                  "Location,FixedInterest,Notes\nElm,6.25,\nAsh,," + Filler + "\nOak,\"6,5\",\n",
                  "",
                  {{2, "", {{"FixedInterest", "6.25"}}}, {3, ""}, {4, "FixedInterest is not a number: \"6,5\""}},
                  {"ignored column \"Notes\" (not a flyer field)"},
                  ','},
        // The first cell shows the full stop, the two after it the comma.
        SheetCase{"MostCellsDecide",
                  "Price;FixedInterest;TaxRate\n1.25;6,5;1,5\n",
                  "",
                  {{2, "Price is not a number: \"1.25\""}}}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Escapes, RuleTable,
    testing::Values(SheetCase{"ControlCharactersEscaped",
                              "IncludeFHA\n\"\x1B[31m\"\n\"\xC2\x85\"\n",
                              "",
                              {{2, "IncludeFHA must be 0 or 1, not \"\\x1B[31m\""},
                               {3, "IncludeFHA must be 0 or 1, not \"\\u0085\""}}},
                    SheetCase{"LongCellCutAt200",
                              "Price\n" + std::string(300, 'a') + "\n",
                              "",
                              {{2, "Price is not a number: \"" + std::string(200, 'a') + "\xE2\x80\xA6\""}}},
                    SheetCase{"HeaderCellEscapedAndCut",
                              "Location," + std::string(250, 'q') + "\x07\n" + "Elm,1\n",
                              "",
                              {{2, "", {{"Location", "Elm"}}}},
                              {"ignored column \"" + std::string(200, 'q') + "\xE2\x80\xA6\" (not a flyer field)"}},
                    SheetCase{"NearMissEscaped", "Locat\x07on\nElm\n",
                              "unknown column \"Locat\\x07on\"; did you mean \"Location\"?"}),
    CaseName);

// A name becomes a file: one the file system can hold, distinct from the
// others however the file system compares letter case.
INSTANTIATE_TEST_SUITE_P(
    LongAndCaseOnlyNames, RuleTable,
    testing::Values(
        // 251 bytes and ".pdf" are the 255 a file name may have; 126 é's are 252.
        SheetCase{"TooLongForAFileName",
                  "Name\n" + std::string(251, 'n') + "\n" +
                      [] {
                          std::string e;
                          for (int i = 0; i < 126; ++i)
                              e += "\xC3\xA9";
                          return e;
                      }() +
                      "\n",
                  "",
                  {{2, "", {}, std::string(251, 'n')}, {3, "Name is too long"}}},
        SheetCase{"ControlCharacter",
                  "Name\n\"a\tb\"\n\"c\x1B\"\nok\n",
                  "",
                  {{2, "Name holds a control character"}, {3, "Name holds a control character"}, {4, "", {}, "ok"}}},
        SheetCase{"DuplicatesInAnyLetterCase",
                  "Name\nElm\nELM\n elm \nCaf\xC3\xA9\nCAF\xC3\x89\n",
                  "",
                  {{2, "", {}, "Elm"},
                   {3, "Name \"ELM\" is used by an earlier row"},
                   {4, "Name \"elm\" is used by an earlier row"},
                   {5, "", {}, "Caf\xC3\xA9"},
                   {6, "Name \"CAF\xC3\x89\" is used by an earlier row"}}}),
    CaseName);

// A row without a Name is named SHEET-ROW. A sheet's own name may take up
// nearly all of the 255 bytes, so its stem gives way, a whole character at
// a time, until the name and ".pdf" fit; the row number is always whole.
TEST(RowFileNames, FitAFileNameWithItsExtension) {
    const auto times = [](int n, std::string_view piece) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += piece;
        return s;
    };
    const std::string e = "\xC3\xA9", euro = "\xE2\x82\xAC"; // 2 and 3 bytes
    struct Case {
        const char* Label;
        std::string Stem;
        int Row;
        std::string Expected;
    };
    const Case cases[] = {
        {"Short", "week", 7, "week-7"},
        // 249 + "-2" = 251, and ".pdf" makes 255.
        {"FitsExactly", std::string(249, 'a'), 2, std::string(249, 'a') + "-2"},
        {"OneByteOver", std::string(250, 'a'), 2, std::string(249, 'a') + "-2"},
        // "-12345" takes 6 of the 251 bytes: 245 stay for the stem.
        {"LongRowNumber", std::string(250, 'a'), 12345, std::string(245, 'a') + "-12345"},
        // 249 bytes would end inside the 125th é: 124 of them (248 bytes).
        {"CutBeforeATwoByteCharacter", times(125, e), 2, times(124, e) + "-2"},
        // 248 bytes would end two bytes into the 83rd €: 82 of them (246).
        {"CutBeforeAThreeByteCharacter", times(84, euro), 10, times(82, euro) + "-10"},
        // 249 bytes end just after the 83rd €.
        {"CutOnABoundary", times(84, euro), 2, times(83, euro) + "-2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        ListingRow row;
        row.Number = c.Row;
        const std::string name = RowFileName(c.Stem, row);
        EXPECT_EQ(name, c.Expected);
        EXPECT_LE(name.size() + 4, 255u);
    }
    // A row's own Name is its file name, whatever the sheet is called.
    ListingRow named;
    named.Number = 2;
    named.Flyer = RowFlyer{BuiltinDefaults(), "elm"};
    EXPECT_EQ(RowFileName(std::string(255, 'a'), named), "elm");
}

} // namespace
} // namespace porchlit
