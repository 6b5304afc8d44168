#include <benchmark/benchmark.h>

#include "analysis/draw_flyer.h"
#include "analysis/draw_text.h"
#include "analysis/recording_surface.h"

namespace porchlit {
namespace {

// The whole page, analysis included, as the view draws it at every paint.
void BM_DrawFlyer(benchmark::State& state) {
    const FlyerRecord record = BuiltinDefaults();
    RecordingSurface surface;
    for (auto _ : state) {
        surface.Clear();
        SectionRects sections = DrawFlyer(record, "Jane Doe", "Acme Mortgage", surface);
        benchmark::DoNotOptimize(sections);
    }
}
BENCHMARK(BM_DrawFlyer);

// The longest wrapped text of the page on its own.
void BM_DrawTextWrap(benchmark::State& state) {
    const std::string_view text =
        "These examples do not represent actual loan products and are for comparison purposes only.  Cash required "
        "does not include specify reserves as may be required by certain lenders.  Calculations should be verified "
        "by a person qualified to do so.";
    RecordingSurface surface;
    surface.SelectFont({"Times New Roman", -200});
    for (auto _ : state) {
        surface.Clear();
        benchmark::DoNotOptimize(
            surface.DrawText({1440, 0, 10800, 2000}, text, DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX));
    }
}
BENCHMARK(BM_DrawTextWrap);

} // namespace
} // namespace porchlit
