#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flyer/flyer_record.h"

class QCheckBox;
class QLabel;
class QPrinter;
class QPushButton;
class QTreeView;
class QTimer;

namespace porchlit {

class Prompts;
struct PrintSetupChoice;
class SheetReading;

// One listing row as the sheet window lists it.
struct SheetEntry {
    int Number = 0;   // as the spreadsheet shows it, the header being 1
    QString Name;     // the name its files and window get: Name, or SHEET-ROW
    QString Location; // on one line
    QString Price;
    QString Reason;                            // empty: ready
    std::shared_ptr<const FlyerRecord> Record; // ready rows only
    bool Ready() const { return Record != nullptr; }
};

// The rows of one sheet for a list view: row number, Name, Location, Sales
// Price and "Ready" or the reason.
class SheetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { RowColumn, NameColumn, LocationColumn, PriceColumn, StatusColumn, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void Clear();
    void Append(std::vector<SheetEntry>& entries); // moves them in
    const std::vector<SheetEntry>& Entries() const { return Rows; }
    int ReadyCount() const { return Ready; }

private:
    std::vector<SheetEntry> Rows;
    int Ready = 0;
};

// Reads a sheet into a model a slice at a time, so that a long sheet never
// holds up the window: each Step returns after about `budgetMs`.
class SheetLoad {
public:
    SheetLoad(SheetModel& model, std::unique_ptr<SheetReading> reading, int budgetMs = 20);
    ~SheetLoad();

    // False once every row is in.
    bool Step();
    bool Done() const { return Finished; }

private:
    SheetModel& Model;
    std::unique_ptr<SheetReading> Reading;
    int BudgetMs;
    bool Finished = false;
};

// What the sheet window needs of the program around it.
struct SheetContext {
    Prompts& Ui;
    std::unique_ptr<QPrinter>& Printer;
    std::function<bool(unsigned, unsigned long)> Help;
    const std::string& OwnerName;
    const std::string& OwnerCompany;
    FlyerRecord Settings;                   // where a row starts by default
    std::optional<FlyerRecord> ActiveFlyer; // where it may start instead
    std::string& PdfFolder;                 // the folder Save PDFs proposed last
    const PrintSetupChoice* PrintChoice = nullptr; // Print Setup's paper, for Print All too
};

// The modal window of one listing sheet: every listing row with its state,
// and what can be made of the ready ones.
class SheetWindow : public QDialog {
    Q_OBJECT
public:
    // Makes a reader of the sheet over a base record (nullptr and a message
    // when the sheet cannot be read at all).
    using ReaderFactory = std::function<std::unique_ptr<SheetReading>(const FlyerRecord& base, QString& message)>;

    SheetWindow(SheetContext context, const QString& sheetPath, ReaderFactory reader, QWidget* parent = nullptr);
    ~SheetWindow() override;

    // Reads the header; false, with the reason, when the sheet is no use.
    bool Start(QString& message);

    // The rows &Open chose, for the caller to open once the window is gone.
    const std::vector<SheetEntry>& ChosenRows() const { return Chosen; }

    SheetModel& Model() { return Rows; }
    QTreeView* List() const { return ListView; }
    QLabel* Notes() const { return NotesLabel; }
    QLabel* Status() const { return StatusLabel; }
    QCheckBox* StartFromActive() const { return FromActive; }
    QPushButton* OpenButton() const { return OpenBtn; }
    QPushButton* PrintButton() const { return PrintBtn; }
    QPushButton* PdfButton() const { return PdfBtn; }
    QPushButton* CloseButton() const { return CloseBtn; }
    QPushButton* HelpButton() const { return HelpBtn; }
    // True once every row is read.
    bool Loaded() const;

    void CmOpen();
    void CmPrintAll();
    void CmSavePdfs();

private:
    bool Restart(QString& message);
    void LoadStep();
    void UpdateState();
    std::vector<const SheetEntry*> ReadyRows() const;

    SheetContext Context;
    QString SheetPath;
    ReaderFactory MakeReader;
    SheetModel Rows;
    std::unique_ptr<SheetLoad> Load;
    QTimer* LoadTimer;
    std::vector<SheetEntry> Chosen;
    QStringList NoteLines;

    QLabel* NotesLabel;
    QTreeView* ListView;
    QLabel* StatusLabel;
    QCheckBox* FromActive;
    QPushButton* OpenBtn;
    QPushButton* PrintBtn;
    QPushButton* PdfBtn;
    QPushButton* CloseBtn;
    QPushButton* HelpBtn;
};

} // namespace porchlit
