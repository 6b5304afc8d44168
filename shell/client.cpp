/*
 * Runs the document commands and tells the frame which of them are enabled or checked. A
 * CommandEvent reaches event(), which passes its number to Command(); that looks it up in the
 * static table, runs the handler and emits CommandsChanged. Handlers work on the window
 * ActiveChild() returns, changing its Record and State and then invalidating its view, while the
 * dialogs themselves are free functions that get an EditContext. The file handlers share
 * Application.FileData, so each sets the name in it before showing a dialog. SetupWindow fills the
 * owner strings that the views point to.
 */
#include "shell/client.h"

#include <QAction>
#include <QFile>
#include <QPointer>
#include <QStyle>

#include <algorithm>

#include "dialogs/dialog_commands.h"
#include "dialogs/message_box.h"
#include "flyer/document.h"
#include "flyer/settings.h"
#include "resources/commands.h"
#include "shell/app.h"
#include "shell/child.h"
#include "shell/command_event.h"
#include "shell/pl_window.h"
#include "shell/print_out.h"
#include "shell/window_layout.h"

namespace porchlit {

namespace {

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Paths are kept in the file system's bytes, so they are decoded with QFile and not as UTF-8 like
// the message texts.
QString Caption(const std::string& path) {
    return QFile::decodeName(path.c_str());
}

} // namespace

// Returns a reference so that CmInclude can flip the flag and CmIncludeEnable can read it through
// the same mapping. A number outside the four cases yields the footnote flag, so callers must pass
// Include commands only.
std::uint16_t& IncludeFlag(FlyerRecord& record, int command) {
    switch (command) {
    case CM_INCLUDETITLE:
        return record.IncludeTitle;
    case CM_INCLUDEREALTOR:
        return record.IncludeRealtor;
    case CM_INCLUDEDISCLAIMER:
        return record.IncludeDisclaimer;
    case CM_INCLUDESPECIAL:
        return record.IncludeSpecial;
    default:
        return record.IncludeFootnote;
    }
}

Client::Client(App& app) : Application(app) {
    setBackground(palette().brush(QPalette::Dark));
    setActivationOrder(QMdiArea::CreationOrder);
    // Enable() depends on the active window, so a switch between windows has to refresh the menus
    // although no command ran.
    connect(this, &QMdiArea::subWindowActivated, this, &Client::CommandsChanged);
    // The area steps through its windows on Ctrl+Tab by itself; Ctrl+F6 and
    // Ctrl+Shift+F6 do the same here, as document windows always have.
    auto* next = new QAction(this);
    next->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F6));
    connect(next, &QAction::triggered, this, &QMdiArea::activateNextSubWindow);
    auto* previous = new QAction(this);
    previous->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6));
    connect(previous, &QAction::triggered, this, &QMdiArea::activatePreviousSubWindow);
    // A shortcut fires only when its action belongs to a widget; being a child object of the area
    // is not enough.
    addActions({next, previous});
}

Client::~Client() = default;

void Client::SetupWindow() {
    setAcceptDrops(true);
    // A scroll area's drag events arrive at its viewport, so that has to accept drops as well.
    viewport()->setAcceptDrops(true);
    OwnerName.clear();
    OwnerCompany.clear();
    const OwnerInfo owner = ReadOwner(SettingsFile());
    // Text beyond the limits is cut off without notice; a shorter or empty one is kept as it is.
    OwnerName = owner.Name.substr(0, OwnerNameMax);
    OwnerCompany = owner.Company.substr(0, OwnerCompanyMax);
}

const std::filesystem::path& Client::SettingsFile() const {
    return Application.SettingsFile();
}

Prompts& Client::Ui() const {
    return Application.Ui();
}

// ---- dispatch ------------------------------------------------------------------

