// One page of a hostile document on each device the program draws on: the
// screen (an image at 96 dpi), a PDF, and a printer (a 600-dpi paged device).
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "render/flyer_page.h"

namespace {

using namespace porchlit;

constexpr FlyerOwner Owner{"Pat Banker", "First Lending Co"};

// Every kind starts from the defaults and carries the same hostile texts; the kind only decides
// what is done to the fonts on top. Kind 0 has no case of its own, so it ends in the default
// branch with the texts alone.
FlyerRecord Hostile(int kind) {
    FlyerRecord r = BuiltinDefaults();
    std::string every;
    // The counter is an int because a char could not reach 256 to end the loop. Zero is left out,
    // so the text has 255 bytes and byte b sits at index b - 1.
    for (int b = 1; b < 256; ++b)
        every += static_cast<char>(b);
    SetText(r.Realtor, every);
    SetText(r.SpecialAd, every);
    // Index 128 holds byte 129, so this text is the upper 127 bytes, 129 to 255.
    SetText(r.Location, every.substr(128));
    switch (kind) {
    case 1: // unknown faces
        for (int slot = 0; slot < FontSlotCount; ++slot)
            SetText(r.Fonts[slot].FaceName, slot % 2 ? "No Such Face Anywhere" : "\xFF\xFE");
        break;
    case 2:
        for (FontSpec& f : r.Fonts)
            f.PointSize = 32767;
        break;
    case 3:
        for (FontSpec& f : r.Fonts)
            f.PointSize = -32768;
        break;
    case 4:
        for (FontSpec& f : r.Fonts)
            f.PointSize = 1;
        break;
    default:
        break;
    }
    return r;
}

// The order must match the cases in Hostile, and kind must be 0 to 4, as nothing checks the index.
// The DenseRange(0, 4) of each benchmark keeps to that.
const char* Name(int kind) {
    static const char* names[] = {"every byte", "unknown faces", "size 32767", "size -32768", "size 1"};
    return names[kind];
}

void BM_HostilePageOnScreen(benchmark::State& state) {
    const FlyerRecord record = Hostile(static_cast<int>(state.range(0)));
    const QSize size = PagePixelSize(96);
    // The image is made once outside the loop, so its allocation is not timed; the painter is made
    // and ended in each pass.
    QImage image(size, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        RenderPage(painter, PageMapping{96, 96, {0, 0}}, record, Owner);
    }
    state.SetLabel(Name(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_HostilePageOnScreen)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_HostilePagePdf(benchmark::State& state) {
    const FlyerRecord record = Hostile(static_cast<int>(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath("hostile.pdf");
    for (auto _ : state)
        benchmark::DoNotOptimize(ExportPdf(path, record, Owner));
    state.SetLabel(Name(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_HostilePagePdf)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_HostilePagePrinter(benchmark::State& state) {
    const FlyerRecord record = Hostile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The buffer is declared before the writer so that it is destroyed after it: the writer
        // still needs its device when it finishes the PDF.
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QPdfWriter printer(&out);
        printer.setResolution(600);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        RenderToPagedDevice(printer, record, Owner);
    }
    state.SetLabel(Name(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_HostilePagePrinter)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

} // namespace
