#include "shell/print_out.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageRanges>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>

#include <utility>

#include <dlfcn.h>

#include <cups/cups.h>

#include "dialogs/message_box.h"
#include "dialogs/prompts.h"
#include "render/flyer_page.h"
#include "shell/print_setup.h"

namespace porchlit {

namespace {

int& RunningCommands() {
    static int running = 0;
    return running;
}

// Holds the printer object for the length of one print command.
struct CommandScope {
    CommandScope() { ++RunningCommands(); }
    ~CommandScope() { --RunningCommands(); }
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;
};

bool PrintsToFile(const QPrinter& printer) {
    return !printer.outputFileName().isEmpty();
}

QString Destination(const QPrinter& printer) {
    if (PrintsToFile(printer))
        return printer.outputFileName();
    return printer.printerName();
}

void ReportFailure(Prompts& prompts, QWidget* parent, const QString& title, const QString& reason) {
    MessageBox(prompts, parent, QStringLiteral("\"%1\" was not printed.\r%2").arg(title, reason),
               QStringLiteral("Print Error"), MB_OK | MB_ICONHAND);
}

QString StartFailure(const QPrinter& printer) {
    if (PrintsToFile(printer))
        return QStringLiteral("The file \"%1\" could not be written.").arg(printer.outputFileName());
    return QStringLiteral("The printer \"%1\" could not be started.").arg(printer.printerName());
}

// Qt's print dialog on X11 shows its page range box whatever the options
// say, setting it visible again each time it is shown; with nothing to
// choose, the box goes once the dialog is up.
//
// It also fills its output file from the printer each time it is shown;
// the document's own PDF name goes into that box once it is up, so that
// neither Qt's guess (the home folder plus the caption, a path that does
// not exist for a document with a file) nor the last document's name is
// proposed.
class PrintDialogFixes : public QObject {
public:
    PrintDialogFixes(bool hideRange, QString pdfFile) : HideRange(hideRange), PdfFile(std::move(pdfFile)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* dialog = static_cast<QWidget*>(watched);
        if (HideRange)
            if (auto* range = dialog->findChild<QWidget*>(QStringLiteral("gbPrintRange")))
                range->hide();
        if (!PdfFile.isEmpty())
            if (auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename")))
                file->setText(PdfFile);
        return false;
    }

private:
    bool HideRange;
    QString PdfFile;
};

// Runs the print dialog with what the printout lets it offer.
bool RunPrintDialog(Prompts& prompts, QPrinter& printer, QWidget* parent, const APXPrintOut& printout) {
    int minPage = 0, maxPage = 0, selFrom = 0, selTo = 0;
    printout.GetDialogInfo(minPage, maxPage, selFrom, selTo);
    QPrintDialog dialog(&printer, parent);
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintToFile |
                                                       QAbstractPrintDialog::PrintShowPageSize |
                                                       QAbstractPrintDialog::PrintCollateCopies;
    if (maxPage > 0) {
        options |= QAbstractPrintDialog::PrintPageRange;
        dialog.setMinMax(minPage, maxPage);
    }
    if (selFrom > 0 && selTo >= selFrom)
        options |= QAbstractPrintDialog::PrintSelection;
    dialog.setOptions(options);
    PrintDialogFixes fixes(!(options & QAbstractPrintDialog::PrintPageRange), printout.PdfFile());
    dialog.installEventFilter(&fixes);
    dialog.setWindowTitle(QStringLiteral("Print"));
    return prompts.Exec(dialog) == QDialog::Accepted;
}

} // namespace

std::unique_ptr<QPrinter> NewPrinter() {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Without a system printer Qt falls back to a PDF file on the locale's
    // paper; the flyer is a Letter page, so such a file is Letter too.
    if (printer->outputFormat() == QPrinter::PdfFormat)
        printer->setPageSize(QPageSize(QPageSize::Letter));
    return printer;
}

QPrinter& EnsurePrinter(std::unique_ptr<QPrinter>& printer) {
    if (!printer)
        printer = NewPrinter();
    return *printer;
}

bool PrinterUsable(const QPrinter& printer) {
    return printer.outputFormat() == QPrinter::PdfFormat || printer.isValid();
}

PrintDevice DeviceOf(const QPrinter& printer) {
    return PrintDevice{PagedDeviceMapping(printer)};
}

APXPrintOut::APXPrintOut(const QString& title, const ViewSource& view, const QString& pdfFile)
    : TitleText(title), View(view), PdfName(pdfFile) {}

QString ProposedPdfFile(const std::string& documentPath, const QString& caption) {
    if (documentPath.empty())
        return QDir::home().filePath(caption + QStringLiteral(".pdf"));
    const QFileInfo document(QFile::decodeName(documentPath.c_str()));
    return document.dir().filePath(document.completeBaseName() + QStringLiteral(".pdf"));
}

void APXPrintOut::GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage) const {
    minPage = maxPage = selFromPage = selToPage = 0;
}

void APXPrintOut::PrintPage(QPainter& dc, const PrintDevice& device, int /*page*/) {
    if (!View.Record)
        return;
    static const std::string none;
    DrawRecord(dc, device, *View.Record,
               FlyerOwner{View.OwnerName ? *View.OwnerName : none, View.OwnerCompany ? *View.OwnerCompany : none});
}

void APXPrintOut::DrawRecord(QPainter& dc, const PrintDevice& device, const FlyerRecord& record, FlyerOwner owner) {
    dc.save();
    ApplyPageMapping(dc, device.Page);
    // The rectangles are the printer's, not the view's: dropped.
    (void)RenderFlyer(dc, record, owner, device.ColorDepth);
    dc.restore();
}

QString CupsJobRefusal(const QPrinter& printer) {
    if (PrintsToFile(printer))
        return {};
    // The CUPS library is Qt's print plugin's, loaded when a job went to
    // CUPS; it is not linked into the program, which would load it and its
    // chain of network and security libraries before the first window.
    // Where it is not loaded, no job went to CUPS and none was refused.
    void* cups = dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (cups == nullptr)
        return {};
    auto lastError = reinterpret_cast<decltype(&cupsLastError)>(dlsym(cups, "cupsLastError"));
    auto lastErrorString = reinterpret_cast<decltype(&cupsLastErrorString)>(dlsym(cups, "cupsLastErrorString"));
    QString refusal;
    if (lastError && lastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
        const char* reason = lastErrorString ? lastErrorString() : nullptr;
        refusal =
            reason && *reason ? QString::fromLocal8Bit(reason) : QStringLiteral("The printing system refused the job.");
    }
    dlclose(cups);
    return refusal;
}

PrintResult Print(Prompts& prompts, QPrinter& printer, QWidget* parent, APXPrintOut& printout, bool prompt,
                  const std::optional<QPageSize>& paper, const JobCheck& check) {
    printer.setDocName(printout.Title());
    if (prompt && !RunPrintDialog(prompts, printer, parent, printout))
        return PrintResult::Cancelled;
    // A job is named after the caption; a PDF file is titled as every PDF
    // of ours is, by the location.
    if (PrintsToFile(printer) && printout.Record()) {
        printer.setDocName(PdfTitle(*printout.Record()));
        printer.setCreator(PdfCreator());
    }
    // The Print dialog puts the paper back to the chosen printer's default.
    if (paper)
        printer.setPageSize(*paper);
    else if (PrintsToFile(printer))
        printer.setPageSize(QPageSize(QPageSize::Letter));
    // Whatever range a dialog left behind, the whole flyer is printed.
    printer.setPrintRange(QPrinter::AllPages);
    printer.setPageRanges(QPageRanges());

    // Copies the device cannot make itself are printed one after another.
    int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    int pages = 0;
    while (printout.HasPage(pages + 1))
        ++pages;

    QProgressDialog progress(parent);
    progress.setWindowTitle(QStringLiteral("Printing"));
    progress.setLabelText(QStringLiteral("Printing \"%1\"\non %2").arg(printout.Title(), Destination(printer)));
    progress.setCancelButtonText(QStringLiteral("Cancel"));
    progress.setRange(0, pages * copies);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setWindowModality(Qt::WindowModal);

    QPainter dc;
    if (!dc.begin(&printer)) {
        ReportFailure(prompts, parent, printout.Title(), StartFailure(printer));
        return PrintResult::Failed;
    }
    progress.setValue(0);
    progress.show();
    prompts.ProgressShown(progress);

    PrintDevice device = DeviceOf(printer);
    bool cancelled = false, failed = false;
    int done = 0;
    for (int page = 1; page <= pages && !cancelled && !failed; ++page) {
        for (int copy = 0; copy < copies && !cancelled && !failed; ++copy) {
            QCoreApplication::processEvents();
            if (progress.wasCanceled()) {
                cancelled = true;
                break;
            }
            if (done > 0 && !printer.newPage()) {
                failed = true;
                break;
            }
            printout.PrintPage(dc, device, page);
            progress.setValue(++done);
        }
    }
    QCoreApplication::processEvents();
    cancelled = cancelled || progress.wasCanceled();

    if (cancelled || failed)
        printer.abort();
    bool ended = dc.end();
    failed = failed || (!cancelled && (!ended || printer.printerState() == QPrinter::Error));
    QString refused;
    if (!cancelled && !failed && PrintsToFile(printer)) {
        QFile out(printer.outputFileName());
        failed = !out.exists() || out.size() == 0;
    }
    if (!cancelled && !failed && check) {
        refused = check(printer);
        failed = !refused.isEmpty();
    }
    progress.reset();
    progress.hide();

    if (cancelled || failed) {
        // A job that did not finish leaves no half-written file behind.
        if (PrintsToFile(printer))
            QFile::remove(printer.outputFileName());
        ReportFailure(prompts, parent, printout.Title(),
                      cancelled            ? QStringLiteral("Printing was cancelled.")
                      : !refused.isEmpty() ? QStringLiteral("The printing system refused it: %1").arg(refused)
                      : ended              ? QStringLiteral("The printer reported an error.")
                                           : StartFailure(printer));
        return PrintResult::Failed;
    }
    return PrintResult::Printed;
}

void CmFilePrintSetup(Prompts& prompts, std::unique_ptr<QPrinter>& printer, QWidget* client, PrintSetupChoice* choice) {
    CommandScope scope;
    PrintSetupDialog dialog(EnsurePrinter(printer), client);
    if (prompts.Exec(dialog) == QDialog::Accepted && choice && dialog.ChosenPaper())
        choice->Paper = dialog.ChosenPaper();
}

PrintResult CmFilePrint(Prompts& prompts, std::unique_ptr<QPrinter>& printer, const QString& caption,
                        const std::string& documentPath, const ViewSource& view, QWidget* viewWidget,
                        const PrintSetupChoice* choice) {
    APXPrintOut printout(caption, view, ProposedPdfFile(documentPath, caption));
    return CmPrint(prompts, printer, viewWidget, printout, choice);
}

PrintResult CmPrint(Prompts& prompts, std::unique_ptr<QPrinter>& printer, QWidget* parent, APXPrintOut& printout,
                    const PrintSetupChoice* choice) {
    CommandScope scope;
    return Print(prompts, EnsurePrinter(printer), parent, printout, true, choice ? choice->Paper : std::nullopt);
}

bool CmPrintEnable(bool haveDocument, std::unique_ptr<QPrinter>& printer, bool mayLoad) {
    if (!haveDocument)
        return false;
    // Until printer support is loaded, a document can be printed: without
    // a system printer the job goes to a PDF file.
    if (!printer && !mayLoad)
        return true;
    return PrinterUsable(EnsurePrinter(printer));
}

bool PrintCommandRunning() {
    return RunningCommands() > 0;
}

} // namespace porchlit
