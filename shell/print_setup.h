#pragma once

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QPrinter;

namespace porchlit {

// Print Setup: which printer, which paper and which way up. Printing to a
// PDF file is always one of the printers. The choices go into the printer
// object on OK, and nowhere else.
class PrintSetupDialog : public QDialog {
    Q_OBJECT
public:
    PrintSetupDialog(QPrinter& printer, QWidget* parent = nullptr);

    void accept() override;

    // The printer object the choices go into.
    QPrinter& Target() const { return Printer; }

    // The name shown for printing to a PDF file.
    static QString PdfFileChoice();

    QComboBox* PrinterChoice = nullptr;        // printer names, then the PDF file
    QComboBox* PaperChoice = nullptr;          // paper sizes of the chosen printer
    QButtonGroup* OrientationChoice = nullptr; // ids: QPageLayout::Orientation

private:
    void FillPapers();

    QPrinter& Printer;
};

} // namespace porchlit
