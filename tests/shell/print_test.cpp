/*
 * Prints flyers to PDF files and reads them back with pdfinfo and pdftotext, so that page count,
 * paper size, title and the place of words are checked on the output itself. Some tests call the
 * print functions directly on a record held in memory; others send menu commands through the
 * program's windows. In both, dialogs are answered by scripts registered on Ui before the command
 * runs. The scripts read fixture fields such as OutputFile when a dialog comes up, so a test
 * steers the next print by assigning those fields first.
 */
#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cups/cups.h>

#include <optional>

#include "flyer/record_image.h"
#include "printer_test_support.h"
#include "render/flyer_page.h"
#include "resources/commands.h"
#include "shell/print_out.h"
#include "shell/print_setup.h"
#include "shell/printer_check.h"
#include "shell_fixture.h"
#include "support/run_tool.h"

namespace porchlit::test {
namespace {

// Where a word lies on the PDF's first page, in points from the top left.
std::optional<QRectF> WordBox(const QString& pdf, const QString& word) {
    // With -bbox, pdftotext writes a <word> element for each word, with its corners as attributes
    // in points and y growing downwards. The final "-" sends the result to standard output.
    QString boxes = RunTool("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, "-"});
    // The pattern spans the whole element, so "for:" matches that word with its colon and not a
    // longer word containing it. The first match wins, so callers pick a word whose first
    // occurrence on the page is the one they mean.
    QRegularExpression re("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">" +
                          QRegularExpression::escape(word) + "</word>");
    QRegularExpressionMatch m = re.match(boxes);
    if (!m.hasMatch())
        return std::nullopt;
    return QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                  QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
}

// Picks the value from a "Field: value" line of pdfinfo. MultilineOption lets ^ match at the start
// of a line, and the colon keeps "Pages" apart from "Page size". A field that is absent gives an
// empty string, so a comparison fails instead of crashing. The field name goes into the pattern
// unescaped.
QString Info(const QString& pdf, const char* field) {
    QRegularExpression re(QStringLiteral("^%1:\\s*(.*)$").arg(field), QRegularExpression::MultilineOption);
    return re.match(RunTool("pdfinfo", {pdf})).captured(1).trimmed();
}

// The print dialog's output file box.
QLineEdit* OutputBox(QPrintDialog& dialog) {
    // QPrintDialog has no public accessor for this box, so it is looked up by the object name that
    // Qt's dialog gives it.
    auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    // ASSERT_NE cannot be used in a function that returns a value. A missing box is reported here,
    // and null goes back to the caller, which has to test it.
    EXPECT_NE(box, nullptr);
    return box;
}

// A printer as Print Setup and the Print dialog leave it for a PDF file.
std::unique_ptr<QPrinter> PdfPrinter(const QString& path, int dpi = 300) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setResolution(dpi);
    // Margins keep the painter's origin off the paper's corner; the page
    // must still come out true to the paper's edges.
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                       QMarginsF(0.4, 0.6, 0.4, 0.6), QPageLayout::Inch));
    return printer;
}

// Calls CmFilePrint without any window behind it. The scripts set up in the constructor capture
// the fixture and look at its fields when they run, not when they are registered.
class Printing : public ::testing::Test {
protected:
    Printing() {
        Ui.On<QPrintDialog>([this](QPrintDialog& dialog) {
            if (QLineEdit* box = OutputBox(dialog))
                box->setText(OutputFile);
            // Leaving the script without accepting counts as Cancel in the print dialog.
            if (PrintAnswer)
                dialog.accept();
        });
        // The title is copied here so that a test can check it after the print has returned.
        Ui.OnProgress = [this](QProgressDialog& progress) {
            ProgressTitle = progress.windowTitle();
            if (CancelProgress)
                progress.cancel();
        };
    }
    QString Pdf() const { return Dir.filePath("flyer.pdf"); }
    // Built from the addresses of the fixture's own fields, so the fixture has to outlive whatever
    // prints from the result.
    ViewSource View() { return ViewSource{&Record, &State, &OwnerName, &OwnerCompany}; }
    PrintResult PrintFlyer(std::unique_ptr<QPrinter>& printer, const QString& caption) {
        return CmFilePrint(Ui, printer, caption, {}, View(), nullptr);
    }
    int PrintDialogs() const { return Ui.Runs("QPrintDialog"); }

