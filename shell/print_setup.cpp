/*
 * Shows the printer object's printer, paper and orientation as choices and writes them back only
 * when the dialog is accepted. Each entry in the printer list carries the printer's name as its
 * data, while the PDF entry carries an empty one, which is how the paper list and accept() tell
 * the two apart. Changing the printer refills the paper list, and accept() reads the three
 * controls as they then stand.
 */
#include "shell/print_setup.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace porchlit {

namespace {

// Paper a PDF file may have, or a printer that lists none.
QList<QPageSize> CommonPapers() {
    QList<QPageSize> papers;
    for (QPageSize::PageSizeId id : {QPageSize::Letter, QPageSize::Legal, QPageSize::Executive, QPageSize::Tabloid,
                                     QPageSize::A3, QPageSize::A4, QPageSize::A5, QPageSize::B5})
        papers << QPageSize(id);
    return papers;
}

} // namespace

QString PrintSetupDialog::PdfFileChoice() {
    // The Print dialog's own name for it, so both dialogs call it the same.
    return QStringLiteral("Print to File (PDF)");
}

PrintSetupDialog::PrintSetupDialog(QPrinter& printer, QWidget* parent) : QDialog(parent), Printer(printer) {
    setWindowTitle(QStringLiteral("Print Setup"));

    PrinterChoice = new QComboBox(this);
    const QString defaultName = QPrinterInfo::defaultPrinterName();
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        PrinterChoice->addItem(name == defaultName ? QStringLiteral("%1 (default)").arg(name) : name, name);
    PrinterChoice->addItem(PdfFileChoice(), QString());
    // A printer name that is not in the list gives -1 from findData and falls back to the last
    // entry, the PDF file: with two printers listed, that is index 2.
    int current = printer.outputFormat() == QPrinter::PdfFormat ? PrinterChoice->count() - 1
                                                                : PrinterChoice->findData(printer.printerName());
    PrinterChoice->setCurrentIndex(current < 0 ? PrinterChoice->count() - 1 : current);

    PaperChoice = new QComboBox(this);
    // Filled once by hand and connected only afterwards: the index changes made while the printer
    // list was built would otherwise reach FillPapers before PaperChoice exists.
    FillPapers();
    connect(PrinterChoice, &QComboBox::currentIndexChanged, this, &PrintSetupDialog::FillPapers);

    auto* orientation = new QGroupBox(QStringLiteral("Orientation"), this);
    auto* portrait = new QRadioButton(QStringLiteral("&Portrait"), orientation);
    auto* landscape = new QRadioButton(QStringLiteral("&Landscape"), orientation);
    OrientationChoice = new QButtonGroup(this);
    // The ids are the enum's own values, so accept() can cast the checked id straight back. One
    // button is checked below, so there is an id to cast.
    OrientationChoice->addButton(portrait, QPageLayout::Portrait);
    OrientationChoice->addButton(landscape, QPageLayout::Landscape);
    (printer.pageLayout().orientation() == QPageLayout::Landscape ? landscape : portrait)->setChecked(true);
    auto* turns = new QHBoxLayout(orientation);
    turns->addWidget(portrait);
    turns->addWidget(landscape);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("P&rinter:"), PrinterChoice);
    form->addRow(QStringLiteral("Paper &size:"), PaperChoice);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(orientation);
    layout->addWidget(buttons);
}

void PrintSetupDialog::FillPapers() {
    // Keep the paper chosen so far when the new printer has it too.
    QPageSize keep =
        PaperChoice->count() > 0 ? PaperChoice->currentData().value<QPageSize>() : Printer.pageLayout().pageSize();
    const QString name = PrinterChoice->currentData().toString();
    QList<QPageSize> papers;
    if (!name.isEmpty())
        papers = QPrinterInfo::printerInfo(name).supportedPageSizes();
    if (papers.isEmpty())
        papers = CommonPapers();
    PaperChoice->clear();
    int chosen = -1;
    for (const QPageSize& paper : papers) {
        // Compares dimensions, not names, so the same paper listed under another name still
        // matches.
        if (paper.isEquivalentTo(keep))
            chosen = PaperChoice->count();
        PaperChoice->addItem(paper.name(), QVariant::fromValue(paper));
    }
    // Without a match Letter is taken, and without Letter the first entry. Going from A4 to a
    // printer with Legal and Letter, chosen stays -1 until this loop finds Letter at index 1.
    if (chosen < 0) {
        for (int i = 0; i < PaperChoice->count() && chosen < 0; ++i)
            if (PaperChoice->itemData(i).value<QPageSize>().id() == QPageSize::Letter)
                chosen = i;
    }
    PaperChoice->setCurrentIndex(std::max(chosen, 0));
}

void PrintSetupDialog::accept() {
    const QString name = PrinterChoice->currentData().toString();
    if (name.isEmpty()) {
        Printer.setOutputFormat(QPrinter::PdfFormat);
    } else {
        Printer.setOutputFileName(QString()); // a printer, not a file
        Printer.setOutputFormat(QPrinter::NativeFormat);
        Printer.setPrinterName(name);
    }
    // Paper and orientation are set after the printer, so that they apply to the one just chosen.
    // Chosen is filled only here, so a cancelled dialog reports no paper.
    if (PaperChoice->currentIndex() >= 0) {
        Chosen = PaperChoice->currentData().value<QPageSize>();
        Printer.setPageSize(*Chosen);
    }
    Printer.setPageOrientation(static_cast<QPageLayout::Orientation>(OrientationChoice->checkedId()));
    QDialog::accept();
}

} // namespace porchlit