std::span<const CommandEntry<Client>> Client::Commands() {
    using C = Client;
    // Static storage keeps the returned span valid after the call. Entries that share a handler
    // pass the command number on, since CmInclude, CmFont and CmView work out from it what to
    // change.
    static constexpr CommandEntry<Client> Table[] = {
        {CM_FILENEW, [](C& c, int) { c.CmFileNew(); }},
        {CM_FILEOPEN, [](C& c, int) { c.CmFileOpen(); }},
        {CM_FILEOPENSHEET, [](C& c, int) { c.CmFileOpenSheet(); }},
        {CM_FILECLOSE, [](C& c, int) { c.CmFileClose(); }},
        {CM_FILESAVE, [](C& c, int) { c.CmFileSave(); }},
        {CM_FILESAVEAS, [](C& c, int) { c.CmFileSaveAs(); }},
        {CM_FILESAVEINI, [](C& c, int) { c.CmFileSaveIni(); }},
        {CM_FILEPRINTSETUP, [](C& c, int) { c.CmFilePrintSetup(); }},
        {CM_FILEPRINT, [](C& c, int) { c.CmFilePrint(); }},
        {CM_EDITPROPERTY, [](C& c, int) { c.CmEditProperty(); }},
        {CM_EDITLOANPROGRAMS, [](C& c, int) { c.CmEditLoanPrograms(); }},
        {CM_EDITSPECIALAD, [](C& c, int) { c.CmEditSpecialAd(); }},
        {CM_FILEOWNER, [](C& c, int) { c.CmFileOwner(); }},
        {CM_INCLUDETITLE, [](C& c, int command) { c.CmInclude(command); }},
        {CM_INCLUDEREALTOR, [](C& c, int command) { c.CmInclude(command); }},
        {CM_INCLUDEDISCLAIMER, [](C& c, int command) { c.CmInclude(command); }},
        {CM_INCLUDESPECIAL, [](C& c, int command) { c.CmInclude(command); }},
        {CM_INCLUDEFOOTNOTE, [](C& c, int command) { c.CmInclude(command); }},
        {CM_FONTTITLE, [](C& c, int command) { c.CmFont(command); }},
        {CM_FONTPROPERTY, [](C& c, int command) { c.CmFont(command); }},
        {CM_FONTREALTOR, [](C& c, int command) { c.CmFont(command); }},
        {CM_FONTTABLEROWHEADING, [](C& c, int command) { c.CmFont(command); }},
        {CM_FONTTABLECOLHEADING, [](C& c, int command) { c.CmFont(command); }},
        {CM_FONTTABLEVALUE, [](C& c, int command) { c.CmFont(command); }},
        {CM_FONTDISCLAIMER, [](C& c, int command) { c.CmFont(command); }},
        {CM_FONTBANKER, [](C& c, int command) { c.CmFont(command); }},
        {CM_FONTSPECIAL, [](C& c, int command) { c.CmFont(command); }},
        {CM_FONTFOOTNOTE, [](C& c, int command) { c.CmFont(command); }},
        {CM_VIEWPAGEWIDTH, [](C& c, int command) { c.CmView(command); }},
        {CM_VIEWWHOLEPAGE, [](C& c, int command) { c.CmView(command); }},
        {CM_CASCADECHILDREN, [](C& c, int) { c.CmCascade(); }},
        {CM_TILECHILDREN, [](C& c, int) { c.CmTileVertical(); }},
        {CM_TILECHILDRENHORIZ, [](C& c, int) { c.CmTileHorizontal(); }},
        {CM_ARRANGEICONS, [](C& c, int) { c.CmArrangeIcons(); }},
        {CM_CLOSECHILDREN, [](C& c, int) { c.CmCloseAll(); }},
    };
    return Table;
}

// Uses the table that Command() runs from, so the two cannot disagree about what is handled.
bool Client::Handles(int command) {
    return FindCommand(Commands(), command) != nullptr;
}

void Client::Command(int command) {
    const CommandEntry<Client>* entry = FindCommand(Commands(), command);
    if (!entry)
        return;
    entry->Run(*this, command);
    // Sent after the handler returns, so that the enablers see its result. An unknown command has
    // already returned and sends nothing.
    emit CommandsChanged();
}

