// Open Listing Sheet: a flyer of each row of a spreadsheet.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include "dialogs/message_box.h"
#include "dialogs/prompts.h"
#include "flyer/settings.h"
#include "render/ansi_text.h"
#include "shell/app.h"
#include "shell/child.h"
#include "shell/client.h"
#include "shell/pl_window.h"
#include "shell/sheet_export.h"
#include "shell/sheet_reading.h"
#include "shell/sheet_window.h"

namespace porchlit {

namespace {

// Asking before so many windows open at once.
constexpr std::size_t ManyWindows = 20;

// The sheet's own Open dialog: its folder and name, never the documents'.
bool ChooseSheet(Prompts& prompts, QWidget* parent, Client::SheetFileState& state, std::string& path) {
    QFileDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Open Listing Sheet"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Listing Sheets (*.csv *.txt)"));
    // On first use there is no remembered folder, and the dialog starts in the current directory.
    dialog.setDirectory(state.Folder.empty() ? QDir::currentPath() : QFile::decodeName(state.Folder.c_str()));
    if (!state.FileName.empty())
        dialog.selectFile(QFile::decodeName(state.FileName.c_str()));
    if (prompts.Exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QFileInfo chosen(dialog.selectedFiles().constFirst());
    // Reached only after a choice was accepted, so cancelling keeps the former folder and name.
    // Choosing /a/may.csv stores "/a" and "may.csv", and `path` gets the whole.
    state.Folder = QFile::encodeName(chosen.absolutePath()).toStdString();
    state.FileName = QFile::encodeName(chosen.fileName()).toStdString();
    path = QFile::encodeName(chosen.absoluteFilePath()).toStdString();
    return true;
}

} // namespace

Child* Client::OpenFlyer(const FlyerRecord& record, const QString& name) {
    Child* child = MakeDocumentWindow(name);
    child->Record = record;
    // Untitled sends Save on to Save As, as there is no file yet; with Dirty at 0 the window
    // closes without a question until it is changed.
    child->State.Untitled = 1;
    child->State.Dirty = 0;
    // Save As proposes the row's name; one the code page cannot hold falls
    // back to the location, as for any untitled flyer.
    if (const AnsiConversion ansi = ToAnsi(name); ansi.Ok)
        child->ProposedName = ansi.Text;
    child->View()->Invalidate();
    return child;
}

void Client::CmFileOpenSheet() {
    std::string path;
    if (!ChooseSheet(Ui(), this, SheetFiles, path))
        return;

    FlyerRecord settings{};
    ReadSettings(settings, SettingsFile());
    // A copy of the active flyer's record, left empty when no document is open.
    std::optional<FlyerRecord> active;
    if (Child* child = ActiveChild())
        active = child->Record;
    SheetContext context{Ui(),
                         Application.Printer,
                         [this](unsigned command, unsigned long data) { return Application.ShowHelp(command, data); },
                         OwnerName,
                         OwnerCompany,
                         settings,
                         active,
                         SheetFiles.PdfFolder,
                         &Application.PrintChoice};
    const QString sheetPath = QFile::decodeName(path.c_str());
    // The opener carries its own copy of the path but takes the base record as an argument, so the
    // sheet can be read on whichever base the caller passes.
    SheetWindow window(
        std::move(context), sheetPath,
        [path](const FlyerRecord& base, QString& message) { return SheetReading::Open(path, base, message); }, this);
    QString message;
    // Start comes before Exec, so a sheet that cannot be used is reported with the reason in
    // `message` and its window is never run.
    if (!window.Start(message)) {
        MessageBox(Ui(), this, message, QFileInfo(sheetPath).fileName(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (Ui().Exec(window) != QDialog::Accepted)
        return;

    // A reference into `window`, which lives to the end of this function and so outlasts the
    // opening of the flyers.
    const std::vector<SheetEntry>& rows = window.ChosenRows();
    // Exactly 20 rows open without a question; 21 ask first and then go through RunSteps.
    if (rows.size() > ManyWindows &&
        MessageBox(Ui(), this, QStringLiteral("Open %1 flyers, each in a window of its own?").arg(rows.size()),
                   window.windowTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    std::size_t opened = 0;
    // Opens one flyer and tells whether more remain: with three rows it returns true, true, false
    // and leaves `opened` at 3. Both branches below use it, and the second RunSteps callback
    // reports `opened` as the progress.
    auto step = [&] {
        // A window at a time: making one takes a few milliseconds.
        OpenFlyer(*rows[opened].Record, rows[opened].Name);
        ++opened;
        return opened < rows.size();
    };
    // The result is dropped because nothing is undone: flyers opened so far stay open however the
    // run ended.
    if (rows.size() > ManyWindows)
        (void)RunSteps(Ui(), this, QStringLiteral("Opening flyers"), static_cast<int>(rows.size()), step,
                       [&] { return static_cast<int>(opened); });
    else
        while (step()) {
        }
    emit CommandsChanged();
}

} // namespace porchlit
