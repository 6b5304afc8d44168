#include "analysis/loan_analysis.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace porchlit {

// Every figure is computed in plain double arithmetic, one rounding per
// operation and in the order written below, so that the flyer's figures are
// the same on every machine. (ISO C++ mode keeps GCC from contracting a*b+c
// into a fused multiply-add; do not build this file with -ffast-math.)

namespace {

constexpr double Percent = 0.01;

bool On(std::uint16_t flag) {
    return flag == 1;
}

// One conventional level, shared by the fixed-rate and ARM groups.
struct Level {
    int Number; // 1..3
    bool Used;
    std::string_view DownPaymentText;
    double DownPayment; // fractions, from GetConventionalRate
    double MortgageInsurance;
    double FrontEndRatio;
};

// The figures' inputs, each field read once: the analysis runs at every
// repaint, and reading a typed number is most of its cost.
struct Inputs {
    double Price, TaxRate, InsuranceRate;
    std::array<Level, 3> Levels;
};

Inputs ReadInputs(const FlyerRecord& r) {
    Inputs in{TextToNumber(Text(r.Price)), TextToNumber(Text(r.TaxRate)), TextToNumber(Text(r.InsuranceRate)), {}};
    const std::uint16_t used[3] = {r.Conventional1, r.Conventional2, r.Conventional3};
    const std::string_view down[3] = {Text(r.DownPayment1), Text(r.DownPayment2), Text(r.DownPayment3)};
    for (int n = 0; n < 3; ++n)
        in.Levels[n] = {n + 1,
                        On(used[n]),
                        down[n],
                        GetConventionalRate(r, 0, n),
                        GetConventionalRate(r, 1, n),
                        GetConventionalRate(r, 2, n)};
    return in;
}

bool AnyLevelUsed(const Inputs& in) {
    return in.Levels[0].Used || in.Levels[1].Used || in.Levels[2].Used;
}

bool IncomeRowShown(const FlyerRecord& r, const Inputs& in) {
    if (On(r.IncludeFHA) && TextToNumber(Text(r.FrontEndRatioFHA)) > 0)
        return true;
    // A typed ratio is never negative and never so small that a hundredth of
    // it is 0, so the fraction is above 0 exactly when the typed number is.
    if (On(r.IncludeFixed) || On(r.IncludeARM))
        for (const Level& level : in.Levels)
            if (level.Used && level.FrontEndRatio > 0)
                return true;
    return false;
}

double MonthlyTax(const Inputs& in) {
    return in.TaxRate * (Percent * in.Price) / 12;
}

// Insurance is on the loan amount, not on the price.
double MonthlyInsurance(const Inputs& in, double loan) {
    return in.InsuranceRate * (loan * Percent) / 12;
}

// The fixed-rate and ARM columns differ only in their cost and rate fields;
// the fixed-rate loan judges the income at its own rate.
struct ConventionalTerms {
    double ClosingCost;
    double Rate;       // monthly
    double Qualifying; // monthly; the rate itself for the fixed-rate loan
    bool HasQualifyingRate;
};

AnalysisColumn ConventionalColumn(const Inputs& in, const ConventionalTerms& terms, const Level& level,
                                  bool incomeRow) {
    AnalysisColumn col;
    col.Level = level.Number;
    col.SubHeading.reserve(level.DownPaymentText.size() + 1);
    col.SubHeading.append(level.DownPaymentText).push_back('%');
    const double price = in.Price;
    if (!(price > 0))
        return col;

    const double loan = (1 - level.DownPayment) * price;
    col.CashToClose = terms.ClosingCost * Percent * loan + (price - loan);
    if (terms.Rate <= 0 || terms.Qualifying <= 0)
        return col;

    const double s = MonthlyTax(in);
    const double u = MonthlyInsurance(in, loan);
    const double v = level.MortgageInsurance * loan / 12;
    const double total = ((s + u) + v) + MonthlyPayment(loan, terms.Rate);
    col.MonthlyTotal = total;

    const double k = level.FrontEndRatio;
    if (incomeRow && k > 0) {
        const double judged = terms.HasQualifyingRate ? ((s + u) + v) + MonthlyPayment(loan, terms.Qualifying) : total;
        col.MonthlyIncome = judged / k;
    }
    return col;
}

AnalysisGroup ConventionalGroup(const Inputs& in, LoanKind kind, std::string_view interest,
                                const ConventionalTerms& terms, bool incomeRow) {
    AnalysisGroup group{kind, std::string(interest), {}};
    group.GroupHeading += kind == LoanKind::Fixed ? "% Fixed" : "% ARM";
    group.Columns.reserve(3);
    for (const Level& level : in.Levels)
        if (level.Used)
            group.Columns.push_back(ConventionalColumn(in, terms, level, incomeRow));
    return group;
}

double MonthlyRate(std::string_view percent) {
    return TextToNumber(percent) * Percent / 12;
}

AnalysisGroup FhaGroup(const FlyerRecord& r, const Inputs& in, bool incomeRow) {
    AnalysisGroup group{LoanKind::FHA, std::string(Text(r.FHAInterest)), {}};
    group.GroupHeading += "% FHA";
    AnalysisColumn& col = group.Columns.emplace_back();
    col.SubHeading = "Minimum";
    const double price = in.Price;
    if (!(price > 0))
        return group;

    const double acquisition = FhaClosingAllowance(price) + price;
    const double base = FhaBaseLoan(price);
    col.CashToClose = ((TextToNumber(Text(r.FHAClosingCost)) * base) * Percent + acquisition) - base;

    // The up-front premium is financed with the loan.
    const double loan = (TextToNumber(Text(r.FHAMortgageInsPremium)) * Percent + 1) * base;
    const double rate = MonthlyRate(Text(r.FHAInterest));
    if (rate <= 0)
        return group;

    const double s = MonthlyTax(in);
    const double u = MonthlyInsurance(in, loan);
    const double v = TextToNumber(Text(r.MortgageInsuranceFHA)) * (loan * Percent) / 12;
    const double total = ((s + u) + v) + MonthlyPayment(loan, rate);
    col.MonthlyTotal = total;

    const double k = TextToNumber(Text(r.FrontEndRatioFHA)) * Percent;
    if (incomeRow && k > 0)
        col.MonthlyIncome = total / k;
    return group;
}

} // namespace