// The tests go from special to general. Whatever passes them all, such as saving, editing or the
// font commands, but also an unknown number, gets the rule of CmDocumentEnable: enabled while a
// document window is active.
CommandState Client::Enable(int command) const {
    if (command == CM_FILENEW || command == CM_FILEOPEN || command == CM_FILEOPENSHEET || command == CM_FILEOWNER)
        return {true, std::nullopt};
    if (command == CM_FILEPRINTSETUP || command == CM_FILEPRINT)
        return CmPrintEnable();
    if (IsIncludeCommand(command))
        return CmIncludeEnable(command);
    if (IsViewCommand(command))
        return CmViewEnable(command);
    // This relies on the numbers of the window commands lying between these two; one numbered
    // outside would get the document rule.
    if (command >= CM_CASCADECHILDREN && command <= CM_CLOSECHILDREN)
        return CmChildrenEnable();
    return CmDocumentEnable();
}

bool Client::event(QEvent* event) {
    // The cast is valid only after this comparison of types. Returning true ends the handling
    // here, so QMdiArea does not see the event.
    if (event->type() == CommandEvent::EventType()) {
        Command(static_cast<CommandEvent*>(event)->Id);
        return true;
    }
    return QMdiArea::event(event);
}

// ---- document windows ------------------------------------------------------------

Child* Client::ActiveChild() const {
    // currentSubWindow() still gives the window while the application itself is inactive, where
    // activeSubWindow() gives none. A child that has accepted its close event exists until Qt
    // deletes it, so it is left out here and in Children().
    auto* child = qobject_cast<Child*>(currentSubWindow());
    return child && !child->IsClosing() ? child : nullptr;
}

QList<Child*> Client::Children() const {
    QList<Child*> children;
    for (QMdiSubWindow* window : subWindowList(QMdiArea::CreationOrder))
        if (auto* child = qobject_cast<Child*>(window); child && !child->IsClosing())
            children << child;
    return children;
}

Child* Client::MakeDocumentWindow(const QString& caption) {
    // Read before the new window is added and becomes the active one: a new document opens
    // maximized if the one in front was.
    Child* active = ActiveChild();
    const bool maximize = active && active->isMaximized();
    auto* child = new Child(*this, caption);
    addSubWindow(child);
    // Queued, because destroyed is emitted from inside the destructor; the refresh then runs when
    // the window is gone.
    connect(child, &QObject::destroyed, this, &Client::CommandsChanged, Qt::QueuedConnection);
    if (maximize) {
        child->showMaximized();
    } else {
        // A good part of the area, wide enough that Page Width shows the
        // title, each one a step down and to the right of the one before.
        const int frame = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, child);
        // The width the page cannot use: the frame on both sides and the vertical scroll bar. A
        // frame of 4 and a bar of 16 give 2 * 4 + 16 = 24.
        const QSize chrome(2 * frame + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, child), 0);
        // The new window is already in Children(), hence the minus one: with two documents open
        // before, the size is 3 and the step is 2, while the first document gets step 0.
        child->setGeometry(
            NewDocumentRect(viewport()->rect(), static_cast<int>(Children().size() - 1), TitleViewWidth(), chrome));
        child->show();
    }
    // From here ActiveChild() returns the new window. Its record still holds the defaults from the
    // settings file, so callers with a record of their own assign it afterwards and invalidate the
    // view.
    setActiveSubWindow(child);
    return child;
}

void Client::CmFileNew() {
    // The caption takes the number before it is raised: a count of 0 gives "Document - 0" and
    // leaves 1 for the next.
    const int number = DocumentCount++;
    MakeDocumentWindow(QStringLiteral("Document - %1").arg(number));
}

