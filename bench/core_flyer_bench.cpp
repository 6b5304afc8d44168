/*
 * Times reading settings and converting a record to and from its image. The settings are read once
 * from a file on disk and once from text in memory, both with the same content, so the two results
 * can be compared. Input is prepared ahead of each timed loop.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "flyer/profile.h"
#include "flyer/record_image.h"
#include "flyer/settings.h"

using namespace porchlit;

namespace {

// A complete settings file: every key the program reads, plus an owner.
std::string CompleteIni() {
    IniFile ini("; Porchlit defaults\r\n[Owner]\r\nName=Pat Banker\r\nCompany=First Lakeside Bank\r\n");
    WriteSettings(BuiltinDefaults(), ini);
    // The doubled backslash puts a backslash and the letter n into the value, not a line break.
    ini.SetString("Special", "Ad", "Be sure to ask about our special loan program\\nfor first time home buyers!");
    return ini.Text();
}

void BM_ReadSettingsFile(benchmark::State& state) {
    std::string dir = (std::filesystem::temp_directory_path() / "porchlit-bench-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so dir names the real folder from here on.
    if (::mkdtemp(dir.data()) == nullptr)
        std::abort();
    const auto path = std::filesystem::path(dir) / "PORCHLIT.INI";
    // Without a saved file the loop would time a different case, so a failure ends the run.
    if (!IniFile(CompleteIni()).Save(path))
        std::abort();
    FlyerRecord record;
    for (auto _ : state) {
        ReadSettings(record, path);
        benchmark::DoNotOptimize(record);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ReadSettingsFile);

void BM_ReadSettingsParsed(benchmark::State& state) {
    const std::string text = CompleteIni();
    FlyerRecord record;
    for (auto _ : state) {
        // The IniFile is built anew on every pass, so its construction is part of the time.
        ReadSettings(record, IniFile(text));
        benchmark::DoNotOptimize(record);
    }
}
BENCHMARK(BM_ReadSettingsParsed);

void BM_RecordToImage(benchmark::State& state) {
    const FlyerRecord record = BuiltinDefaults();
    for (auto _ : state) {
        RecordImage image = ToImage(record);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_RecordToImage);

void BM_RecordFromImage(benchmark::State& state) {
    const RecordImage image = ToImage(BuiltinDefaults());
    for (auto _ : state) {
        FlyerRecord record = FromImage(image);
        benchmark::DoNotOptimize(record);
    }
}
BENCHMARK(BM_RecordFromImage);

} // namespace
