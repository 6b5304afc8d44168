/*
 * Shows a listing sheet in a modal window and lets the user open, print or save its ready rows as
 * flyers. Restart makes a reading and a SheetLoad for it; a timer then calls LoadStep, which moves
 * a slice of rows at a time into the model until the sheet ends. The three commands return at once
 * before that, so they work on a list that has stopped growing. Opening copies entries to Chosen
 * and accepts the dialog, while printing and saving leave it open. UpdateState runs after each
 * restart and load step to bring the status line and buttons in line with the model.
 */
#include "shell/sheet_window.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

#include "dialogs/message_box.h"
#include "dialogs/prompts.h"
#include "render/flyer_page.h"
#include "resources/commands.h"
#include "shell/print_out.h"
#include "shell/sheet_export.h"
#include "shell/sheet_reading.h"

namespace porchlit {

// ---- the model ---------------------------------------------------------------------

int SheetModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row, and rows of this flat list have no children; without the test the
    // tree view would find the whole list again under each row.
    return parent.isValid() ? 0 : static_cast<int>(Rows.size());
}

int SheetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SheetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(Rows.size()))
        return {};
    const SheetEntry& entry = Rows[static_cast<std::size_t>(index.row())];
    // Answered before the role filter below, which would turn the alignment role away.
    if (role == Qt::TextAlignmentRole && index.column() == RowColumn)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    // The tooltip repeats the cell's text, so a reason too long for its column can still be read
    // in full.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case RowColumn:
        return entry.Number;
    case NameColumn:
        return entry.Name;
    case LocationColumn:
        return entry.Location;
    case PriceColumn:
        return entry.Price;
    case StatusColumn:
        return entry.Ready() ? QStringLiteral("Ready") : entry.Reason;
    default:
        return {};
    }
}

QVariant SheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case RowColumn:
        return QStringLiteral("Row");
    case NameColumn:
        return QStringLiteral("Name");
    case LocationColumn:
        return QStringLiteral("Location");
    case PriceColumn:
        return QStringLiteral("Sales Price");
    case StatusColumn:
        return QStringLiteral("Status");
    default:
        return {};
    }
}

void SheetModel::Clear() {
    beginResetModel();
    Rows.clear();
    // Reset between begin and end together with the rows, so nobody told of the reset sees a count
    // that belongs to the old list.
    Ready = 0;
    endResetModel();
}

// Moves the entries into the model and leaves the caller's vector empty for reuse. An empty slice
// returns early because it has no valid row range to announce.
void SheetModel::Append(std::vector<SheetEntry>& entries) {
    if (entries.empty())
        return;
    const int first = static_cast<int>(Rows.size());
    // The last row is inclusive: with 10 rows present and 3 new ones, the range is 10 to 12.
    beginInsertRows({}, first, first + static_cast<int>(entries.size()) - 1);
    for (SheetEntry& entry : entries) {
        // Adds 1 or 0, and has to come before the move, while the entry still holds its contents.
        Ready += entry.Ready();
        Rows.push_back(std::move(entry));
    }
    endInsertRows();
    entries.clear();
}

// ---- reading in steps ----------------------------------------------------------------

SheetLoad::SheetLoad(SheetModel& model, std::unique_ptr<SheetReading> reading, int budgetMs)
    : Model(model), Reading(std::move(reading)), BudgetMs(budgetMs) {}

SheetLoad::~SheetLoad() = default;

// Reads rows until the budget is spent or the sheet ends. The clock is looked at only between
// rows, so one slow row can overrun the budget. Once the end is reached, further calls return
// false without touching the reading.
bool SheetLoad::Step() {
    if (Finished)
        return false;
    QElapsedTimer clock;
    clock.start();
    std::vector<SheetEntry> slice;
    while (clock.elapsed() < BudgetMs) {
        SheetEntry entry;
        if (!Reading->Next(entry)) {
            Finished = true;
            break;
        }
        slice.push_back(std::move(entry));
    }
    // One insert per step rather than per row keeps the view's work small. It also runs on the
    // last step, so rows read just before the end was found are not lost.
    Model.Append(slice);
    return !Finished;
}