void Client::OpenDocument(const std::string* path) {
    OpenSaveData& data = Application.FileData;
    if (path)
        data.FileName = *path;
    // A copy, because FileData is shared with the file dialogs and may change while this name is
    // still needed.
    const std::string name = data.FileName;

    // The file is loaded into locals and a window made only on success, so a failed load leaves no
    // empty document behind.
    FlyerRecord record{};
    ReadSettings(record, SettingsFile());
    DocumentState state;
    switch (LoadDocument(name, record, state)) {
    case LoadResult::CannotOpen:
        MessageBox(Application.Ui(), this, Text(CannotOpenText), Caption(name), MB_OK | MB_ICONEXCLAMATION);
        return;
    case LoadResult::WrongSize:
        MessageBox(Application.Ui(), this, Text(WrongSizeText), Caption(name), MB_OK | MB_ICONEXCLAMATION);
        return;
    case LoadResult::Ok:
        break;
    }
    Application.RememberFolder(name);
    Child* child = MakeDocumentWindow(Caption(name));
    child->SetPath(name);
    // Replaces the defaults that Child's constructor read. The window has already been shown with
    // those, so its view is invalidated below.
    child->Record = record;
    child->State.Untitled = 0;
    child->State.Dirty = 0;
    child->View()->Invalidate();
    // A refresh caused by activating the window came before the record was assigned; this one lets
    // the Include check marks follow the loaded flyer.
    emit CommandsChanged();
}

void Client::CmFileOpen() {
    // Keeps a name left by an earlier open or save from being proposed. The dialog puts its choice
    // into the same field, where OpenDocument(nullptr) picks it up.
    Application.FileData.FileName.clear();
    if (RunFileDialog(Application.Ui(), FileDialogKind::Open, this, Application.FileData))
        OpenDocument(nullptr);
}

void Client::CmFileClose() {
    // Goes through Child::closeEvent, which asks about a changed document and may refuse.
    if (Child* child = ActiveChild())
        child->close();
}

void Client::CmFileSave() {
    Child* child = ActiveChild();
    if (!child)
        return;
    if (child->State.Untitled) {
        CmFileSaveAs();
        return;
    }
    if (WriteDocument(child->Path(), child->Record, child->State))
        Application.RememberFolder(child->Path());
    else
        MessageBox(Application.Ui(), this, Text(SaveFailedText), child->windowTitle(), MB_OK | MB_ICONEXCLAMATION);
}

void Client::CmFileSaveAs() {
    Child* child = ActiveChild();
    if (!child)
        return;
    OpenSaveData& data = Application.FileData;
    if (!child->State.Untitled)
        data.FileName = child->Path();
    else
        data.FileName = ProposedDocumentName(child->ProposedName.empty() ? Text(child->Record.Location)
                                                                         : std::string_view(child->ProposedName));
    if (!RunFileDialog(Application.Ui(), FileDialogKind::SaveAs, this, data))
        return;
    const std::string path = data.FileName;
    if (WriteDocument(path, child->Record, child->State)) {
        // The path and caption change only after a successful write, so after a failure the window
        // still goes by its former name.
        child->SetPath(path);
        Application.RememberFolder(path);
    } else
        MessageBox(Application.Ui(), this, Text(SaveFailedText), QStringLiteral("ERROR"), MB_OK | MB_ICONEXCLAMATION);
}

// Stores the active flyer's record as the defaults that new windows read through ReadSettings.
// Windows already open keep their own records, and without an active document nothing is written.
void Client::CmFileSaveIni() {
    Child* child = ActiveChild();
    // Told, so that no one believes the defaults stored when they are not.
    // The package's settings folder is made by the first save.
    if (child && !(MakeSettingsFolder(SettingsFile()) && WriteSettings(child->Record, SettingsFile())))
        MessageBox(Application.Ui(), this, Text(CannotWriteSettingsText), QFile::decodeName(SettingsFile().c_str()),
                   MB_OK | MB_ICONEXCLAMATION);
}

void Client::CmFilePrintSetup() {
    // The qualifier is needed: the plain name would find this member function. The same goes for
    // the other handlers that share a name with a free function.
    porchlit::CmFilePrintSetup(Application.Ui(), Application.Printer, this, &Application.PrintChoice);
}

