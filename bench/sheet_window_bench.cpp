// The listing-sheet window with a sheet of 10,000 rows: how long the
// event loop is held up at most while the window reads the sheet, and
// while Save PDFs writes its files. A 1 ms timer runs beside the work; the
// longest gap between its ticks is the longest the window could not
// answer the user. Print All is measured the same way, into a PDF file.
// Save PDFs runs each step on a worker; its step length is how long Cancel
// may take to stop it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "dialogs/prompts.h"
#include "flyer/flyer_record.h"
#include "shell/sheet_export.h"
#include "shell/sheet_reading.h"
#include "shell/sheet_window.h"

namespace {

using namespace porchlit;

QApplication& Gui() {
    static int argc = 1;
    static char name[] = "bench_sheet";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

const QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

// A sheet as an agent's spreadsheet writes it: a name, an address with a
// comma, a price with grouping, a few rates and one column no flyer has.
std::string Sheet(int rows) {
    const std::string path = Folder().filePath(QStringLiteral("rows-%1.csv").arg(rows)).toStdString();
    std::ofstream out(path, std::ios::binary);
    out << "Name,Location,Price,TaxRate,FixedInterest,DownPayment1,MLS#\r\n";
    for (int i = 1; i <= rows; ++i)
        out << "house-" << i << ",\"" << i << " Elm Street, Ourtown\",\"$" << 100 + i % 900 << ",000\",1.1,"
            << 5 + i % 3 << ".25,10," << 900000 + i << "\r\n";
    return path;
}

// Records the longest gap between the ticks of a 1 ms timer.
class Stall {
public:
    Stall() {
        QObject::connect(&Tick, &QTimer::timeout, [this] { Longest = std::max(Longest, Clock.restart()); });
        Tick.setInterval(1);
        Clock.start();
        Tick.start();
    }
    qint64 LongestMs() const { return Longest; }

private:
    QTimer Tick;
    QElapsedTimer Clock;
    qint64 Longest = 0;
};

// Cancels every dialog but the print dialog, which prints into PdfFile.
class NoPrompts final : public Prompts {
public:
    QString PdfFile;
    int MessageBox(const MessageBoxCall&, QMessageBox&) override { return 1; }
    int Exec(QDialog& dialog) override {
        auto* print = qobject_cast<QPrintDialog*>(&dialog);
        if (!print || PdfFile.isEmpty())
            return QDialog::Rejected;
        print->printer()->setOutputFormat(QPrinter::PdfFormat);
        print->printer()->setOutputFileName(PdfFile);
        return QDialog::Accepted;
    }
    void ProgressShown(QProgressDialog&) override {}
};

void ReadTenThousandRows(benchmark::State& state) {
    Gui();
    const std::string path = Sheet(10000);
    NoPrompts prompts;
    std::unique_ptr<QPrinter> printer;
    std::string owner, company, pdfFolder;
    qint64 longest = 0;
    int rows = 0;
    for (auto _ : state) {
        SheetContext context{prompts, printer, {}, owner, company, BuiltinDefaults(), std::nullopt, pdfFolder};
        SheetWindow window(
            std::move(context), QString::fromStdString(path),
            [path](const FlyerRecord& base, QString& message) { return SheetReading::Open(path, base, message); });
        window.show();
        QApplication::processEvents();
        Stall stall;
        QString message;
        if (!window.Start(message)) {
            state.SkipWithError("the sheet was not read");
            break;
        }
        while (!window.Loaded())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        longest = std::max(longest, stall.LongestMs());
        rows = window.Model().rowCount();
    }
    state.counters["rows"] = rows;
    state.counters["longest_stall_ms"] = static_cast<double>(longest);
}
BENCHMARK(ReadTenThousandRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void PrintAllTenThousandRows(benchmark::State& state) {
    Gui();
    const std::string path = Sheet(10000);
    NoPrompts prompts;
    prompts.PdfFile = Folder().filePath(QStringLiteral("all.pdf"));
    std::unique_ptr<QPrinter> printer;
    std::string owner, company, pdfFolder;
    qint64 longest = 0;
    for (auto _ : state) {
        SheetContext context{prompts, printer, {}, owner, company, BuiltinDefaults(), std::nullopt, pdfFolder};
        SheetWindow window(
            std::move(context), QString::fromStdString(path),
            [path](const FlyerRecord& base, QString& message) { return SheetReading::Open(path, base, message); });
        window.show();
        QString message;
        if (!window.Start(message)) {
            state.SkipWithError("the sheet was not read");
            break;
        }
        while (!window.Loaded())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        Stall stall;
        window.PrintButton()->click();
        QApplication::processEvents();
        longest = std::max(longest, stall.LongestMs());
    }
    state.counters["longest_stall_ms"] = static_cast<double>(longest);
}
BENCHMARK(PrintAllTenThousandRows)->Unit(benchmark::kMillisecond)->Iterations(1);

void SavePdfsInSteps(benchmark::State& state) {
    Gui();
    const int files = static_cast<int>(state.range(0));
    FlyerRecord record = BuiltinDefaults();
    qint64 longest = 0, longestStep = 0, total = 0;
    for (auto _ : state) {
        QTemporaryDir out;
        std::vector<PageExport> pages;
        for (int i = 0; i < files; ++i)
            pages.push_back({out.filePath(QStringLiteral("house-%1.pdf").arg(i)), PageFormat::Pdf, record});
        PdfExportSteps job(std::move(pages), "Pat Lender", "First Ourtown Mortgage");
        NoPrompts prompts;
        Stall stall;
        QElapsedTimer all;
        all.start();
        // As Save PDFs runs it: each step on a worker, the window's loop
        // running meanwhile.
        RunSteps(
            prompts, nullptr, QStringLiteral("Save PDFs"), job.Total(),
            [&job, &longestStep] {
                QElapsedTimer step;
                step.start();
                const bool more = job.Step();
                longestStep = std::max(longestStep, step.elapsed());
                return more;
            },
            [&job] { return job.Done(); }, StepThread::Worker);
        total += all.elapsed();
        QApplication::processEvents();
        longest = std::max(longest, stall.LongestMs());
    }
    state.counters["longest_step_ms"] = static_cast<double>(longestStep);
    state.counters["longest_stall_ms"] = static_cast<double>(longest);
    state.counters["per_flyer_ms"] =
        static_cast<double>(total) / static_cast<double>(files) / static_cast<double>(state.iterations());
}
BENCHMARK(SavePdfsInSteps)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