// ---- printing every ready row ------------------------------------------------------

namespace {

// One print job of many flyers, a page each, in the order given.
class SheetPrintOut : public APXPrintOut {
public:
    // Holds pointers to the records and references to the owner's names, so the caller must keep
    // all of them alive until printing is over. The view source is left empty because PrintPage
    // draws from the records.
    SheetPrintOut(const QString& title, const QString& pdfFile, std::vector<const FlyerRecord*> records,
                  const std::string& ownerName, const std::string& ownerCompany)
        : APXPrintOut(title, ViewSource{}, pdfFile), Records(std::move(records)), OwnerName(ownerName),
          OwnerCompany(ownerCompany) {}

    bool HasPage(int page) const override { return page >= 1 && page <= static_cast<int>(Records.size()); }

    void PrintPage(QPainter& dc, const PrintDevice& device, int page) override {
        if (!HasPage(page))
            return;
        // Pages count from 1 and records from 0: page 1 draws Records[0]. HasPage above keeps the
        // index in range.
        DrawRecord(dc, device, *Records[static_cast<std::size_t>(page - 1)], FlyerOwner{OwnerName, OwnerCompany});
    }

private:
    std::vector<const FlyerRecord*> Records;
    const std::string& OwnerName;
    const std::string& OwnerCompany;
};

// Plural(1, "row", "rows") gives "1 row"; 0 and 2 take the plural, "0 rows" and "2 rows".
QString Plural(int n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

// How many reasons the closing box names.
constexpr int ReasonsNamed = 3;

} // namespace

// ---- the window --------------------------------------------------------------------

SheetWindow::SheetWindow(SheetContext context, const QString& sheetPath, ReaderFactory reader, QWidget* parent)
    : QDialog(parent), Context(std::move(context)), SheetPath(sheetPath), MakeReader(std::move(reader)), Rows(this) {
    setWindowTitle(QFileInfo(sheetPath).fileName());
    setModal(true);

    NotesLabel = new QLabel(this);
    NotesLabel->setWordWrap(true);
    // Otherwise the label guesses the format, and a note with angle brackets in it could be shown
    // as rich text.
    NotesLabel->setTextFormat(Qt::PlainText);
    NotesLabel->hide();

    ListView = new QTreeView(this);
    ListView->setModel(&Rows);
    ListView->setRootIsDecorated(false);
    ListView->setUniformRowHeights(true); // a long sheet is laid out without measuring every row
    ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setAllColumnsShowFocus(true);
    const int em = fontMetrics().averageCharWidth();
    QHeaderView* header = ListView->header();
    header->setStretchLastSection(true);
    header->resizeSection(SheetModel::RowColumn, 6 * em);
    header->resizeSection(SheetModel::NameColumn, 16 * em);
    header->resizeSection(SheetModel::LocationColumn, 30 * em);
    header->resizeSection(SheetModel::PriceColumn, 12 * em);

    StatusLabel = new QLabel(this);
    FromActive = new QCheckBox(QStringLiteral("Start from the active flyer"), this);
    FromActive->setChecked(false);
    // Without an active flyer the box stays unticked and disabled, so Restart takes the settings
    // as its base.
    FromActive->setEnabled(Context.ActiveFlyer.has_value());

    OpenBtn = new QPushButton(QStringLiteral("&Open"), this);
    PrintBtn = new QPushButton(QStringLiteral("&Print All..."), this);
    PdfBtn = new QPushButton(QStringLiteral("Save P&DFs..."), this);
    CloseBtn = new QPushButton(QStringLiteral("&Close"), this);
    HelpBtn = new QPushButton(QStringLiteral("&Help"), this);
    // Enter then means Open wherever the focus is among the buttons: a push button in a dialog is
    // auto-default unless told otherwise, and would become the default on getting the focus.
    OpenBtn->setDefault(true);
    for (QPushButton* button : {PrintBtn, PdfBtn, CloseBtn, HelpBtn})
        button->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {OpenBtn, PrintBtn, PdfBtn})
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(CloseBtn);
    buttons->addWidget(HelpBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NotesLabel);
    layout->addWidget(ListView, 1);
    layout->addWidget(StatusLabel);
    layout->addWidget(FromActive);
    layout->addLayout(buttons);
    resize(120 * em, 30 * fontMetrics().height());