std::string FormatMoney(double amount) {
    // Whole dollars toward zero. 64-bit, so that absurd prices still print
    // their digits; beyond that range the figure sticks at the limit, and a
    // figure that is no number at all prints as 0.
    std::int64_t whole = 0;
    constexpr double Limit = 9223372036854775808.0; // 2^63
    if (std::isnan(amount))
        whole = 0;
    else if (amount >= Limit)
        whole = std::numeric_limits<std::int64_t>::max();
    else if (amount <= -Limit)
        whole = std::numeric_limits<std::int64_t>::min();
    else
        whole = static_cast<std::int64_t>(amount);

    // Magnitude as unsigned, so the most negative value needs no special case.
    std::uint64_t magnitude =
        whole < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(whole) : static_cast<std::uint64_t>(whole);
    char buffer[32];
    char* p = buffer + sizeof buffer;
    int digits = 0;
    do {
        if (digits > 0 && digits % 3 == 0)
            *--p = ',';
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
        ++digits;
    } while (magnitude != 0);
    if (whole < 0)
        *--p = '-';
    return std::string(p, buffer + sizeof buffer);
}

double MonthlyPayment(double principal, double rate) {
    // v^360 by repeated squaring: 360 = 8 + 32 + 64 + 256.
    const double v = 1 / (1 + rate);
    const double v2 = v * v;
    const double v4 = v2 * v2;
    const double v8 = v4 * v4;
    const double v16 = v8 * v8;
    const double v32 = v16 * v16;
    const double v64 = v32 * v32;
    const double v128 = v64 * v64;
    const double v256 = v128 * v128;
    const double w = ((v8 * v32) * v64) * v256;
    return (principal * rate) / (1 - w);
}

double FhaClosingAllowance(double price) {
    // Allowance by whole thousands of the price, in bands of five thousand:
    // the first band whose upper bound lies above the thousands applies.
    static constexpr std::array<double, 33> Allowance{1070, 1130, 1190, 1250, 1310, 1370, 1430, 1490, 1560, 1620, 1680,
                                                      1740, 1800, 1860, 1920, 1980, 2040, 2100, 2170, 2180, 2190, 2200,
                                                      2210, 2220, 2230, 2240, 2250, 2260, 2270, 2280, 2290, 2300, 2310};
    const double thousands = std::trunc(price / 1000);
    for (std::size_t i = 0; i < Allowance.size(); ++i)
        if (thousands < 40 + 5 * static_cast<double>(i))
            return Allowance[i];
    return 2320;
}

double FhaBaseLoan(double price) {
    const double acquisition = FhaClosingAllowance(price) + price;
    // The sales price, not the acquisition cost, picks the formula.
    const double b = price > 125000 ? acquisition * 0.9 + 6750 : 0.95 * acquisition + 500;
    return 50 * std::trunc(b / 50);
}

LoanAnalysis AnalyseLoans(const FlyerRecord& record) {
    const Inputs in = ReadInputs(record);
    LoanAnalysis result;
    result.SalesPrice = in.Price;
    result.IncomeRowShown = IncomeRowShown(record, in);
    const bool incomeRow = result.IncomeRowShown;
    result.Groups.reserve(3);

    if (On(record.IncludeFixed) && AnyLevelUsed(in)) {
        const double rate = MonthlyRate(Text(record.FixedInterest));
        result.Groups.push_back(ConventionalGroup(in, LoanKind::Fixed, Text(record.FixedInterest),
                                                  {TextToNumber(Text(record.FixedClosingCost)), rate, rate, false},
                                                  incomeRow));
    }
    if (On(record.IncludeARM) && AnyLevelUsed(in))
        result.Groups.push_back(
            ConventionalGroup(in, LoanKind::ARM, Text(record.ARMInterest),
                              {TextToNumber(Text(record.ARMClosingCost)), MonthlyRate(Text(record.ARMInterest)),
                               MonthlyRate(Text(record.ARMQualifyingRate)), true},
                              incomeRow));
    if (On(record.IncludeFHA))
        result.Groups.push_back(FhaGroup(record, in, incomeRow));
    return result;
}

} // namespace porchlit