    // Declared ahead of OutputFile, whose initialiser calls Pdf() and so reads Dir. Members are
    // initialised in the order they are declared.
    QTemporaryDir Dir;
    FlyerRecord Record = BuiltinDefaults();
    DocumentState State;
    std::string OwnerName = "Pat Banker", OwnerCompany = "First Lending Co";
    ScriptedPrompts Ui;
    // A reference to the list inside Ui, so message boxes shown during a print appear here at
    // once.
    std::vector<MessageBoxCall>& Boxes = Ui.Boxes;
    QString OutputFile = Pdf(); // typed into the print dialog
    bool PrintAnswer = true;
    bool CancelProgress = false;
    QString ProgressTitle;
};

TEST_F(Printing, OneLetterPageNamedAfterTheCaptionTrueToTheInch) {
    std::unique_ptr<QPrinter> printer = PdfPrinter(Pdf());
    EXPECT_EQ(PrintFlyer(printer, "Document - 0"), PrintResult::Printed);
    EXPECT_EQ(PrintDialogs(), 1);
    EXPECT_EQ(ProgressTitle, "Printing");
    EXPECT_TRUE(Boxes.empty());

    EXPECT_EQ(Info(Pdf(), "Pages"), "1");
    // 8.5 x 11 inches at 72 points to the inch is 612 x 792. startsWith leaves room for the paper
    // name that pdfinfo may add after the numbers.
    EXPECT_TRUE(Info(Pdf(), "Page size").startsWith("612 x 792 pts")) << Info(Pdf(), "Page size").toStdString();
    // Titled like every PDF of ours: the location, and our name as its maker.
    EXPECT_EQ(Info(Pdf(), "Title"), "123 Main Street, Ourtown");
    // The two literals are joined at compile time, so PORCHLIT_VERSION has to be a string literal
    // macro.
    EXPECT_EQ(Info(Pdf(), "Creator"), "Porchlit " PORCHLIT_VERSION);

    // The title's line starts 2 inches below the paper's top edge, centred.
    std::optional<QRectF> first = WordBox(Pdf(), "Comparative");
    // The line is measured from the left edge of its first word to the right edge of its last;
    // halfway between them is its centre.
    std::optional<QRectF> last = WordBox(Pdf(), "for:");
    ASSERT_TRUE(first && last);
    // Two inches are 2 x 72 = 144 points, and half of the 612-point width is 306. The tolerance of
    // 1.5 points is about a fiftieth of an inch.
    EXPECT_NEAR(first->top(), 144.0, 1.5);
    EXPECT_NEAR((first->left() + last->right()) / 2, 306.0, 1.5);
    // The banker line names the owner, inside its section as laid out.
    std::optional<QRectF> owner = WordBox(Pdf(), "Pat");
    ASSERT_TRUE(owner);
    // Section rectangles are in twentieths of a point, hence the division by 20: a coordinate of
    // 2880 would be 144 points. One point of slack is allowed on each side.
    const PageRect banker = MeasureSections(Record, {OwnerName, OwnerCompany})[SlotBanker];
    EXPECT_GE(owner->left(), banker.Left / 20.0 - 1);
    EXPECT_LE(owner->right(), banker.Right / 20.0 + 1);
    EXPECT_GE(owner->top(), banker.Top / 20.0 - 1);
    EXPECT_LE(owner->bottom(), banker.Bottom / 20.0 + 1);
}

TEST_F(Printing, CopiesTheDeviceCannotMakeArePrintedInTurn) {
    std::unique_ptr<QPrinter> printer = PdfPrinter(Pdf(), 150);
    // The device reports that it cannot repeat pages itself, so the page has to be sent twice and
    // the file ends up with two pages.
    printer->setCopyCount(2);
    // A precondition of the test: with a device that made its own copies, the page count would say
    // nothing about the program's loop.
    ASSERT_FALSE(printer->supportsMultipleCopies());
    EXPECT_EQ(PrintFlyer(printer, "Document - 1"), PrintResult::Printed);
    EXPECT_EQ(Info(Pdf(), "Pages"), "2");
}

