// The shape of a sheet: quoting, line ends, rows and their numbers, and
// what a cell does to its field.
#include "sheet_cases.h"

namespace porchlit {
namespace {

class CellTable : public testing::TestWithParam<SheetCase> {};

TEST_P(CellTable, GivesTheseFlyersAndReasons) {
    const SheetCase& c = GetParam();
    ExpectListing(c, ReadListing(c.Csv, CaseBase(), {c.Fallback}));
}

// Rows are numbered as a spreadsheet shows them: the header is row 1, a
// blank line is a row, a cell's own line breaks are not.
INSTANTIATE_TEST_SUITE_P(
    Cells, CellTable,
    testing::Values(
        SheetCase{
            "QuotedAndPlainCells", "Location,Price\n\"12 Elm St\",250000\n", "", {{2, "", {{"Price", "250000"}}}}},
        SheetCase{"CommaAndQuoteInACell",
                  "Realtor,Location\n\"Say \"\"hi\"\"\",\"Elm, North\"\n",
                  "",
                  {{2, "", {{"Realtor", "Say \"hi\""}, {"Location", "Elm, North"}}}}},
        // Blanks at the ends stay in a text; a cell of blanks only is empty.
        SheetCase{
            "BlanksBelongToATextCell",
            "Location,Realtor\n  Elm  , \t\n",
            "",
            {{2,
              "",
              {{"Location", "  Elm  "}, {"Realtor", "Offered by:  R. E. Alty\r\nThe Real Estate Realty Company"}}}}},
        SheetCase{"LineBreakInACellBecomesCrLf",
                  "SpecialAd,Price\n\"one\ntwo\",1\n\"three\r\nfour\",2\n",
                  "",
                  {{2, "", {{"SpecialAd", "one\r\ntwo"}}}, {3, "", {{"SpecialAd", "three\r\nfour"}}}}},
        SheetCase{"CrLfRows",
                  "Price,TaxRate\r\n1,2\r\n3,4\r\n",
                  "",
                  {{2, "", {{"TaxRate", "2"}}}, {3, "", {{"Price", "3"}}}}},
        SheetCase{"LastRowWithoutLineEnd", "Price\n1\n2", "", {{2, ""}, {3, "", {{"Price", "2"}}}}},
        SheetCase{"BlankLineCountsAsARow", "Price\n1\n\n2\n", "", {{2, ""}, {4, "", {{"Price", "2"}}}}},
        SheetCase{"EmptyCellKeepsTheBase", "Location,Price\n,5\n", "", {{2, "", {{"Location", "Base Location"}}}}},
        SheetCase{"TextIsWindows1252",
                  "Location\nCaf\xC3\xA9 \xE2\x80\x94 Row\n",
                  "",
                  {{2, "", {{"Location", "Caf\xE9 \x97 Row"}}}}},
        SheetCase{"FlagsTakeZeroAndOneBlanksAround",
                  "IncludeFHA,IncludeTitle\n0,1\n 1 ,0\n\t0\t,1\n",
                  "",
                  {{2, "", {{"IncludeFHA", "0"}, {"IncludeTitle", "1"}}},
                   {3, "", {{"IncludeFHA", "1"}}},
                   {4, "", {{"IncludeFHA", "0"}}}}},
        SheetCase{"FullFieldFits", "Price\n123456789012345\n", "", {{2, "", {{"Price", "123456789012345"}}}}},
        // Bad rows: reported, the others still read.
        SheetCase{"TooFewAndTooManyCells",
                  "Location,Price\na\nb,1\nc,2,3\n",
                  "",
                  {{2, "the row has 1 cells, the header 2"}, {3, ""}, {4, "the row has 3 cells, the header 2"}}},
        // Price holds 16 bytes: 15 characters and the NUL.
        SheetCase{"ValueTooLongNamesFieldAndLimit",
                  "Price,Location\n1234567890123456,x\n",
                  "",
                  {{2, "Price is too long: at most 15 characters"}}},
        SheetCase{"CharacterWindows1252CannotHold",
                  "Location\n\xE5\x8C\x97\n",
                  "",
                  {{2, "Location: the character U+5317 cannot be printed on a flyer"}}},
        // A replacement character typed as such is a character, not broken text.
        SheetCase{"ReplacementCharacterAsTyped",
                  "Location\n\xEF\xBF\xBD\n",
                  "",
                  {{2, "Location: the character U+FFFD cannot be printed on a flyer"}}},
        SheetCase{
            "NulInAText", std::string("Location,Price\na\0b,1\n", 21), "", {{2, "Location holds a NUL character"}}},
        SheetCase{"FlagNotZeroOrOne",
                  "IncludeFHA\nyes\n2\n1\n",
                  "",
                  {{2, "IncludeFHA must be 0 or 1, not \"yes\""},
                   {3, "IncludeFHA must be 0 or 1, not \"2\""},
                   {4, "", {{"IncludeFHA", "1"}}}}},
        SheetCase{"NameTrimmedAndEmpty",
                  "Name,Price\n  elm  ,1\n  ,2\n,3\n",
                  "",
                  {{2, "", {{"Price", "1"}}, "elm"}, {3, "Name is empty"}, {4, "Name is empty"}}},
        SheetCase{"NameWithSlashOrDots",
                  "Name\n../x\na/b\n.\n..\n...\n",
                  "",
                  {{2, "Name \"../x\" holds a /"},
                   {3, "Name \"a/b\" holds a /"},
                   {4, "Name cannot be \".\""},
                   {5, "Name cannot be \"..\""},
                   {6, "", {}, "..."}}},
        // A bad row's name is not taken.
        SheetCase{"NameOfABadRowIsFree",
                  "Name,Price\nelm,1234567890123456\nelm,1\n",
                  "",
                  {{2, "Price is too long: at most 15 characters"}, {3, "", {{"Price", "1"}}, "elm"}}},
        SheetCase{"QuoteOutOfPlaceEndsTheSheet",
                  "Price\n1\n2\"x\n3\n",
                  "",
                  {{2, "", {{"Price", "1"}}}, {3, "a double quote out of place; the rest of the sheet is not read"}}},
        SheetCase{"UnclosedQuote", "Price\n1\n\"2\n3\n", "", {{2, ""}, {3, "a quoted cell has no closing quote"}}},
        // Header errors: nothing is read.
        SheetCase{"ColumnTwice", "Price,price\n1,2\n", "column \"price\" is given twice", {}},
        SheetCase{"NameTwice", "Name,name\n1,2\n", "column \"name\" is given twice", {}},
        SheetCase{"EmptySheet", "", "the sheet has no header row", {}}),
    CaseName);

} // namespace
} // namespace porchlit
