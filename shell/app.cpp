/*
 * Starts the program, owns its main window and help viewer, and holds the state that documents
 * share. Run builds the window, InitInstance shows it and opens the start-up file, and the event
 * loop runs until the frame reports that it closed. Printer support waits behind an event filter:
 * the first paint that counts removes the filter, and two zero-length timers later
 * StartPrinterWatch does its work. Help commands all pass through HelpEngine, which creates the
 * viewer on the first request.
 */
#include "shell/app.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTimer>

#include "dialogs/prompts.h"
#include "flyer/settings.h"
#include "resources/commands.h"
#include "resources/images.h"
#include "shell/about_dialog.h"
#include "shell/client.h"
#include "shell/frame.h"
#include "shell/help_viewer.h"
#include "shell/pl_window.h"
#include "shell/printer_check.h"

namespace porchlit {

// Values not listed in the header also become SW_SHOWNORMAL, so the switch in InitInstance needs
// no case for them.
int NormalizeShowCommand(int showCommand) {
    if (showCommand != SW_HIDE && showCommand != SW_SHOWMINNOACTIVE)
        return SW_SHOWNORMAL;
    return showCommand;
}

// OwnPrompts must be declared before PromptsUsed, because members are initialised in declaration
// order and the second takes its pointer from the first.
App::App(int argc, char** argv, AppOptions options)
    : Settings(options.SettingsFile.empty() ? SettingsPath() : options.SettingsFile), HelpPath(options.HelpFile),
      OwnPrompts(options.Ui ? nullptr : std::make_unique<ModalPrompts>()),
      PromptsUsed(options.Ui ? options.Ui : OwnPrompts.get()) {
    if (argc >= 2 && argv && argv[1])
        StartupFile = std::string(argv[1]);
    HelpEngine = [this](unsigned command, unsigned long data) { return Viewer()->Request(command, data); };
    StoredFolder = ReadLastFolder(Settings);
    std::error_code error;
    // A stored folder that is gone, or cannot be examined, gives way to the home folder; the
    // error_code overload reports failure as false instead of throwing. StoredFolder keeps the old
    // text, as it mirrors the settings file.
    FileData.InitialDir = !StoredFolder.empty() && std::filesystem::is_directory(StoredFolder, error)
                              ? StoredFolder
                              : QFile::encodeName(QDir::homePath()).toStdString();
}

void App::RememberFolder(const std::string& documentPath) {
    std::error_code error;
    // Made absolute first, because a bare file name has an empty parent path.
    std::filesystem::path folder = std::filesystem::absolute(documentPath, error).parent_path();
    if (error || folder.empty())
        return;
    FileData.InitialDir = folder.string();
    // An unchanged folder costs no write. StoredFolder moves only after a successful write, so
    // after a failure the next call tries again, while the dialogs already use the new InitialDir.
    if (FileData.InitialDir != StoredFolder && MakeSettingsFolder(Settings) &&
        WriteLastFolder(FileData.InitialDir, Settings))
        StoredFolder = FileData.InitialDir;
}

App::~App() {
    // The filter looks at Main and MdiClient, so it comes off before the window is taken down.
    if (WatchAfterPaint)
        qApp->removeEventFilter(this);
    // Document windows go before the objects they use.
    Main.reset();
    HelpWindow.reset();
}

// Made on first use and kept, so later requests reach the same viewer. The App owns it, and
// callers must not delete it.
HelpViewer* App::Viewer() {
    if (!HelpWindow)
        HelpWindow = std::make_unique<HelpViewer>(HelpPath.isEmpty() ? HelpViewer::DefaultHelpPath() : HelpPath);
    return HelpWindow.get();
}

void App::InitMainWindow() {
    auto* client = new Client(*this);
    // Set before the Frame is built, so that code reaching the client through the App finds it
    // from then on.
    MdiClient = client;
    Main = std::make_unique<Frame>(*this, client);
    client->SetupWindow();
}

void App::InitInstance(int showCommand) {
    if (!Main)
        InitMainWindow();
    switch (NormalizeShowCommand(showCommand)) {
    case SW_HIDE:
        break;
    case SW_SHOWMINNOACTIVE:
        // Must be set before the window is shown, as Qt reads it at that moment.
        Main->setAttribute(Qt::WA_ShowWithoutActivating);
        Main->showMinimized();
        break;
    default:
        Main->show();
        break;
    }
    Main->setAcceptDrops(true);
    // The default printer is first asked for once the window has painted:
    // a slow printer system (network printers) must not hold it back.
    if (!PrinterWatcher && !WatchAfterPaint) {
        // The flag is true exactly while the filter is installed; the destructor relies on it, and
        // a second InitInstance does not install it twice.
        WatchAfterPaint = true;
        qApp->installEventFilter(this);
    }
    if (StartupFile)
        MdiClient->OpenDocument(&*StartupFile);
}

bool App::eventFilter(QObject* watched, QEvent* event) {
    // Installed on qApp, the filter sees events of all kinds of objects, so the cheap tests come
    // first and isWidgetType is what permits the casts.
    if (WatchAfterPaint && event->type() == QEvent::Paint && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == Main.get() && ShowsWhatStartsWith(static_cast<QWidget*>(watched))) {
        WatchAfterPaint = false;
        qApp->removeEventFilter(this);
        // The filter runs before the widget has handled its paint, so the work is queued instead
        // of done here. The event itself still goes on to the widget.
        QTimer::singleShot(0, this, &App::StartPrinterWatch);
    }
    return QObject::eventFilter(watched, event);
}

bool App::ShowsWhatStartsWith(const QWidget* painted) const {
    // With a document at the start, the paint that counts is its view's.
    return !MdiClient || MdiClient->Children().isEmpty() ||
           (painted->parent() && qobject_cast<const PLWindow*>(painted->parent()));
}

void App::StartPrinterWatch() {
    // One more turn, so that what the paint itself queued (the flush, a
    // first-paint probe) goes first: printer support is loaded here, never
    // on the way to the first paint.
    QTimer::singleShot(0, this, [this] {
        // Checked when the timer fires, not when it is set, since a watcher may have been made in
        // between.
        if (PrinterWatcher || !MdiClient)
            return;
        PrinterWatcher = std::make_unique<PrinterWatch>(Printer);
        connect(PrinterWatcher.get(), &PrinterWatch::PrinterReplaced, MdiClient, &Client::CommandsChanged);
        // Set before the signal, so that whatever refreshes on CommandsChanged already sees that
        // printers may be loaded.
        PrinterMayLoad = true;
        emit MdiClient->CommandsChanged();
    });
}

int App::Run() {
    // The help viewer may still be open when the frame closes; the program
    // ends with its main window all the same.
    QApplication::setQuitOnLastWindowClosed(false);
    // The frame has to exist before its Closed signal can be connected; InitInstance then finds it
    // and builds no second one.
    if (!Main)
        InitMainWindow();
    connect(Main.get(), &Frame::Closed, qApp, &QCoreApplication::quit);
    InitInstance();
    return QApplication::exec();
}

std::span<const CommandEntry<App>> App::Commands() {
    // Static because the returned span only points at the table.
    static constexpr CommandEntry<App> Table[] = {
        {CM_HELPCONTENTS, [](App& app, int) { app.CmHelpContents(); }},
        {CM_HELPSEARCH, [](App& app, int) { app.CmHelpSearch(); }},
        {CM_HELPUSING, [](App& app, int) { app.CmHelpUsing(); }},
        {CM_HELPABOUT, [](App& app, int) { app.CmHelpAbout(); }},
    };
    return Table;
}

bool App::Handles(int command) {
    return FindCommand(Commands(), command) != nullptr;
}

void App::Command(int command) {
    if (const CommandEntry<App>* entry = FindCommand(Commands(), command))
        entry->Run(*this, command);
}

bool App::ShowHelp(unsigned command, unsigned long data) {
    // HelpUsed reflects the latest request alone. An empty HelpEngine counts as a failed request,
    // as calling it would throw.
    HelpUsed = HelpEngine && HelpEngine(command, data) ? 1 : 0;
    return HelpUsed != 0;
}

void App::CmHelpContents() {
    ShowHelp(HELP_INDEX, 0);
}
void App::CmHelpSearch() {
    ShowHelp(HELP_PARTIALKEY, 0);
}
void App::CmHelpUsing() {
    ShowHelp(HELP_HELPONHELP, 0);
}

void App::CmHelpAbout() {
    AboutDialog about(Main.get());
    Ui().Exec(about);
}

bool App::CanClose() {
    if (MdiClient && !MdiClient->CanCloseAll())
        return false;
    // Reached only when every document agreed to close, so a cancelled close leaves help open.
    // Calling HelpEngine directly leaves HelpUsed as it was.
    if (HelpUsed && HelpEngine)
        HelpEngine(HELP_QUIT, 0);
    return true;
}

void App::DropFiles(const QStringList& paths, QPoint point, bool inClient) {
    OpenDroppedFiles(MakeDropList(paths, point, inClient));
}

void App::OpenDroppedFiles(const FileDropList& drops) {
    if (!Main || !MdiClient)
        return;
    // The namespace must be spelled out: inside the class the plain name finds this member and
    // hides the free function.
    porchlit::OpenDroppedFiles(drops, [this](const std::string& path) { MdiClient->OpenDocument(&path); });
}

} // namespace porchlit