// One printer object goes through three attempts, so a cancelled or failed job must leave it fit
// for the next. Boxes is not cleared in between, which is why the second failure is found at index
// 1.
TEST_F(Printing, CancelAndFailuresPrintNothingAndSaySo) {
    std::unique_ptr<QPrinter> printer = PdfPrinter(Pdf());
    PrintAnswer = false;
    EXPECT_EQ(PrintFlyer(printer, "Document - 0"), PrintResult::Cancelled);
    // Cancel in the print dialog is the user's own choice, so there is neither a file nor a
    // message.
    EXPECT_FALSE(QFile::exists(Pdf()));
    EXPECT_TRUE(Boxes.empty());

    PrintAnswer = true;
    CancelProgress = true;
    // Cancelling once the job is under way counts as Failed, unlike Cancel in the dialog, and is
    // told in a message box.
    EXPECT_EQ(PrintFlyer(printer, "Document - 0"), PrintResult::Failed);
    EXPECT_FALSE(QFile::exists(Pdf())) << "a cancelled job leaves no file";
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Caption, "Print Error");
    EXPECT_TRUE(Boxes[0].Text.contains("\"Document - 0\" was not printed")) << Boxes[0].Text.toStdString();
    EXPECT_TRUE(Boxes[0].Text.contains("cancelled"));

    CancelProgress = false;
    // The parent folders do not exist, so the output file cannot be created. The caption is a full
    // path this time, to show that the message quotes it unshortened.
    OutputFile = Dir.filePath("no/such/folder/flyer.pdf");
    EXPECT_EQ(PrintFlyer(printer, "/home/pat/house.PLT"), PrintResult::Failed);
    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_TRUE(Boxes[1].Text.contains("\"/home/pat/house.PLT\" was not printed")) << Boxes[1].Text.toStdString();
    EXPECT_TRUE(Boxes[1].Text.contains("could not be written"));
    EXPECT_EQ(Boxes[1].Style, unsigned(MB_OK | MB_ICONHAND));
}

// Calls Print directly instead of CmFilePrint, because Print takes the job check as an argument
// and the test can supply its own.
TEST_F(Printing, AJobThePrintingSystemRefusesIsToldAsNotPrinted) {
    std::unique_ptr<QPrinter> printer = PdfPrinter(Pdf());
    APXPrintOut printout("Document - 0", View());
    // A job check returns the reason for a refusal as text. This one refuses whatever printer it
    // is given, and its text must turn up in the message.
    const JobCheck refusing = [](const QPrinter&) { return QStringLiteral("Printer not accepting jobs."); };
    EXPECT_EQ(Print(Ui, *printer, nullptr, printout, true, std::nullopt, refusing), PrintResult::Failed);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Caption, "Print Error");
    EXPECT_TRUE(Boxes[0].Text.startsWith("\"Document - 0\" was not printed.")) << Boxes[0].Text.toStdString();
    EXPECT_TRUE(Boxes[0].Text.contains("Printer not accepting jobs.")) << Boxes[0].Text.toStdString();

    // The real check: what CUPS last answered this thread, here a job for a
    // queue that is not there (or no CUPS at all). A PDF file is no job.
    EXPECT_EQ(cupsPrintFile("porchlit-no-such-queue", "/dev/null", "test", 0, nullptr), 0);
    // The error from the failed CUPS call is still pending, yet the answer is empty because the
    // printer has an output file name.
    EXPECT_EQ(CupsJobRefusal(*printer), QString());
    // Without a file name the printer no longer stands for a PDF file, so the same pending error
    // now counts as a refusal.
    printer->setOutputFileName(QString());
    EXPECT_FALSE(CupsJobRefusal(*printer).isEmpty());
}

