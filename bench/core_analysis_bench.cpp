/*
 * Times the loan figures of the built-in default record, first alone and then with their
 * conversion to text. Both benchmarks build the record before the timed loop, so its construction
 * is not counted.
 */
#include <benchmark/benchmark.h>

#include "analysis/loan_analysis.h"

using namespace porchlit;

namespace {

// What every repaint of a flyer costs in figures.
void BM_AnalyseLoansDefault(benchmark::State& state) {
    const FlyerRecord record = BuiltinDefaults();
    for (auto _ : state) {
        LoanAnalysis analysis = AnalyseLoans(record);
        benchmark::DoNotOptimize(analysis);
    }
}
BENCHMARK(BM_AnalyseLoansDefault);

// The figures and their texts, as the table draws them.
void BM_AnalyseAndFormatDefault(benchmark::State& state) {
    const FlyerRecord record = BuiltinDefaults();
    for (auto _ : state) {
        const LoanAnalysis analysis = AnalyseLoans(record);
        std::size_t chars = 0;
        // Figures a column lacks are skipped. Adding up the text lengths makes one result depend
        // on the formatting, so the compiler cannot discard it as unused.
        for (const AnalysisGroup& group : analysis.Groups)
            for (const AnalysisColumn& column : group.Columns)
                for (const auto& figure : {column.CashToClose, column.MonthlyTotal, column.MonthlyIncome})
                    if (figure)
                        chars += FormatMoney(*figure).size();
        benchmark::DoNotOptimize(chars);
    }
}
BENCHMARK(BM_AnalyseAndFormatDefault);

} // namespace
