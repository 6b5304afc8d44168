#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "analysis/loan_analysis.h"

namespace porchlit {
namespace {

// ---- the shared number rules ----------------------------------------------

TEST(TextToNumber, ReadsTypedNumbers) {
    const struct {
        std::string Text;
        double Value;
    } cases[] = {
        {"$100,000", 100000},
        {"1,250,000.00", 1250000},
        {"7.0%", 7},
        {"1.2.3", 1.2},
        {"-5", 5},
        {"1e5", 15},
        {".5", 0.5},
        {"", 0},
        {".", 0},
        {"..5", 0},
        {"abc", 0},
        {"$100,000.00", 100000},
        {"1\xA0"
         "2\xB7"
         "5",
         125}, // bytes of 128 and more are dropped like any other character
        {"  0.64 ", 0.64},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextToNumber(c.Text), c.Value) << '"' << c.Text << '"';
}

TEST(GetConventionalRate, PicksTheFieldAndScalesIt) {
    FlyerRecord r = BuiltinDefaults();
    SetText(r.FrontEndRatio3, "25.5");
    SetText(r.MortgageInsurance2, "");
    const struct {
        int Kind, Level;
        double Value;
    } cases[] = {
        {0, 0, 5.0 * 0.01},  {0, 1, 10.0 * 0.01},   {0, 2, 20.0 * 0.01},
        {0, 9, 20.0 * 0.01}, {1, 0, 0.64 * 0.01},   {1, 1, 0},
        {1, 2, 0},           {2, 0, 29 * 0.01},     {2, 7, 25.5 * 0.01},
        {5, 1, 27 * 0.01},   {-1, -1, 25.5 * 0.01},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetConventionalRate(r, c.Kind, c.Level), c.Value) << "kind " << c.Kind << " level " << c.Level;
}

TEST(FormatMoney, WholeDollarsWithCommas) {
    const struct {
        double Amount;
        const char* Text;
    } cases[] = {
        {810.62, "810"},
        {0.99, "0"},
        {-0.5, "0"},
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {999999.9, "999,999"},
        {1234567, "1,234,567"},
        {-123, "-123"},
        {-1234, "-1,234"},
        {-123456.7, "-123,456"},
        // Beyond 32 bits the digits and the comma rule carry on in 64 bits.
        {2147483648.0, "2,147,483,648"},
        {-3e9, "-3,000,000,000"},
        {1e15, "1,000,000,000,000,000"},
        // Out of 64-bit range: the text sticks at the limit.
        {1e30, "9,223,372,036,854,775,807"},
        {std::numeric_limits<double>::infinity(), "9,223,372,036,854,775,807"},
        {-std::numeric_limits<double>::infinity(), "-9,223,372,036,854,775,808"},
        {std::nan(""), "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatMoney(c.Amount), c.Text) << c.Amount;
}

TEST(MonthlyPayment, ThirtyYearLevelPayment) {
    EXPECT_EQ(std::round(MonthlyPayment(95000, 0.07 / 12) * 100), 63204);
    // Repeated squaring, exactly as the flyer has always computed it.
    EXPECT_EQ(MonthlyPayment(95000, 7.0 * 0.01 / 12), 0x1.3c04c88dce58dp+9);
}

// ---- FHA ------------------------------------------------------------------

TEST(FhaClosingAllowance, BandsOfFiveThousand) {
    // The steps as the table rises: 60 a band up to the 70-74 band, 70 into
    // 75-79, 60 again up to 120-124, 70 into 125-129, then 10 a band up to
    // 195-199; 2320 from 200000 on.
    double expected = 1070;
    for (int low = 40; low <= 200; low += 5) {
        const double before = expected;
        if (low == 200)
            expected = 2320;
        else if (low == 75 || low == 125)
            expected += 70;
        else if (low < 130)
            expected += 60;
        else
            expected += 10;
        EXPECT_EQ(FhaClosingAllowance(low * 1000.0 - 1), before) << "price " << low * 1000 - 1;
        EXPECT_EQ(FhaClosingAllowance(low * 1000.0), expected) << "price " << low * 1000;
    }
    EXPECT_EQ(FhaClosingAllowance(0), 1070);
    EXPECT_EQ(FhaClosingAllowance(39999), 1070);
    EXPECT_EQ(FhaClosingAllowance(40000), 1130);
    EXPECT_EQ(FhaClosingAllowance(199999), 2310);
    EXPECT_EQ(FhaClosingAllowance(250000), 2320);
    EXPECT_EQ(FhaClosingAllowance(1e15), 2320);
}

TEST(FhaBaseLoan, SalesPricePicksTheFormula) {
    const struct {
        double Price, Base;
    } cases[] = {
        {100000, 97250},                  // allowance 1860, B = 97267
        {125000, 121300},                 // still the 0.95 branch
        {125001, 121200},                 // the 0.9 branch
        {250000, 233800}, {39999, 39500}, // 0.95 * 41069 + 500 = 39515.55
    };
    for (const auto& c : cases)
        EXPECT_EQ(FhaBaseLoan(c.Price), c.Base) << c.Price;
}

// ---- the analysis ---------------------------------------------------------

struct Expected {
    LoanKind Kind;
    std::optional<int> Level;
    const char* GroupHeading;
    const char* SubHeading;
    const char* Cash;
    const char* Total;
    const char* Income;
};

std::string Shown(const std::optional<double>& figure) {
    return figure ? FormatMoney(*figure) : std::string("(none)");
}

// Flattens the analysis into one row per column, in drawing order.
void ExpectColumns(const LoanAnalysis& a, const std::vector<Expected>& rows) {
    std::size_t i = 0;
    for (const AnalysisGroup& g : a.Groups)
        for (const AnalysisColumn& c : g.Columns) {
            ASSERT_LT(i, rows.size()) << "more columns than expected";
            const Expected& e = rows[i++];
            SCOPED_TRACE(g.GroupHeading + " / " + c.SubHeading);
            EXPECT_EQ(g.Kind, e.Kind);
            EXPECT_EQ(c.Level, e.Level);
            EXPECT_EQ(g.GroupHeading, e.GroupHeading);
            EXPECT_EQ(c.SubHeading, e.SubHeading);
            EXPECT_EQ(Shown(c.CashToClose), e.Cash);
            EXPECT_EQ(Shown(c.MonthlyTotal), e.Total);
            EXPECT_EQ(Shown(c.MonthlyIncome), e.Income);
        }
    EXPECT_EQ(i, rows.size()) << "fewer columns than expected";
}

const std::vector<Expected> DefaultTable{
    {LoanKind::Fixed, 1, "7.0% Fixed", "5.0%", "8,800", "810", "2,795"},
    {LoanKind::Fixed, 2, "7.0% Fixed", "10.0%", "13,600", "762", "2,825"},
    {LoanKind::Fixed, 3, "7.0% Fixed", "20.0%", "23,200", "656", "2,625"},
    {LoanKind::ARM, 1, "4.5% ARM", "5.0%", "8,800", "659", "2,579"},
    {LoanKind::ARM, 2, "4.5% ARM", "10.0%", "13,600", "620", "2,606"},
    {LoanKind::ARM, 3, "4.5% ARM", "20.0%", "23,200", "529", "2,415"},
    {LoanKind::FHA, std::nullopt, "7.0% FHA", "Minimum", "6,068", "837", "2,887"},
};

TEST(AnalyseLoans, DefaultRecord) {
    const LoanAnalysis a = AnalyseLoans(BuiltinDefaults());
    EXPECT_EQ(a.SalesPrice, 100000);
    EXPECT_TRUE(a.IncomeRowShown);
    ASSERT_EQ(a.Groups.size(), 3u);
    ExpectColumns(a, DefaultTable);
}

// The figures must come out to the last bit as the formulas are written
// (operation order, 0.01 as a double, the squaring for v^360): a drawn
// table never differs between builds by a dollar on a rounding edge.
TEST(AnalyseLoans, DefaultRecordToTheLastBit) {
    const LoanAnalysis a = AnalyseLoans(BuiltinDefaults());
    const double bits[7][3] = {
        {0x1.1300000000000p+13, 0x1.954f733879038p+9, 0x1.5d67cd4256aacp+11},
        {0x1.a900000000000p+13, 0x1.7d782e477722cp+9, 0x1.613663bd6e4f9p+11},
        {0x1.6a80000000000p+14, 0x1.48344f101e0bep+9, 0x1.48344f101e0bep+11},
        {0x1.1300000000000p+13, 0x1.49f799affaecbp+9, 0x1.427b2e75f3420p+11},
        {0x1.a900000000000p+13, 0x1.36177b2478f24p+9, 0x1.45d0d89c9d5e4p+11},
        {0x1.6a80000000000p+14, 0x1.08c1e8b81fa7ep+9, 0x1.2de74e9eb19f2p+11},
        {0x1.7b4c000000000p+12, 0x1.a2ae51fb1c72ap+9, 0x1.68ee8d4b3bd5ap+11},
    };
    int i = 0;
    for (const AnalysisGroup& g : a.Groups)
        for (const AnalysisColumn& c : g.Columns) {
            ASSERT_LT(i, 7);
            SCOPED_TRACE(g.GroupHeading + " / " + c.SubHeading);
            EXPECT_EQ(c.CashToClose.value_or(-1), bits[i][0]);
            EXPECT_EQ(c.MonthlyTotal.value_or(-1), bits[i][1]);
            EXPECT_EQ(c.MonthlyIncome.value_or(-1), bits[i][2]);
            ++i;
        }
    EXPECT_EQ(i, 7);
}

// Changes to the default record and what the table then holds.
struct Variant {
    const char* Name;
    std::function<void(FlyerRecord&)> Change;
    bool IncomeRow;
    std::vector<Expected> Rows;
};

const Variant Variants[] = {
    {"price empty",
     [](FlyerRecord& r) { SetText(r.Price, ""); },
     true,
     {{LoanKind::Fixed, 1, "7.0% Fixed", "5.0%", "(none)", "(none)", "(none)"},
      {LoanKind::Fixed, 2, "7.0% Fixed", "10.0%", "(none)", "(none)", "(none)"},
      {LoanKind::Fixed, 3, "7.0% Fixed", "20.0%", "(none)", "(none)", "(none)"},
      {LoanKind::ARM, 1, "4.5% ARM", "5.0%", "(none)", "(none)", "(none)"},
      {LoanKind::ARM, 2, "4.5% ARM", "10.0%", "(none)", "(none)", "(none)"},
      {LoanKind::ARM, 3, "4.5% ARM", "20.0%", "(none)", "(none)", "(none)"},
      {LoanKind::FHA, std::nullopt, "7.0% FHA", "Minimum", "(none)", "(none)", "(none)"}}},
    {"price 0, levels 1 and 3 only",
     [](FlyerRecord& r) {
         SetText(r.Price, "0");
         r.Conventional2 = 0;
     },
     true,
     {{LoanKind::Fixed, 1, "7.0% Fixed", "5.0%", "(none)", "(none)", "(none)"},
      {LoanKind::Fixed, 3, "7.0% Fixed", "20.0%", "(none)", "(none)", "(none)"},
      {LoanKind::ARM, 1, "4.5% ARM", "5.0%", "(none)", "(none)", "(none)"},
      {LoanKind::ARM, 3, "4.5% ARM", "20.0%", "(none)", "(none)", "(none)"},
      {LoanKind::FHA, std::nullopt, "7.0% FHA", "Minimum", "(none)", "(none)", "(none)"}}},
    {"ARM qualifying rate 0",
     [](FlyerRecord& r) { SetText(r.ARMQualifyingRate, "0"); },
     true,
     {DefaultTable[0],
      DefaultTable[1],
      DefaultTable[2],
      {LoanKind::ARM, 1, "4.5% ARM", "5.0%", "8,800", "(none)", "(none)"},
      {LoanKind::ARM, 2, "4.5% ARM", "10.0%", "13,600", "(none)", "(none)"},
      {LoanKind::ARM, 3, "4.5% ARM", "20.0%", "23,200", "(none)", "(none)"},
      DefaultTable[6]}},
    {"interest rates 0",
     [](FlyerRecord& r) {
         SetText(r.FixedInterest, "0");
         SetText(r.FHAInterest, "");
         r.IncludeARM = 0;
     },
     true,
     {{LoanKind::Fixed, 1, "0% Fixed", "5.0%", "8,800", "(none)", "(none)"},
      {LoanKind::Fixed, 2, "0% Fixed", "10.0%", "13,600", "(none)", "(none)"},
      {LoanKind::Fixed, 3, "0% Fixed", "20.0%", "23,200", "(none)", "(none)"},
      {LoanKind::FHA, std::nullopt, "% FHA", "Minimum", "6,068", "(none)", "(none)"}}},
    {"front-end ratio 0 at level 2 only",
     [](FlyerRecord& r) { SetText(r.FrontEndRatio2, "0"); },
     true,
     {DefaultTable[0],
      {LoanKind::Fixed, 2, "7.0% Fixed", "10.0%", "13,600", "762", "(none)"},
      DefaultTable[2],
      DefaultTable[3],
      {LoanKind::ARM, 2, "4.5% ARM", "10.0%", "13,600", "620", "(none)"},
      DefaultTable[5],
      DefaultTable[6]}},
    {"FHA alone with income",
     [](FlyerRecord& r) {
         r.IncludeFixed = 0;
         r.IncludeARM = 0;
     },
     true,
     {DefaultTable[6]}},
    {"FHA alone, its ratio 0: the conventional ratios do not count",
     [](FlyerRecord& r) {
         r.IncludeFixed = 0;
         r.IncludeARM = 0;
         SetText(r.FrontEndRatioFHA, "0");
     },
     false,
     {{LoanKind::FHA, std::nullopt, "7.0% FHA", "Minimum", "6,068", "837", "(none)"}}},
    {"ratios only at an unused level: no income row",
     [](FlyerRecord& r) {
         r.IncludeFHA = 0;
         r.Conventional1 = 0;
         SetText(r.FrontEndRatio2, "");
         SetText(r.FrontEndRatio3, "0");
     },
     false,
     {{LoanKind::Fixed, 2, "7.0% Fixed", "10.0%", "13,600", "762", "(none)"},
      {LoanKind::Fixed, 3, "7.0% Fixed", "20.0%", "23,200", "656", "(none)"},
      {LoanKind::ARM, 2, "4.5% ARM", "10.0%", "13,600", "620", "(none)"},
      {LoanKind::ARM, 3, "4.5% ARM", "20.0%", "23,200", "529", "(none)"}}},
    {"fixed included with no level: no fixed or ARM group",
     [](FlyerRecord& r) { r.Conventional1 = r.Conventional2 = r.Conventional3 = 0; },
     true,
     {DefaultTable[6]}},
    {"nothing included", [](FlyerRecord& r) { r.IncludeFixed = r.IncludeARM = r.IncludeFHA = 0; }, false, {}},
    {"headings keep the text as typed",
     [](FlyerRecord& r) {
         SetText(r.FixedInterest, "7%");
         SetText(r.DownPayment1, " 5 ");
         r.IncludeARM = r.IncludeFHA = 0;
         r.Conventional2 = r.Conventional3 = 0;
     },
     true,
     {{LoanKind::Fixed, 1, "7%% Fixed", " 5 %", "8,800", "810", "2,795"}}},
    {"down payment above 100 %: negative figures",
     [](FlyerRecord& r) {
         SetText(r.DownPayment1, "120");
         r.IncludeARM = r.IncludeFHA = 0;
         r.Conventional2 = r.Conventional3 = 0;
     },
     true,
     // loan -20000: cash 0.04 * -20000 + 120000; payment, insurance and
     // mortgage insurance all negative, the tax not.
     {{LoanKind::Fixed, 1, "7.0% Fixed", "120%", "119,200", "-44", "-153"}}},
    {"price 125000: the FHA column on the 0.95 formula",
     [](FlyerRecord& r) {
         SetText(r.Price, "125000");
         SetText(r.FHAClosingCost, "0"); // cash to close = acquisition cost - base loan
         r.IncludeFixed = r.IncludeARM = 0;
     },
     true,
     {{LoanKind::FHA, std::nullopt, "7.0% FHA", "Minimum", "5,870", "1,044", "3,602"}}},
};

TEST(AnalyseLoans, Variants) {
    for (const Variant& v : Variants) {
        SCOPED_TRACE(v.Name);
        FlyerRecord r = BuiltinDefaults();
        v.Change(r);
        const LoanAnalysis a = AnalyseLoans(r);
        EXPECT_EQ(a.IncomeRowShown, v.IncomeRow);
        ExpectColumns(a, v.Rows);
    }
}

TEST(AnalyseLoans, GroupsComeInFixedArmFhaOrder) {
    FlyerRecord r = BuiltinDefaults();
    r.Conventional1 = r.Conventional3 = 0;
    const LoanAnalysis a = AnalyseLoans(r);
    ASSERT_EQ(a.Groups.size(), 3u);
    EXPECT_EQ(a.Groups[0].Kind, LoanKind::Fixed);
    EXPECT_EQ(a.Groups[1].Kind, LoanKind::ARM);
    EXPECT_EQ(a.Groups[2].Kind, LoanKind::FHA);
    for (const AnalysisGroup& g : a.Groups)
        ASSERT_EQ(g.Columns.size(), 1u);
    EXPECT_EQ(a.Groups[0].Columns[0].Level, 2);
    EXPECT_EQ(a.Groups[1].Columns[0].Level, 2);
}

TEST(AnalyseLoans, FieldsWithoutTerminatorStayInside) {
    // A damaged document may leave a number field without its NUL; the
    // analysis must not read into the next field.
    FlyerRecord r = BuiltinDefaults();
    std::fill(std::begin(r.FixedInterest), std::end(r.FixedInterest), '1');
    std::fill(std::begin(r.FixedClosingCost), std::end(r.FixedClosingCost), 'x');
    const LoanAnalysis a = AnalyseLoans(r);
    EXPECT_EQ(a.Groups[0].GroupHeading, std::string(16, '1') + "% Fixed");
}

} // namespace
} // namespace porchlit
