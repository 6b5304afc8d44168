#pragma once

#include <QDialog>
#include <QPageSize>

#include <optional>

class QButtonGroup;
class QComboBox;
class QPrinter;

namespace porchlit {

// What Print Setup chose that must outlive the printer object, which is
// made anew when the default printer changes, and the Print dialog, which
// sets the paper back to the printer's own default.
struct PrintSetupChoice {
    std::optional<QPageSize> Paper; // none until Print Setup was confirmed
};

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
    // The paper chosen, once confirmed.
    std::optional<QPageSize> ChosenPaper() const { return Chosen; }

    // The name shown for printing to a PDF file.
    static QString PdfFileChoice();

    QComboBox* PrinterChoice = nullptr;        // printer names, then the PDF file
    QComboBox* PaperChoice = nullptr;          // paper sizes of the chosen printer
    QButtonGroup* OrientationChoice = nullptr; // ids: QPageLayout::Orientation

private:
    void FillPapers();

    QPrinter& Printer;
    std::optional<QPageSize> Chosen;
};

} // namespace porchlit
