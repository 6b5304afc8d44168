// Painting and exporting the flyer with the real fonts. Needs a GUI
// application, so this file brings its own main (offscreen).
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>

#include "render/flyer_page.h"
#include "render/page_batch.h"

namespace {

using namespace porchlit;

constexpr FlyerOwner Owner{"Pat Banker", "First Lending Co"};

void BM_PaintFlyer1700x2200(benchmark::State& state) {
    FlyerRecord record = BuiltinDefaults();
    QImage image(PagePixelSize(200), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        RenderPage(painter, PageMapping{200, 200, {0, 0}}, record, Owner);
    }
}
BENCHMARK(BM_PaintFlyer1700x2200)->Unit(benchmark::kMillisecond);

std::vector<PageExport> Batch(const QTemporaryDir& dir, PageFormat format) {
    std::vector<PageExport> pages;
    for (int i = 0; i < 100; ++i) {
        PageExport page{dir.filePath(QString::number(i) + (format == PageFormat::Pdf ? ".pdf" : ".png")), format,
                        BuiltinDefaults()};
        SetText(page.Record.Location, std::to_string(100 + i) + " Main Street, Ourtown");
        pages.push_back(page);
    }
    return pages;
}

// A batch of 100 documents, as --output-dir renders them; per_flyer is the
// wall time per document. Arg: threads (0 = one per core, 1 = serial).
// Measure the one-core figure under `taskset -c 0`.
void BM_ExportPdfBatchOf100(benchmark::State& state) {
    QTemporaryDir dir;
    std::vector<PageExport> pages = Batch(dir, PageFormat::Pdf);
    for (auto _ : state)
        ExportPages(pages, 150, Owner, static_cast<int>(state.range(0)));
    state.counters["per_flyer"] = benchmark::Counter(double(state.iterations()) * pages.size(),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ExportPdfBatchOf100)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same batch written one file at a time, each embedding its own fonts:
// what the batch saves.
void BM_ExportPdfOneByOne(benchmark::State& state) {
    QTemporaryDir dir;
    std::vector<PageExport> pages = Batch(dir, PageFormat::Pdf);
    for (auto _ : state)
        for (const PageExport& page : pages)
            benchmark::DoNotOptimize(ExportPdf(page.Path, page.Record, Owner).Ok);
    state.counters["per_flyer"] = benchmark::Counter(double(state.iterations()) * pages.size(),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ExportPdfOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime();

// --combine: 100 flyers as the pages of one PDF; per_page is the wall time
// per page.
void BM_ExportCombinedPdf100(benchmark::State& state) {
    QTemporaryDir dir;
    std::vector<FlyerRecord> records;
    for (const PageExport& page : Batch(dir, PageFormat::Pdf))
        records.push_back(page.Record);
    for (auto _ : state)
        if (!ExportCombinedPdf(dir.filePath("all.pdf"), records, Owner)) {
            state.SkipWithError("the export failed");
            break;
        }
    state.counters["per_page"] = benchmark::Counter(double(state.iterations()) * records.size(),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ExportCombinedPdf100)->Unit(benchmark::kMillisecond)->UseRealTime();

// One PNG at 150 dpi. Arg 0: the default flyer, black on white (painted in
// grey); 1: a red title (painted in colour).
void BM_ExportPng150Dpi(benchmark::State& state) {
    QTemporaryDir dir;
    FlyerRecord record = BuiltinDefaults();
    if (state.range(0) == 1)
        record.Fonts[SlotTitle].Color = 0x0000FF;
    for (auto _ : state)
        if (!ExportPng(dir.filePath("flyer.png"), 150, record, Owner)) {
            state.SkipWithError("the export failed");
            break;
        }
}
BENCHMARK(BM_ExportPng150Dpi)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A batch of 100 PNGs at 150 dpi; per_flyer as above.
void BM_ExportPngBatchOf100(benchmark::State& state) {
    QTemporaryDir dir;
    std::vector<PageExport> pages = Batch(dir, PageFormat::Png);
    for (auto _ : state)
        ExportPages(pages, 150, Owner, static_cast<int>(state.range(0)));
    state.counters["per_flyer"] = benchmark::Counter(double(state.iterations()) * pages.size(),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ExportPngBatchOf100)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole command, start to exit, as a user runs it.
void BM_ProcessRenderPdf(benchmark::State& state) {
    QTemporaryDir dir;
    QString program = QCoreApplication::applicationDirPath() + "/porchlit-render";
    for (auto _ : state) {
        QProcess p;
        p.start(program, {"-o", dir.filePath("flyer.pdf")});
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            state.SkipWithError("porchlit-render failed");
            break;
        }
    }
}
BENCHMARK(BM_ProcessRenderPdf)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