void Client::CmFilePrint() {
    Child* child = ActiveChild();
    if (!child)
        return;
    // Made of addresses, not copies, so printing reads the same record and owner strings that the
    // window paints from.
    const ViewSource view{&child->Record, &child->State, &OwnerName, &OwnerCompany};
    porchlit::CmFilePrint(Application.Ui(), Application.Printer, child->windowTitle(),
                          child->State.Untitled ? std::string() : child->Path(), view, child->View(),
                          &Application.PrintChoice);
    // Printed or not, the section the print was started from is no longer pointed at.
    child->View()->ClearHighlight();
}

namespace {

EditContext ContextFor(Client& client, App& app, Child& child) {
    // The QPointer becomes null when the window is deleted, so a late call of the repaint callback
    // does nothing instead of using a dead pointer.
    QPointer<Child> window(&child);
    return EditContext{app.Ui(), &client,
                       [&app](unsigned command, unsigned long data) { return app.ShowHelp(command, data); },
                       [window] {
                           if (window)
                               window->View()->Invalidate();
                       }};
}

} // namespace

void Client::CmEditProperty() {
    if (Child* child = ActiveChild())
        porchlit::CmEditProperty(child->Record, child->State, ContextFor(*this, Application, *child));
}

void Client::CmEditLoanPrograms() {
    if (Child* child = ActiveChild())
        porchlit::CmEditLoanPrograms(child->Record, child->State, ContextFor(*this, Application, *child));
}

void Client::CmEditSpecialAd() {
    if (Child* child = ActiveChild())
        porchlit::CmEditSpecialAd(child->Record, child->State, ContextFor(*this, Application, *child));
}

void Client::CmFont(int command) {
    // Turns the command into a zero-based index: CM_FONTTITLE gives 0 and the number after it 1.
    // The font commands must therefore stay numbered in the order that the free function counts
    // in.
    if (Child* child = ActiveChild())
        porchlit::CmFont(command - CM_FONTTITLE, child->Record, child->State, ContextFor(*this, Application, *child));
}

void Client::CmInclude(int command) {
    Child* child = ActiveChild();
    if (!child)
        return;
    std::uint16_t& flag = IncludeFlag(child->Record, command);
    // Any nonzero value counts as on, so 1 or 5 becomes 0, and 0 becomes 1.
    flag = flag ? 0 : 1;
    child->State.Dirty = 1;
    child->View()->Invalidate();
}

void Client::CmView(int command) {
    Child* child = ActiveChild();
    // Choosing the current mode again returns early and so leaves the scroll position alone.
    if (!child || child->State.ViewMode == command)
        return;
    // The mode is stored as the command number itself, which CmViewEnable compares with, so these
    // numbers must fit in 16 bits. Dirty is not set here: switching the view does not count as
    // changing the flyer.
    child->State.ViewMode = static_cast<std::uint16_t>(command);
    const bool pageWidth = command == CM_VIEWPAGEWIDTH;
    child->View()->SetScroll(pageWidth ? PLWindow::PageWidthRange : 0, pageWidth ? PLWindow::PageWidthStart : 0);
    child->View()->Invalidate();
}

// ---- enablers --------------------------------------------------------------------

CommandState Client::CmDocumentEnable() const {
    return {ActiveChild() != nullptr, std::nullopt};
}

// Without a document the answer is an explicit "not checked" rather than nullopt, so the item
// loses a mark left from the last document.
CommandState Client::CmIncludeEnable(int command) const {
    Child* child = ActiveChild();
    if (!child)
        return {false, false};
    return {true, IncludeFlag(child->Record, command) != 0};
}

CommandState Client::CmViewEnable(int command) const {
    Child* child = ActiveChild();
    if (!child)
        return {false, false};
    return {true, child->State.ViewMode == command};
}

CommandState Client::CmPrintEnable() const {
    return {porchlit::CmPrintEnable(ActiveChild() != nullptr, Application.Printer, Application.PrinterMayLoad), std::nullopt};
}

CommandState Client::CmChildrenEnable() const {
    // Asks for any open window, not for an active one, since these commands concern the windows as
    // a group.
    return {!Children().isEmpty(), std::nullopt};
}

} // namespace porchlit
