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

struct Expected {
    LoanKind Kind;
    std::optional<int> Level;
    std::string GroupHeading;
    std::string SubHeading;
    std::string Cash;
    std::string Total;
    std::string Income;
};

// ---- the formulas once more, written out by hand ---------------------------
// An independent model of the analysis for the default record's figures:
// every operation in the order the formulas give it, so that its results
// must match the program's to the last bit.

double ModelPayment(double principal, double rate) {
    double power[9]; // v^1, v^2, v^4, ..., v^256, each square rounded to double
    power[0] = 1 / (1 + rate);
    for (int i = 1; i < 9; ++i)
        power[i] = power[i - 1] * power[i - 1];
    const double v360 = ((power[3] * power[5]) * power[6]) * power[8]; // 8 + 32 + 64 + 256
    return (principal * rate) / (1 - v360);
}

struct Figures {
    double Cash, Total, Income;
};

struct Property {
    double Price, TaxRate, InsuranceRate;
};

// A fixed-rate column (qualifying 0) or an ARM column; every rate in percent as typed.
Figures ModelConventional(Property p, double closing, double interest, double qualifying, double down, double mi,
                          double ratio) {
    const double loan = (1 - down * 0.01) * p.Price;
    const double cash = closing * 0.01 * loan + (p.Price - loan);
    const double tax = p.TaxRate * (0.01 * p.Price) / 12;
    const double insurance = p.InsuranceRate * (loan * 0.01) / 12;
    const double mortgageInsurance = mi * 0.01 * loan / 12;
    const double others = (tax + insurance) + mortgageInsurance;
    const double total = others + ModelPayment(loan, interest * 0.01 / 12);
    const double judged = qualifying > 0 ? others + ModelPayment(loan, qualifying * 0.01 / 12) : total;
    return {cash, total, judged / (ratio * 0.01)};
}

// The FHA column on the 0.95 formula (prices up to 125000), with the
// closing allowance looked up by hand.
Figures ModelFha(Property p, double allowance, double closing, double interest, double mi, double premium,
                 double ratio) {
    const double acquisition = allowance + p.Price;
    const double base = 50 * std::trunc((0.95 * acquisition + 500) / 50);
    const double cash = ((closing * base) * 0.01 + acquisition) - base;
    const double loan = (premium * 0.01 + 1) * base;
    const double tax = p.TaxRate * (0.01 * p.Price) / 12;
    const double insurance = p.InsuranceRate * (loan * 0.01) / 12;
    const double mortgageInsurance = mi * (loan * 0.01) / 12;
    const double total = ((tax + insurance) + mortgageInsurance) + ModelPayment(loan, interest * 0.01 / 12);
    return {cash, total, total / (ratio * 0.01)};
}

// The default record: price 100000, tax 1.25, insurance 0.3; fixed 7.0 with
// closing 4.0; ARM 4.5 with closing 4.0, qualifying at 6.0; levels of 5.0,
// 10.0 and 20.0 down with mortgage insurance 0.64, 0.5 and 0 and ratios 29,
// 27 and 25; FHA 7.0 with closing 1.5, mortgage insurance 0.5, premium 3.0
// and ratio 29. The FHA allowance: 100000 is in the 100-104 thousand band, 1860.
constexpr Property DefaultProperty{100000, 1.25, 0.3};
const double Down[3] = {5.0, 10.0, 20.0}, Mi[3] = {0.64, 0.5, 0}, Ratio[3] = {29, 27, 25};

std::vector<Figures> DefaultFigures() {
    std::vector<Figures> f;
    for (int n = 0; n < 3; ++n)
        f.push_back(ModelConventional(DefaultProperty, 4.0, 7.0, 0, Down[n], Mi[n], Ratio[n]));
    for (int n = 0; n < 3; ++n)
        f.push_back(ModelConventional(DefaultProperty, 4.0, 4.5, 6.0, Down[n], Mi[n], Ratio[n]));
    f.push_back(ModelFha(DefaultProperty, 1860, 1.5, 7.0, 0.5, 3.0, 29));
    return f;
}

std::string Shown(const std::optional<double>& figure) {
    return figure ? FormatMoney(*figure) : std::string("(none)");
}