    LoadTimer = new QTimer(this);
    // An interval of 0 fires whenever the event loop has dealt with its waiting events, so reading
    // goes on as fast as it can while the window still answers.
    LoadTimer->setInterval(0);
    connect(LoadTimer, &QTimer::timeout, this, &SheetWindow::LoadStep);
    connect(OpenBtn, &QPushButton::clicked, this, &SheetWindow::CmOpen);
    connect(PrintBtn, &QPushButton::clicked, this, &SheetWindow::CmPrintAll);
    connect(PdfBtn, &QPushButton::clicked, this, &SheetWindow::CmSavePdfs);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, [this] {
        if (Context.Help)
            Context.Help(HELP_CONTEXT, HelpListingSheet);
    });
    // The base record changes with the box, so the sheet is read again from its start. If that
    // fails, the list stays empty and the three commands disabled, since Restart clears before it
    // tries.
    connect(FromActive, &QCheckBox::toggled, this, [this] {
        QString message;
        if (!Restart(message))
            MessageBox(Context.Ui, this, message, windowTitle(), MB_OK | MB_ICONEXCLAMATION);
    });
    // The view has its selection model only from setModel on, so this has to come after it; a new
    // model would need the connection made anew.
    connect(ListView->selectionModel(), &QItemSelectionModel::selectionChanged, this, &SheetWindow::UpdateState);
}

SheetWindow::~SheetWindow() = default;

// The constructor reads nothing, so a sheet that cannot be opened is reported here, through the
// result and message, and not in a half-shown window.
bool SheetWindow::Start(QString& message) {
    return Restart(message);
}

// False while rows are still coming in, and also after a failed Restart, which leaves no Load.
bool SheetWindow::Loaded() const {
    return Load && Load->Done();
}

// Drops the old reading and starts another. The timer and Load go before the rows are cleared, so
// no leftover step can add old rows to the new list. On failure Load stays null and the message is
// left for the caller to show.
bool SheetWindow::Restart(QString& message) {
    LoadTimer->stop();
    Load.reset();
    Rows.Clear();
    const FlyerRecord& base = FromActive->isChecked() && Context.ActiveFlyer ? *Context.ActiveFlyer : Context.Settings;
    std::unique_ptr<SheetReading> reading = MakeReader(base, message);
    if (!reading) {
        UpdateState();
        return false;
    }
    NoteLines = reading->Notes();
    Load = std::make_unique<SheetLoad>(Rows, std::move(reading));
    NotesLabel->setText(NoteLines.join(QLatin1Char('\n')));
    NotesLabel->setVisible(!NoteLines.isEmpty());
    LoadTimer->start();
    UpdateState();
    return true;
}

void SheetWindow::LoadStep() {
    // The step that finds the end still appends its rows and then returns false; UpdateState below
    // sees the finished load and enables the commands.
    if (!Load || !Load->Step())
        LoadTimer->stop();
    UpdateState();
}

void SheetWindow::UpdateState() {
    const bool loaded = Loaded();
    const int rows = Rows.rowCount();
    const int ready = Rows.ReadyCount();
    if (!Load)
        StatusLabel->setText(QString());
    else if (!loaded)
        StatusLabel->setText(QStringLiteral("Reading... %1").arg(Plural(rows, "row", "rows")));
    else if (rows == 0)
        StatusLabel->setText(QStringLiteral("No listings."));
    else
        StatusLabel->setText(
            QStringLiteral("%1, %2 ready").arg(Plural(rows, "listing row", "listing rows")).arg(ready));
    // A ready row alone is not enough: until the whole sheet is read, "all" would mean only the
    // rows that happened to have arrived.
    OpenBtn->setEnabled(loaded && ready > 0);
    PrintBtn->setEnabled(loaded && ready > 0);
    PdfBtn->setEnabled(loaded && ready > 0);
}