// The check fills in the printer pointer it is given: with no document it leaves it null, and with
// one it makes the object on the first call and keeps it on the next.
TEST(PrintEnable, NeedsADocumentAndAUsablePrinter) {
    std::unique_ptr<QPrinter> printer;
    EXPECT_FALSE(CmPrintEnable(false, printer));
    EXPECT_EQ(printer, nullptr) << "no document, no printer object";
    EXPECT_TRUE(CmPrintEnable(true, printer)) << "the system's printer, or a PDF file where there is none";
    ASSERT_NE(printer, nullptr);
    // The address is noted before the second call, to tell the same object from an equal new one.
    QPrinter* made = printer.get();
    EXPECT_TRUE(CmPrintEnable(true, printer));
    EXPECT_EQ(printer.get(), made) << "one printer object for the run";
}

TEST(PrintSetup, NamesThePdfFileAsThePrintDialogDoes) {
    std::unique_ptr<QPrinter> printer = NewPrinter();
    QPrintDialog print(printer.get());
    print.show(); // fills its lists
    QStringList names;
    // The items of all the combo boxes are gathered, since the test does not depend on which of
    // them lists the printers.
    for (QComboBox* box : print.findChildren<QComboBox*>())
        for (int i = 0; i < box->count(); ++i)
            names << box->itemText(i);
    PrintSetupDialog setup(*printer);
    EXPECT_GE(setup.PrinterChoice->findText(PrintSetupDialog::PdfFileChoice()), 0);
    EXPECT_TRUE(names.contains(PrintSetupDialog::PdfFileChoice())) << names.join(", ").toStdString();
}

TEST(PrintSetup, ChoicesGoIntoThePrinterOnOkOnly) {
    std::unique_ptr<QPrinter> printer = NewPrinter();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setPageSize(QPageSize(QPageSize::Letter));
    // Paper sizes are looked up by QPageSize's own names, and the orientation buttons by the enum
    // value used as their id in the button group. Text that is not found gives index -1, which
    // clears the combo box's selection.
    auto choose = [](PrintSetupDialog& dialog) {
        dialog.PrinterChoice->setCurrentIndex(dialog.PrinterChoice->findText(PrintSetupDialog::PdfFileChoice()));
        dialog.PaperChoice->setCurrentIndex(dialog.PaperChoice->findText(QPageSize(QPageSize::Legal).name()));
        dialog.OrientationChoice->button(QPageLayout::Landscape)->setChecked(true);
    };
    {
        // The dialog opens on the paper the printer already has. After reject() the printer must
        // still have Letter and Portrait, although the widgets had been changed.
        PrintSetupDialog dialog(*printer);
        EXPECT_EQ(dialog.PaperChoice->currentText(), QPageSize(QPageSize::Letter).name());
        choose(dialog);
        dialog.reject();
    }
    EXPECT_EQ(printer->pageLayout().pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Portrait);
    // A second dialog on the same printer makes the same choices, so accept() in place of reject()
    // is the one difference.
    PrintSetupDialog dialog(*printer);
    choose(dialog);
    dialog.accept();
    EXPECT_EQ(printer->outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer->pageLayout().pageSize().id(), QPageSize::Legal);
    EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Landscape);
}

// Printing from the program's own windows.
class PrintFromWindow : public ShellTest {
protected:
    // Both scripts note which printer and which parent the dialog was given, then accept. A test
    // that needs other behaviour registers its own script for the dialog class, which takes the
    // place of this one.
    PrintFromWindow() {
        Ui.On<QPrintDialog>([this](QPrintDialog& dialog) {
            DialogPrinter = dialog.printer();
            DialogParent = dialog.parentWidget();
            if (QLineEdit* box = OutputBox(dialog)) {
                // Read before the text is replaced, so Proposed holds what the program suggested.
                // With OutputFile empty the suggestion stays, and the print goes there.
                Proposed << box->text();
                if (!OutputFile.isEmpty())
                    box->setText(OutputFile);
            }
            dialog.accept();
        });
        Ui.On<PrintSetupDialog>([this](PrintSetupDialog& dialog) {
            DialogPrinter = &dialog.Target();
            DialogParent = dialog.parentWidget();
            // Running Print Setup in this fixture therefore leaves the printer in landscape. A
            // test that needs portrait has to set it back.
            dialog.OrientationChoice->button(QPageLayout::Landscape)->setChecked(true);
            dialog.accept();
        });
    }
    bool PrintEnabled() { return MdiClient().Enable(CM_FILEPRINT).Enabled; }

