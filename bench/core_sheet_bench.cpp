#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstring>
#include <string>

#include "sheet/sheet_reader.h"

using namespace porchlit;

namespace {

// A sheet as an agent's spreadsheet writes it, made row by row as it is
// read: a Name column, money with grouping, percent cells, an ignored
// column, so every rule of a row is on the way.
class GeneratedSheet final : public SheetSource {
public:
    explicit GeneratedSheet(long rows) : Rows(rows) { Pending = "Name,Location,Sales Price,FixedInterest,MLS#\r\n"; }

    long Read(char* buffer, std::size_t size) override {
        while (Pending.size() - At < size && Made < Rows) {
            ++Made;
            std::string n = std::to_string(Made);
            Pending += "house-" + n + ",\"" + n + " Elm Street, Ourtown\",\"$" + std::to_string(100 + Made % 900) +
                       ",000.00\",6." + std::to_string(Made % 100) + "%,MLS" + n + "\r\n";
        }
        std::size_t n = std::min(size, Pending.size() - At);
        std::memcpy(buffer, Pending.data() + At, n);
        At += n;
        if (At > (1u << 20)) {
            Pending.erase(0, At);
            At = 0;
        }
        return static_cast<long>(n);
    }

private:
    long Rows, Made = 0;
    std::string Pending;
    std::size_t At = 0;
};

// Rows a second through the whole reader, and the process's peak memory
// after it: the reader's own share stays flat, only the names it must
// remember grow with the sheet.
void BM_ReadSheetRows(benchmark::State& state) {
    const FlyerRecord base = BuiltinDefaults();
    for (auto _ : state) {
        GeneratedSheet sheet(state.range(0));
        SheetReader reader(sheet, base);
        if (reader.Start() != HeaderStatus::Ok)
            state.SkipWithError("header refused");
        ListingRow row;
        while (reader.Next(row))
            benchmark::DoNotOptimize(row);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024;
}
BENCHMARK(BM_ReadSheetRows)->Arg(1000)->Arg(100000)->Arg(2000000)->Unit(benchmark::kMillisecond);

} // namespace
