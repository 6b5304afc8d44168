// Reading settings files nobody should have written: how long the program
// takes before a new document window can show.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "flyer/settings.h"

using namespace porchlit;

namespace {

std::string HostileIni(int kind) {
    switch (kind) {
    case 0: { // 10 MB of lines, the keys after them
        std::string s = "[Loan]\r\n";
        while (s.size() < 10'000'000)
            s += "Junk=filler filler filler filler filler\r\n";
        return s + "FixedInterest=6.5\r\n";
    }
    case 1: // one line of 1 MB
        return "[Property]\r\nLocation=" + std::string(1'000'000, 'x') + "\r\n";
    case 2: { // NUL bytes everywhere
        std::string s;
        for (int i = 0; i < 20000; ++i)
            s += std::string("[Fonts]\r\nTitle=Arial\0,9\r\n\0\0\0", 28);
        return s;
    }
    case 3: // no line end at the end
        return "[Loan]\r\nARMInterest=3.5";
    case 4: // 10 MB of nothing but line ends
        return "[Loan]\n" + std::string(10'000'000, '\n') + "FixedInterest=6.5\n";
    case 5: { // 10 MB of keys, every one of another name
        std::string s = "[Loan]\n";
        for (int i = 0; s.size() < 10'000'000; ++i)
            s += "key" + std::to_string(i) + "=v\n";
        return s;
    }
    default: { // CR-only line ends, 1 MB of them
        std::string s;
        while (s.size() < 1'000'000)
            s += "[Loan]\rARMInterest=3.5\rFHAInterest=6\r";
        return s;
    }
    }
}

void BM_ReadHostileSettings(benchmark::State& state) {
    static const char* names[] = {
        "10 MB",  "1 MB line", "NUL bytes", "no final line end", "10 MB of line ends", "10 MB of distinct keys",
        "CR only"};
    std::string dir = (std::filesystem::temp_directory_path() / "porchlit-bench-XXXXXX").string();
    if (::mkdtemp(dir.data()) == nullptr)
        std::abort();
    const auto path = std::filesystem::path(dir) / "PORCHLIT.INI";
    const std::string text = HostileIni(static_cast<int>(state.range(0)));
    std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    FlyerRecord record;
    for (auto _ : state) {
        ReadSettings(record, path);
        benchmark::DoNotOptimize(record);
    }
    state.SetLabel(names[state.range(0)]);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ReadHostileSettings)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

} // namespace
