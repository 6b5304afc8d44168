#pragma once

#include <QPoint>
#include <QString>

#include <QPageSize>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "render/flyer_page.h"
#include "render/page_mapping.h"
#include "shell/pl_window.h"

class QPainter;
class QPrinter;
class QProgressDialog;
class QWidget;

namespace porchlit {

class Prompts;
struct PrintSetupChoice;

// The application's printer object: the system's default printer at its
// own resolution, or, on a machine without one, a PDF file on US Letter.
std::unique_ptr<QPrinter> NewPrinter();
// The printer object, made the first time it is needed.
QPrinter& EnsurePrinter(std::unique_ptr<QPrinter>& printer);
// Whether the printer object can print as it stands. Printing to a PDF
// file always can, so a flyer can be printed where no printer is set up.
bool PrinterUsable(const QPrinter& printer);

// What the printout needs of the device it draws on.
struct PrintDevice {
    // The printer's resolution, with the paper's corner the printable
    // area's margins before the painter's origin.
    PageMapping Page;
    int ColorDepth = 0; // 0: the device's own
};
PrintDevice DeviceOf(const QPrinter& printer);

// One print job of one document: the flyer on exactly one page, drawn by
// the same routine as the screen at the printer's true resolution.
class APXPrintOut {
public:
    // The title is the document window's caption; it names the job. The
    // PDF file is what the print dialog proposes for printing to a file.
    APXPrintOut(const QString& title, const ViewSource& view, const QString& pdfFile = {});
    virtual ~APXPrintOut() = default;

    const QString& Title() const { return TitleText; }
    const QString& PdfFile() const { return PdfName; }
    const FlyerRecord* Record() const { return View.Record; }

    // No page numbers and no selection to choose from: the whole flyer.
    void GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage) const;
    virtual bool HasPage(int page) const { return page == 1; }
    // Draws the page with one page unit a true 1/1440 inch measured from
    // the paper's corner. No sheet is drawn, and the view's section
    // rectangles are left alone (the mouse highlight stays right).
    virtual void PrintPage(QPainter& dc, const PrintDevice& device, int page);

protected:
    // One flyer drawn so, at the device's colour depth.
    static void DrawRecord(QPainter& dc, const PrintDevice& device, const FlyerRecord& record, FlyerOwner owner);

private:
    QString TitleText;
    ViewSource View;
    QString PdfName;
};

enum class PrintResult { Printed, Cancelled, Failed };

// How the printing system took the job the printer handed over at its end:
// empty when it was queued, else why not. Qt's CUPS printing hands the
// finished job to CUPS inside QPainter::end() and does not say whether
// CUPS took it (a queue that rejects jobs, cupsd gone); the answer is what
// CUPS last told this thread. A PDF file is no job.
using JobCheck = std::function<QString(const QPrinter&)>;
QString CupsJobRefusal(const QPrinter& printer);

// Prints the printout on the printer: with `prompt`, the print dialog
// first (Cancel there prints nothing); then the job, with a "Printing"
// progress dialog whose Cancel stops it. Every failure is told to the user
// in a message box owned by `parent`. Dialogs and boxes go through the
// prompts.
// The paper is Print Setup's, when it chose one, else the printer's own;
// a PDF file without a choice is a Letter page.
PrintResult Print(Prompts& prompts, QPrinter& printer, QWidget* parent, APXPrintOut& printout, bool prompt = true,
                  const std::optional<QPageSize>& paper = std::nullopt, const JobCheck& check = CupsJobRefusal);

// The PDF file proposed for a document: beside its file with the suffix
// .pdf; for an untitled one (empty path), the caption with .pdf in the home
// folder.
QString ProposedPdfFile(const std::string& documentPath, const QString& caption);

// A print command of any printout: the print dialog, then the job, with
// the printer object (made when there is none) held meanwhile.
PrintResult CmPrint(Prompts& prompts, std::unique_ptr<QPrinter>& printer, QWidget* parent, APXPrintOut& printout,
                    const PrintSetupChoice* choice = nullptr);

// The File menu's print commands, as the Client runs them.
// Print Setup's paper is kept in the choice, for every print of the run.
void CmFilePrintSetup(Prompts& prompts, std::unique_ptr<QPrinter>& printer, QWidget* client,
                      PrintSetupChoice* choice = nullptr);
PrintResult CmFilePrint(Prompts& prompts, std::unique_ptr<QPrinter>& printer, const QString& caption,
                        const std::string& documentPath, const ViewSource& view, QWidget* viewWidget,
                        const PrintSetupChoice* choice = nullptr);
// Enabled with a document window and a usable printer; makes the printer
// object when there is a document and none exists yet, if mayLoad (loading
// printer support is left until the window has painted). Without it, and
// with no printer made yet, a document is enough.
bool CmPrintEnable(bool haveDocument, std::unique_ptr<QPrinter>& printer, bool mayLoad = true);

// True while a print command holds the printer object (its dialogs and
// job run an event loop); the printer must not be replaced meanwhile.
bool PrintCommandRunning();

} // namespace porchlit
