#pragma once

#include <optional>
#include <string>
#include <vector>

#include "flyer/flyer_record.h"

namespace porchlit {

using porchlit::TextToNumber; // lives with the record; the analysis is its main user

enum class LoanKind { Fixed, ARM, FHA };

struct AnalysisColumn {
    std::optional<int> Level; // 1..3 for Fixed and ARM, none for FHA
    std::string SubHeading;   // Windows-1252 bytes
    std::optional<double> CashToClose;
    std::optional<double> MonthlyTotal;
    std::optional<double> MonthlyIncome;
};

struct AnalysisGroup {
    LoanKind Kind;
    std::string GroupHeading; // Windows-1252 bytes
    std::vector<AnalysisColumn> Columns;
};

struct LoanAnalysis {
    double SalesPrice = 0;
    bool IncomeRowShown = false;
    std::vector<AnalysisGroup> Groups; // always in the order Fixed, ARM, FHA
};

// Whole dollars toward zero with thousands commas: 1234567.8 -> "1,234,567",
// -1234 -> "-1,234". Held in 64 bits; beyond that range the text sticks at
// the 64-bit limit, and NaN gives "0".
std::string FormatMoney(double amount);

// Level payment of a 360-month loan; rate is the monthly rate (> 0).
double MonthlyPayment(double principal, double rate);

// The FHA closing-cost allowance for a sales price.
double FhaClosingAllowance(double price);

// The FHA base loan for a sales price: the largest the FHA formula allows,
// rounded down to a multiple of $50 (before the financed premium).
double FhaBaseLoan(double price);

LoanAnalysis AnalyseLoans(const FlyerRecord& record);

} // namespace porchlit
