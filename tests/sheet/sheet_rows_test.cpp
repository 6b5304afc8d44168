#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sheet/sheet_reader.h"

namespace porchlit {
namespace {

// What one data row should give: a flyer whose Field holds Value (record
// bytes, Windows-1252) and whose output name is Name, or a reason naming
// what is wrong.
struct RowExpect {
    int Number;
    std::string Reason; // empty: a good row
    std::string Field = {};
    std::string Value = {};
    std::string Name = {};
};

struct SheetCase {
    const char* Label;
    std::string Csv;
    std::string HeaderError; // a part of it; empty: the header is fine
    std::vector<RowExpect> Rows;
};

std::ostream& operator<<(std::ostream& out, const SheetCase& c) {
    return out << c.Label;
}

// The field's bytes as the record holds them: a text up to its NUL, a flag
// as its digit.
std::string FieldValue(const FlyerRecord& record, std::string_view name) {
    for (const FieldInfo& field : RecordFields()) {
        if (field.Slot >= 0 || field.Name != name)
            continue;
        const char* storage = static_cast<const char*>(FieldStorage(record, field));
        if (field.Kind == FieldKind::Flag) {
            std::uint16_t flag;
            std::memcpy(&flag, storage, sizeof flag);
            return std::to_string(flag);
        }
        return std::string(storage, strnlen(storage, field.Width));
    }
    ADD_FAILURE() << "no field " << name;
    return {};
}

class ListingSheet : public testing::TestWithParam<SheetCase> {};

TEST_P(ListingSheet, GivesTheseFlyersAndReasons) {
    const SheetCase& c = GetParam();
    FlyerRecord base = BuiltinDefaults();
    SetText(base.Location, "Base Location");
    Listing listing = ReadListing(c.Csv, base);
    if (!c.HeaderError.empty()) {
        ASSERT_TRUE(listing.HeaderError.has_value());
        EXPECT_NE(listing.HeaderError->find(c.HeaderError), std::string::npos) << *listing.HeaderError;
        EXPECT_TRUE(listing.Rows.empty());
        return;
    }
    ASSERT_FALSE(listing.HeaderError.has_value()) << *listing.HeaderError;
    ASSERT_EQ(listing.Rows.size(), c.Rows.size());
    for (std::size_t i = 0; i < c.Rows.size(); ++i) {
        const RowExpect& want = c.Rows[i];
        const ListingRow& got = listing.Rows[i];
        SCOPED_TRACE("row " + std::to_string(want.Number));
        EXPECT_EQ(got.Number, want.Number);
        if (!want.Reason.empty()) {
            EXPECT_FALSE(got.Flyer.has_value());
            EXPECT_NE(got.Reason.find(want.Reason), std::string::npos) << got.Reason;
            continue;
        }
        ASSERT_TRUE(got.Flyer.has_value()) << got.Reason;
        if (!want.Field.empty()) {
            EXPECT_EQ(FieldValue(got.Flyer->Record, want.Field), want.Value);
        }
        EXPECT_EQ(got.Flyer->Name, want.Name);
    }
}

// Rows are numbered as a spreadsheet shows them: the header is row 1, a
// blank line is a row, a cell's own line breaks are not.
INSTANTIATE_TEST_SUITE_P(
    Sheets, ListingSheet,
    testing::Values(
        SheetCase{"QuotedAndPlainCells", "Location,Price\n\"12 Elm St\",250000\n", "", {{2, "", "Price", "250000"}}},
        SheetCase{"CommaAndQuoteInACell",
                  "Realtor,Location\n\"Say \"\"hi\"\"\",\"Elm, North\"\n",
                  "",
                  {{2, "", "Location", "Elm, North"}}},
        SheetCase{"DoubledQuotesBecomeOne", "Realtor\n\"Say \"\"hi\"\"\"\n", "", {{2, "", "Realtor", "Say \"hi\""}}},
        SheetCase{"BlanksBelongToTheCell", "Location\n  Elm  \n", "", {{2, "", "Location", "  Elm  "}}},
        SheetCase{"LineBreakInACellBecomesCrLf",
                  "SpecialAd,Price\n\"one\ntwo\",1\n\"three\r\nfour\",2\n",
                  "",
                  {{2, "", "SpecialAd", "one\r\ntwo"}, {3, "", "SpecialAd", "three\r\nfour"}}},
        SheetCase{"ByteOrderMark", "\xEF\xBB\xBFPrice\n300000\n", "", {{2, "", "Price", "300000"}}},
        SheetCase{"CrLfRows", "Price,TaxRate\r\n1,2\r\n3,4\r\n", "", {{2, "", "TaxRate", "2"}, {3, "", "Price", "3"}}},
        SheetCase{"LastRowWithoutLineEnd", "Price\n1\n2", "", {{2, ""}, {3, "", "Price", "2"}}},
        SheetCase{"BlankLineCountsAsARow", "Price\n1\n\n2\n", "", {{2, ""}, {4, "", "Price", "2"}}},
        SheetCase{"EmptyCellKeepsTheBase", "Location,Price\n,5\n", "", {{2, "", "Location", "Base Location"}}},
        SheetCase{"ColumnNamesInAnyCase", "location,PRICE\nElm,7\n", "", {{2, "", "Location", "Elm"}}},
        SheetCase{"TextIsWindows1252",
                  "Location\nCaf\xC3\xA9 \xE2\x80\x94 Row\n",
                  "",
                  {{2, "", "Location", "Caf\xE9 \x97 Row"}}},
        SheetCase{"MoneyStoredPlain", "Price\n\"$250,000\"\n", "", {{2, "", "Price", "250000"}}},
        SheetCase{"FlagsTakeZeroAndOne", "IncludeFHA,IncludeTitle\n0,1\n", "", {{2, "", "IncludeFHA", "0"}}},
        SheetCase{"FlagsWithBlanksAround",
                  "IncludeFHA,IncludeTitle\n 1 ,0\n\t0\t,1\n",
                  "",
                  {{2, "", "IncludeFHA", "1"}, {3, "", "IncludeFHA", "0"}}},
        SheetCase{"FullFieldFits", "Price\n123456789012345\n", "", {{2, "", "Price", "123456789012345"}}},
        // Bad rows: reported, the others still read.
        SheetCase{"TooFewAndTooManyCells",
                  "Location,Price\na\nb,1\nc,2,3\n",
                  "",
                  {{2, "1 cells, the header 2"}, {3, ""}, {4, "3 cells, the header 2"}}},
        // Price holds 16 bytes: 15 characters and the NUL.
        SheetCase{"ValueTooLongNamesFieldAndLimit",
                  "Price,Location\n1234567890123456,x\n",
                  "",
                  {{2, "Price is too long: at most 15 characters"}}},
        SheetCase{"CharacterWindows1252CannotHold", "Location\n\xE5\x8C\x97\n", "", {{2, "U+5317"}}},
        // A replacement character typed as such is a character, not broken text.
        SheetCase{"ReplacementCharacterAsTyped", "Location\n\xEF\xBF\xBD\n", "", {{2, "U+FFFD cannot be printed"}}},
        SheetCase{"NotUtf8ReadAsWindows1252", "Location\nCaf\xE9\n", "", {{2, "", "Location", "Caf\xE9"}}},
        SheetCase{"NulInAText", std::string("Location,Price\na\0b,1\n", 21), "", {{2, "Location holds a NUL"}}},
        SheetCase{"FlagNotZeroOrOne",
                  "IncludeFHA\nyes\n2\n1\n",
                  "",
                  {{2, "IncludeFHA must be 0 or 1"}, {3, "IncludeFHA must be 0 or 1"}, {4, "", "IncludeFHA", "1"}}},
        SheetCase{"NameTrimmedAndEmpty",
                  "Name,Price\n  elm  ,1\n  ,2\n,3\n",
                  "",
                  {{2, "", "Price", "1", "elm"}, {3, "Name is empty"}, {4, "Name is empty"}}},
        SheetCase{"NameWithSlashOrDots",
                  "Name\n../x\na/b\n.\n..\n...\n",
                  "",
                  {{2, "holds a /"}, {3, "holds a /"}, {4, "cannot be"}, {5, "cannot be"}, {6, "", "", "", "..."}}},
        SheetCase{"NameWithNul", std::string("Name\na\0b\n", 9), "", {{2, "control character"}}},
        // A bad row's name is not taken.
        SheetCase{"NameOfABadRowIsFree",
                  "Name,Price\nelm,1234567890123456\nelm,1\n",
                  "",
                  {{2, "too long"}, {3, "", "Price", "1", "elm"}}},
        SheetCase{"NameClashes",
                  "Name,Price\nelm,1\noak,2\nelm,3\n elm ,4\nElm,5\n",
                  "",
                  {{2, "", "Price", "1", "elm"},
                   {3, "", "", "", "oak"},
                   {4, "used by an earlier row"},
                   {5, "used by an earlier row"},
                   {6, "used by an earlier row"}}},
        SheetCase{"QuoteOutOfPlaceEndsTheSheet",
                  "Price\n1\n2\"x\n3\n",
                  "",
                  {{2, "", "Price", "1"}, {3, "double quote out of place"}}},
        SheetCase{"UnclosedQuote", "Price\n1\n\"2\n3\n", "", {{2, ""}, {3, "no closing quote"}}},
        // Header errors: nothing is read.
        SheetCase{"FontsAreNoColumns", "FaceName\nArial\n", "no column is a flyer field", {}},
        SheetCase{"ColumnTwice", "Price,price\n1,2\n", "\"price\" is given twice", {}},
        SheetCase{"NameTwice", "Name,name\n1,2\n", "given twice", {}},
        SheetCase{"ColumnWithoutName", "Price,\n1,2\n", "column 2 has no name", {}},
        SheetCase{"EmptySheet", "", "no header row", {}}),
    [](const testing::TestParamInfo<SheetCase>& info) { return std::string(info.param.Label); });

} // namespace
} // namespace porchlit