// Flattens the analysis into one row per column, in drawing order. With
// model figures, each column's figures must also equal them to the last bit.
void ExpectColumns(const LoanAnalysis& a, const std::vector<Expected>& rows,
                   const std::vector<Figures>* model = nullptr) {
    std::size_t i = 0;
    for (const AnalysisGroup& g : a.Groups)
        for (const AnalysisColumn& c : g.Columns) {
            ASSERT_LT(i, rows.size()) << "more columns than expected";
            const Expected& e = rows[i];
            SCOPED_TRACE(g.GroupHeading + " / " + c.SubHeading);
            EXPECT_EQ(g.Kind, e.Kind);
            EXPECT_EQ(c.Level, e.Level);
            EXPECT_EQ(g.GroupHeading, e.GroupHeading);
            EXPECT_EQ(c.SubHeading, e.SubHeading);
            EXPECT_EQ(Shown(c.CashToClose), e.Cash);
            EXPECT_EQ(Shown(c.MonthlyTotal), e.Total);
            EXPECT_EQ(Shown(c.MonthlyIncome), e.Income);
            if (model) {
                ASSERT_LT(i, model->size());
                EXPECT_EQ(c.CashToClose.value_or(-1), (*model)[i].Cash);
                EXPECT_EQ(c.MonthlyTotal.value_or(-1), (*model)[i].Total);
                EXPECT_EQ(c.MonthlyIncome.value_or(-1), (*model)[i].Income);
            }
            ++i;
        }
    EXPECT_EQ(i, rows.size()) << "fewer columns than expected";
    if (model) {
        EXPECT_EQ(i, model->size());
    }
}

TEST(MonthlyPayment, ThirtyYearLevelPayment) {
    EXPECT_EQ(std::round(MonthlyPayment(95000, 0.07 / 12) * 100), 63204);
    // Repeated squaring, exactly as the flyer has always computed it.
    EXPECT_EQ(MonthlyPayment(95000, 7.0 * 0.01 / 12), ModelPayment(95000, 7.0 * 0.01 / 12));
}

// ---- the analysis ---------------------------------------------------------

// The default table as the model gives it, headings from the record's texts.
const std::vector<Expected> DefaultTable = [] {
    const std::vector<Figures> f = DefaultFigures();
    const char* subHeadings[3] = {"5.0%", "10.0%", "20.0%"};
    std::vector<Expected> rows;
    for (int i = 0; i < 7; ++i) {
        const LoanKind kind = i < 3 ? LoanKind::Fixed : i < 6 ? LoanKind::ARM : LoanKind::FHA;
        const char* group = i < 3 ? "7.0% Fixed" : i < 6 ? "4.5% ARM" : "7.0% FHA";
        rows.push_back({kind, i < 6 ? std::optional<int>(i % 3 + 1) : std::nullopt, group,
                        i < 6 ? subHeadings[i % 3] : "Minimum", FormatMoney(f[i].Cash), FormatMoney(f[i].Total),
                        FormatMoney(f[i].Income)});
    }
    return rows;
}();

TEST(AnalyseLoans, ModelAgreesWithTheWorkedFigures) {
    // By hand: fixed level 1 lends 95000; cash 4.0 % of it plus 5000 down.
    const std::vector<Figures> f = DefaultFigures();
    EXPECT_EQ(f[0].Cash, 0.04 * 95000 + 5000);
    EXPECT_EQ(std::round(f[0].Total * 100), 81062);   // 810.62
    EXPECT_EQ(std::round(f[0].Income * 100), 279524); // 810.62 / 0.29
    // FHA: acquisition 101860, B = 0.95 * 101860 + 500 = 97267, base loan
    // 97250; cash 1.5 % of it plus 101860 - 97250.
    EXPECT_DOUBLE_EQ(f[6].Cash, 0.015 * 97250 + 101860 - 97250);
    EXPECT_EQ(DefaultTable[6].Cash, "6,068");
}

// The figures must come out to the last bit as the formulas are written
// (operation order, 0.01 as a double, the squaring for v^360): a drawn
// table never differs between builds by a dollar on a rounding edge.
TEST(AnalyseLoans, DefaultRecordToTheLastBit) {
    const LoanAnalysis a = AnalyseLoans(BuiltinDefaults());
    EXPECT_EQ(a.SalesPrice, 100000);
    EXPECT_TRUE(a.IncomeRowShown);
    ASSERT_EQ(a.Groups.size(), 3u);
    const std::vector<Figures> model = DefaultFigures();
    ExpectColumns(a, DefaultTable, &model);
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
     {[] {
         // 125000 is in the 125-129 thousand band: allowance 2170.
         const Figures f = ModelFha({125000, 1.25, 0.3}, 2170, 0, 7.0, 0.5, 3.0, 29);
         return Expected{LoanKind::FHA,       std::nullopt,         "7.0% FHA",           "Minimum",
                         FormatMoney(f.Cash), FormatMoney(f.Total), FormatMoney(f.Income)};
     }()}},
};

TEST(AnalyseLoans, FhaAtTheBoundaryByHand) {
    // Acquisition 125000 + 2170; B = 0.95 * 127170 + 500 = 121311.5, base
    // loan 121300: with no closing cost the cash is 127170 - 121300.
    const Figures f = ModelFha({125000, 1.25, 0.3}, 2170, 0, 7.0, 0.5, 3.0, 29);
    EXPECT_EQ(f.Cash, 127170 - 121300);
}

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