// The pointers lead into the model's own vector, so they hold only until the next Append or Clear.
// The commands check Loaded first, after which no step appends.
std::vector<const SheetEntry*> SheetWindow::ReadyRows() const {
    std::vector<const SheetEntry*> ready;
    for (const SheetEntry& entry : Rows.Entries())
        if (entry.Ready())
            ready.push_back(&entry);
    return ready;
}

// With nothing selected, takes every ready row; otherwise the ready ones among the selected. Bad
// rows are passed over silently as long as one ready row is selected; if there is none, a box
// explains the first bad one and the window stays open.
void SheetWindow::CmOpen() {
    if (!Loaded())
        return;
    QModelIndexList selected = ListView->selectionModel()->selectedRows();
    // The selection does not promise sheet order. Sorting makes the flyers come out in the order
    // of the sheet, and makes firstBad the topmost bad row.
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    // Entries are copied, so Chosen does not depend on the model's vector.
    Chosen.clear();
    const std::vector<SheetEntry>& entries = Rows.Entries();
    if (selected.isEmpty()) {
        for (const SheetEntry* entry : ReadyRows())
            Chosen.push_back(*entry);
    } else {
        const SheetEntry* firstBad = nullptr;
        for (const QModelIndex& index : selected) {
            const SheetEntry& entry = entries[static_cast<std::size_t>(index.row())];
            if (entry.Ready())
                Chosen.push_back(entry);
            else if (!firstBad)
                firstBad = &entry;
        }
        if (Chosen.empty() && firstBad) {
            MessageBox(Context.Ui, this,
                       QStringLiteral("Row %1 is not ready:\r%2").arg(firstBad->Number).arg(firstBad->Reason),
                       windowTitle(), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    if (!Chosen.empty())
        accept();
}

void SheetWindow::CmPrintAll() {
    if (!Loaded())
        return;
    // Plain pointers are enough here: the entries in the model own the records, and printout is a
    // local that ends with this method.
    std::vector<const FlyerRecord*> records;
    for (const SheetEntry* entry : ReadyRows())
        records.push_back(entry->Record.get());
    if (records.empty())
        return;
    const QFileInfo sheet(SheetPath);
    SheetPrintOut printout(sheet.fileName(),
                           ProposedPdfFile(QFile::encodeName(SheetPath).toStdString(), sheet.fileName()),
                           std::move(records), Context.OwnerName, Context.OwnerCompany);
    (void)CmPrint(Context.Ui, Context.Printer, this, printout, Context.PrintChoice);
}

// Asks for a folder, sorts the rows into files to write and rows to skip, asks once about
// replacing, writes the files in steps and sums up in one box. Nothing is written before the
// question is answered.
void SheetWindow::CmSavePdfs() {
    if (!Loaded())
        return;
    const std::vector<const SheetEntry*> ready = ReadyRows();
    if (ready.empty())
        return;

    QFileDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Save PDFs"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setDirectory(Context.PdfFolder.empty() ? QFileInfo(SheetPath).absolutePath()
                                                  : QFile::decodeName(Context.PdfFolder.c_str()));
    if (Context.Ui.Exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString folder = dialog.selectedFiles().constFirst();
    // Kept as soon as the folder is chosen, so it is proposed next time even if the user then
    // declines to replace files.
    Context.PdfFolder = QFile::encodeName(folder).toStdString();

    // Rows that cannot be written are told with the rows the sheet refused.
    QStringList skipped;
    for (const SheetEntry& entry : Rows.Entries())
        if (!entry.Ready())
            skipped << QStringLiteral("Row %1: %2").arg(entry.Number).arg(entry.Reason);
    std::vector<PageExport> pages;
    int existing = 0;
    for (const SheetEntry* entry : ready) {
        const QString path = QDir(folder).filePath(entry->Name + QStringLiteral(".pdf"));
        const QFileInfo target(path);
        // Tested before exists(), which follows the link and says false when its target is gone. A
        // skipped link is not counted among the files to replace.
        if (target.isSymLink()) {
            // A link in the folder could carry a flyer anywhere else.
            skipped << QStringLiteral("Row %1: %2 is a symbolic link").arg(entry->Number).arg(path);
            continue;
        }
        // Adds 1 or 0. The file is still queued; the count only decides whether to ask, and how
        // the question reads.
        existing += target.exists();
        pages.push_back({path, PageFormat::Pdf, *entry->Record});
    }
    if (existing > 0) {
        const QString where = QDir::toNativeSeparators(folder);
        const QString text =
            existing == 1
                ? QStringLiteral("One of the PDFs already exists in %1.\rReplace it?").arg(where)
                : QStringLiteral("%1 of the PDFs already exist in %2.\rReplace them?").arg(existing).arg(where);
        // One answer covers all files, and anything but Yes ends the command with none written.
        if (MessageBox(Context.Ui, this, text, QStringLiteral("Save PDFs"), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    }

    // The steps run on the worker thread, but RunSteps calls Done only between them, so job needs
    // no lock. If links left no pages at all, RunSteps returns true without a step and the box
    // still lists what was skipped.
    PdfExportSteps job(std::move(pages), Context.OwnerName, Context.OwnerCompany);
    const bool finished = RunSteps(
        Context.Ui, this, QStringLiteral("Save PDFs"), job.Total(), [&job] { return job.Step(); },
        [&job] { return job.Done(); }, StepThread::Worker);

    int written = 0;
    QStringList failed;
    // Runs to Done(), not Total(): after a stop only the files tried have a result. Result i
    // belongs to file i.
    for (int i = 0; i < job.Done(); ++i) {
        const WriteResult& result = job.Results()[static_cast<std::size_t>(i)];
        if (result)
            ++written;
        else
            failed << QStringLiteral("%1: %2").arg(job.Files()[static_cast<std::size_t>(i)].Path,
                                                   QString::fromStdString(result.Message()));
    }
    QStringList lines;
    if (!finished)
        lines << QStringLiteral("Stopped after %1 of %2.").arg(job.Done()).arg(job.Total());
    lines << QStringLiteral("%1 written to %2.")
                 .arg(written == 1 ? QStringLiteral("1 flyer was") : QStringLiteral("%1 flyers were").arg(written),
                      QDir::toNativeSeparators(folder));
    if (!failed.isEmpty()) {
        lines << QStringLiteral("%1 could not be written:")
                     .arg(Plural(static_cast<int>(failed.size()), "flyer", "flyers"));
        // mid gives the whole list when it is shorter. With 5 failures, three are named and the
        // next line says "and 2 more."
        lines << failed.mid(0, ReasonsNamed);
        if (failed.size() > ReasonsNamed)
            lines << QStringLiteral("and %1 more.").arg(failed.size() - ReasonsNamed);
    }
    // Reads "0 rows were skipped." with nothing to list, and ends in a colon when reasons follow.
    lines << QStringLiteral("%1 skipped%2")
                 .arg(skipped.size() == 1 ? QStringLiteral("1 row was")
                                          : QStringLiteral("%1 rows were").arg(skipped.size()),
                      skipped.isEmpty() ? QStringLiteral(".") : QStringLiteral(":"));
    lines << skipped.mid(0, ReasonsNamed);
    if (skipped.size() > ReasonsNamed)
        lines << QStringLiteral("and %1 more.").arg(skipped.size() - ReasonsNamed);
    // A skipped row is enough for the warning icon, even when every file queued was written.
    const bool clean = finished && failed.isEmpty() && skipped.isEmpty();
    MessageBox(Context.Ui, this, lines.join(QLatin1Char('\r')), QStringLiteral("Save PDFs"),
               MB_OK | (clean ? MB_ICONASTERISK : MB_ICONEXCLAMATION));
}

} // namespace porchlit