    // The tests compare these two addresses after the dialog has closed and do not follow them.
    QPrinter* DialogPrinter = nullptr;
    QWidget* DialogParent = nullptr;
    QStringList Proposed; // the output file each print dialog proposed
    QString OutputFile;   // typed over it when set
};

TEST_F(PrintFromWindow, TheDialogProposesEachDocumentsOwnPdfFile) {
    // Beside the document, its name with .pdf in place of its suffix; for
    // an untitled flyer the home folder and the caption.
    const fs::path a = WriteFile("a.plt", RecordSize), b = WriteFile("house.b.PLT", RecordSize);
    for (const fs::path& path : {a, b}) {
        const std::string name = path.string();
        MdiClient().OpenDocument(&name);
    }
    Do(CM_FILENEW);
    // PDF output is forced on the shared printer, so the dialog has an output file to propose
    // whatever printers the machine has.
    EnsurePrinter(Application().Printer).setOutputFormat(QPrinter::PdfFormat);
    const QList<Child*> windows = MdiClient().Children();
    ASSERT_EQ(windows.size(), 3);
    // The order matches the windows as they were opened. "house.b.PLT" loses its last suffix alone
    // and becomes "house.b.pdf".
    const QString expected[] = {Dir.filePath("a.pdf"), Dir.filePath("house.b.pdf"),
                                QDir::home().filePath("Document - 0.pdf")};
    // Each in turn, then the first again: its own name, not the last one used.
    for (const int i : {0, 1, 2, 0}) {
        MdiClient().setActiveSubWindow(windows[i]);
        // Cleared for each print, so that exactly one entry afterwards means one dialog came up.
        Proposed.clear();
        Do(CM_FILEPRINT);
        ASSERT_EQ(Proposed.size(), 1) << i;
        EXPECT_EQ(Proposed[0], expected[i]);
        EXPECT_EQ(Info(expected[i], "Pages"), "1") << "printed where proposed";
    }
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(PrintFromWindow, PrintSetupsPaperHoldsForEveryPrintOfTheRun) {
    // The Print dialog, as it does on accepting, puts the paper back to
    // the printer's own default: here A4.
    Ui.On<QPrintDialog>([this](QPrintDialog& dialog) {
        if (QLineEdit* box = OutputBox(dialog))
            box->setText(OutputFile);
        dialog.accept();
        // Set after accept(), so the change reaches the printer once the user's part is over and
        // before the program prints. The program has to put its own paper back.
        dialog.printer()->setPageSize(QPageSize(QPageSize::A4));
    });
    Ui.On<PrintSetupDialog>([](PrintSetupDialog& dialog) {
        dialog.PaperChoice->setCurrentIndex(dialog.PaperChoice->findText(QPageSize(QPageSize::Legal).name()));
        dialog.accept();
    });
    OutputFile = Dir.filePath("printed.pdf");
    Do(CM_FILENEW);
    EnsurePrinter(Application().Printer).setOutputFormat(QPrinter::PdfFormat);
    // Points: Letter 8.5 x 11 inches, Legal 8.5 x 14.
    Do(CM_FILEPRINT);
    EXPECT_TRUE(Info(OutputFile, "Page size").startsWith("612 x 792 pts")) << "a PDF file without a choice";
    Do(CM_FILEPRINTSETUP);
    // The first round prints with the printer object that Print Setup worked on, the second with
    // the one put in its place at the end of the first round. Both must give Legal, 14 x 72 = 1008
    // points high.
    for (int print = 0; print < 2; ++print) {
        Do(CM_FILEPRINT);
        EXPECT_TRUE(Info(OutputFile, "Page size").startsWith("612 x 1008 pts"))
            << print << ": " << Info(OutputFile, "Page size").toStdString();
        // A new default printer makes a new printer object; the paper stays.
        Application().Printer = NewPrinter();
        // The output format belongs to the printer object, so the new one has to be told again.
        Application().Printer->setOutputFormat(QPrinter::PdfFormat);
    }
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(PrintFromWindow, EnabledOnlyWithADocument) {
    EXPECT_FALSE(PrintEnabled());
    EXPECT_FALSE(MdiClient().Enable(CM_FILEPRINTSETUP).Enabled);
    Do(CM_FILENEW);
    EXPECT_TRUE(PrintEnabled());
    EXPECT_TRUE(MdiClient().Enable(CM_FILEPRINTSETUP).Enabled);
    ASSERT_NE(Application().Printer, nullptr);
    Do(CM_FILECLOSE);
    // The printer object still exists here; closing the document is enough to disable the command.
    EXPECT_FALSE(PrintEnabled());
}

TEST_F(PrintFromWindow, SameWholePageFromAnyViewAndTheDocumentUntouched) {
    Do(CM_FILENEW);
    Do(CM_FILENEW);
    Child* child = Active();
    ASSERT_NE(child, nullptr);
    // Set by hand, so that a print which cleared the flag would be noticed.
    child->State.Dirty = 1;
    const QString pdf = Dir.filePath("printed.pdf");

    // Print Setup's choices stay in the one printer object.
    Do(CM_FILEPRINTSETUP);
    ASSERT_NE(Application().Printer, nullptr);
    EXPECT_EQ(DialogPrinter, Application().Printer.get());
    EXPECT_EQ(DialogParent, &MdiClient());
    // The Print Setup script left the page in landscape. Format, paper and orientation are set
    // here so that the title's position can be compared with the same figure as on a Letter page
    // in portrait.
    Application().Printer->setOutputFormat(QPrinter::PdfFormat);
    OutputFile = pdf;
    Application().Printer->setPageSize(QPageSize(QPageSize::Letter));
    Application().Printer->setPageOrientation(QPageLayout::Portrait);

    struct View {
        int Mode;
        int Scroll;
    } views[] = {{CM_VIEWPAGEWIDTH, 0}, {CM_VIEWPAGEWIDTH, 24}, {CM_VIEWWHOLEPAGE, 0}};
    for (const View& v : views) {
        Do(v.Mode);
        // Scrolling applies to the page width view; the whole page view is printed without it.
        if (v.Mode == CM_VIEWPAGEWIDTH)
            child->View()->SetScroll(PLWindow::PageWidthRange, v.Scroll);
        // Pending paints have to finish before the render count is taken. A late one would
        // otherwise look like a repaint caused by printing.
        Settle();
        const auto sections = child->View()->SectionRectangles();
        const int renders = child->View()->RenderCount();

        Do(CM_FILEPRINT);
        // The Print dialog belongs to the document's view, while Print Setup belongs to the MDI
        // client.
        EXPECT_EQ(DialogParent, child->View());
        EXPECT_EQ(Info(pdf, "Title"), "123 Main Street, Ourtown");
        EXPECT_EQ(Info(pdf, "Pages"), "1");
        std::optional<QRectF> title = WordBox(pdf, "Comparative");
        ASSERT_TRUE(title) << "view " << v.Mode << " at " << v.Scroll;
        EXPECT_NEAR(title->top(), 144.0, 1.5) << "view " << v.Mode << " at " << v.Scroll;

        EXPECT_EQ(child->State.Dirty, 1);
        EXPECT_EQ(child->View()->RenderCount(), renders) << "printing does not repaint the view";
        EXPECT_EQ(child->View()->SectionRectangles(), sections) << "the view's hit rectangles stay its own";
        // Removed so that the next view cannot pass on the file left by this one.
        QFile::remove(pdf);
    }
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(PrintFromWindow, TheDefaultPrinterIsNotReplacedUnderTheOpenDialog) {
    Do(CM_FILENEW);
    ASSERT_NE(Application().PrinterWatcher, nullptr);
    // Starts out equal to what the printer object itself would give, so the watcher sees no change
    // until the script alters it.
    std::string entry = SameEntry(EnsurePrinter(Application().Printer));
    Application().PrinterWatcher->SetEntrySource([&] { return entry; });
    int replaced = 0;
    QObject::connect(Application().PrinterWatcher.get(), &PrinterWatch::PrinterReplaced, [&] { ++replaced; });

    // The user switches away while Print Setup is open and changes the
    // default printer; the dialog's printer object must stay alive.
    Ui.On<PrintSetupDialog>([&](PrintSetupDialog& dialog) {
        entry = "Office,Laser,lpd://office";
        // Emitted by hand to stand for the user coming back to the program, which is when the
        // watcher looks at the default printer.
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        EXPECT_EQ(Application().Printer.get(), &dialog.Target());
        dialog.OrientationChoice->button(QPageLayout::Landscape)->setChecked(true);
        dialog.accept();
    });
    Do(CM_FILEPRINTSETUP);
    EXPECT_EQ(replaced, 0);
    // Once the command is over, the change is taken up.
    EXPECT_TRUE(WaitFor([&] { return replaced == 1; }));
    // Landscape was chosen on the old printer object. Portrait here shows that a new object took
    // its place after the command.
    EXPECT_EQ(Application().Printer->pageLayout().orientation(), QPageLayout::Portrait);
}

// Printer support is loaded once the window has painted, never on the way
// to that paint; a menu opened before then still tells the truth the first
// time.
TEST_F(PrintFromWindow, PrinterSupportWaitsForThePaintOrAMenu) {
    const std::string document = WriteFile("a.plt", RecordSize).string();
    // The fixture's program is ended first; the test then starts one of its own with the document
    // named on the command line.
    Program.reset();
    char program[] = "porchlit";
    std::string argument = document;
    // argv points into the local array and string, so both have to stay in place while the program
    // uses them.
    char* argv[] = {program, argument.data(), nullptr};
    AppOptions options;
    options.SettingsFile = Settings();
    options.Ui = &Ui;
    Program = std::make_unique<App>(2, argv, options);
    Program->InitMainWindow();
    Program->InitInstance(); // the document is open, nothing painted yet
    ASSERT_EQ(MdiClient().Children().size(), 1);
    EXPECT_EQ(Application().Printer, nullptr) << "loaded before the first paint";
    // The command is enabled although no printer has been asked yet.
    EXPECT_TRUE(MainFrame().Action(CM_FILEPRINT)->isEnabled());

    // The File menu opens before the paint: Print asks the printer first.
    QMenu* file = nullptr;
    // The menu is found by the Print action it contains, not by its title.
    for (QAction* popup : MainFrame().menuBar()->actions())
        if (popup->menu() && popup->menu()->actions().contains(MainFrame().Action(CM_FILEPRINT)))
            file = popup->menu();
    ASSERT_NE(file, nullptr);
    // Emitting the signal stands for opening the menu, which must load the printer before the user
    // sees the command's state.
    emit file->aboutToShow();
    ASSERT_NE(Application().Printer, nullptr);
    EXPECT_EQ(MainFrame().Action(CM_FILEPRINT)->isEnabled(), PrinterUsable(*Application().Printer));
    emit file->aboutToHide();

    // Without a menu, the paint is what lets it load.
    Program.reset();
    Program = std::make_unique<App>(2, argv, options);
    Program->InitMainWindow();
    Program->InitInstance();
    EXPECT_EQ(Application().Printer, nullptr);
    // Gives the program up to 50 rounds, with 10 ms of sleep in each, and stops as soon as the
    // printer object exists.
    for (int i = 0; i < 50 && !Application().Printer; ++i) {
        Settle();
        QThread::msleep(10);
    }
    ASSERT_NE(Application().Printer, nullptr) << "not loaded after the paint";
    EXPECT_EQ(MainFrame().Action(CM_FILEPRINT)->isEnabled(), PrinterUsable(*Application().Printer));
}

} // namespace
} // namespace porchlit::test
