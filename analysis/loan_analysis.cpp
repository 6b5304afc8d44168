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

double MonthlyRate(double percent) {
    return percent * Percent / 12;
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

// The fixed-rate and ARM columns differ only in their cost and rate fields;
// the fixed-rate loan judges the income at its own rate.
struct ConventionalTerms {
    bool Included;
    std::string_view Interest; // as typed, for the heading
    double ClosingCost;
    double Rate;       // monthly
    double Qualifying; // monthly; the rate itself for the fixed-rate loan
    bool HasQualifyingRate;
};

// The FHA fields, every percentage as typed.
struct FhaTerms {
    bool Included;
    std::string_view Interest; // as typed, for the heading
    double Rate;               // monthly
    double ClosingCost;
    double Premium;
    double MortgageInsurance;
    double FrontEndRatio;
};

// Every number the figures use, each field read once and all of them here:
// the analysis runs at every repaint, and reading a typed number is most of
// its cost. Nothing past ReadInputs looks at the record.
struct Inputs {
    double Price, TaxRate, InsuranceRate;
    std::array<Level, 3> Levels;
    ConventionalTerms Fixed, ARM;
    FhaTerms FHA;
};

Inputs ReadInputs(const FlyerRecord& r) {
    Inputs in{};
    in.Price = TextToNumber(Text(r.Price));
    in.TaxRate = TextToNumber(Text(r.TaxRate));
    in.InsuranceRate = TextToNumber(Text(r.InsuranceRate));

    const std::uint16_t used[3] = {r.Conventional1, r.Conventional2, r.Conventional3};
    const std::string_view down[3] = {Text(r.DownPayment1), Text(r.DownPayment2), Text(r.DownPayment3)};
    for (int n = 0; n < 3; ++n)
        in.Levels[n] = {n + 1,
                        On(used[n]),
                        down[n],
                        GetConventionalRate(r, 0, n),
                        GetConventionalRate(r, 1, n),
                        GetConventionalRate(r, 2, n)};

    const double fixedRate = MonthlyRate(TextToNumber(Text(r.FixedInterest)));
    in.Fixed = {
        On(r.IncludeFixed), Text(r.FixedInterest), TextToNumber(Text(r.FixedClosingCost)), fixedRate, fixedRate, false};
    in.ARM = {On(r.IncludeARM),
              Text(r.ARMInterest),
              TextToNumber(Text(r.ARMClosingCost)),
              MonthlyRate(TextToNumber(Text(r.ARMInterest))),
              MonthlyRate(TextToNumber(Text(r.ARMQualifyingRate))),
              true};
    in.FHA = {On(r.IncludeFHA),
              Text(r.FHAInterest),
              MonthlyRate(TextToNumber(Text(r.FHAInterest))),
              TextToNumber(Text(r.FHAClosingCost)),
              TextToNumber(Text(r.FHAMortgageInsPremium)),
              TextToNumber(Text(r.MortgageInsuranceFHA)),
              TextToNumber(Text(r.FrontEndRatioFHA))};
    return in;
}

bool AnyLevelUsed(const Inputs& in) {
    return in.Levels[0].Used || in.Levels[1].Used || in.Levels[2].Used;
}

bool IncomeRowShown(const Inputs& in) {
    if (in.FHA.Included && in.FHA.FrontEndRatio > 0)
        return true;
    // A typed ratio is never negative and never so small that a hundredth of
    // it is 0, so the fraction is above 0 exactly when the typed number is.
    if (in.Fixed.Included || in.ARM.Included)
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

AnalysisGroup ConventionalGroup(const Inputs& in, LoanKind kind, const ConventionalTerms& terms, bool incomeRow) {
    AnalysisGroup group{kind, std::string(terms.Interest), {}};
    group.GroupHeading += kind == LoanKind::Fixed ? "% Fixed" : "% ARM";
    group.Columns.reserve(3);
    for (const Level& level : in.Levels)
        if (level.Used)
            group.Columns.push_back(ConventionalColumn(in, terms, level, incomeRow));
    return group;
}

AnalysisGroup FhaGroup(const Inputs& in, bool incomeRow) {
    const FhaTerms& fha = in.FHA;
    AnalysisGroup group{LoanKind::FHA, std::string(fha.Interest), {}};
    group.GroupHeading += "% FHA";
    AnalysisColumn& col = group.Columns.emplace_back();
    col.SubHeading = "Minimum";
    const double price = in.Price;
    if (!(price > 0))
        return group;

    const double acquisition = FhaClosingAllowance(price) + price;
    const double base = FhaBaseLoan(price);
    col.CashToClose = ((fha.ClosingCost * base) * Percent + acquisition) - base;

    // The up-front premium is financed with the loan.
    const double loan = (fha.Premium * Percent + 1) * base;
    if (fha.Rate <= 0)
        return group;

    const double s = MonthlyTax(in);
    const double u = MonthlyInsurance(in, loan);
    const double v = fha.MortgageInsurance * (loan * Percent) / 12;
    const double total = ((s + u) + v) + MonthlyPayment(loan, fha.Rate);
    col.MonthlyTotal = total;

    const double k = fha.FrontEndRatio * Percent;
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
    result.IncomeRowShown = IncomeRowShown(in);
    const bool incomeRow = result.IncomeRowShown;
    result.Groups.reserve(3);

    if (in.Fixed.Included && AnyLevelUsed(in))
        result.Groups.push_back(ConventionalGroup(in, LoanKind::Fixed, in.Fixed, incomeRow));
    if (in.ARM.Included && AnyLevelUsed(in))
        result.Groups.push_back(ConventionalGroup(in, LoanKind::ARM, in.ARM, incomeRow));
    if (in.FHA.Included)
        result.Groups.push_back(FhaGroup(in, incomeRow));
    return result;
}

} // namespace porchlit
