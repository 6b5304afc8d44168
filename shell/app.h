#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shell/command_table.h"
#include "shell/file_data.h"
#include "shell/file_drop.h"
#include "shell/print_setup.h"

class QPrinter;
class QWidget;

namespace porchlit {

class Client;
class Frame;
class HelpViewer;
class PrinterWatch;
class Prompts;

// Where the program finds its files and shows its prompts; tests point
// them elsewhere.
struct AppOptions {
    std::filesystem::path SettingsFile; // empty: PORCHLIT.INI beside the program
    QString HelpFile;                   // empty: porchlit.hlp beside the program
    Prompts* Ui = nullptr;              // empty: real modal dialogs; else outlives the App
};

// The application: start-up, the main window, help, the About box, the
// objects every document shares, and the close at the end.
class App : public QObject {
    Q_OBJECT
public:
    // argv[1], when given, is the document to open; further arguments are ignored.
    App(int argc, char** argv, AppOptions options = {});
    ~App() override;

    std::optional<std::string> StartupFile;
    int HelpUsed = 0;
    OpenSaveData FileData;
    // Open and Save As start in the folder of the document last opened or
    // saved; the settings file keeps it for the next run ([Files]
    // LastFolder). A failed write of it is not told: it is a convenience.
    void RememberFolder(const std::string& documentPath);
    Client* MdiClient = nullptr;
    // The printer, made when printing first needs it.
    std::unique_ptr<QPrinter> Printer;
    // Print Setup's paper, for every print of the run.
    PrintSetupChoice PrintChoice;
    // Printer support (Qt's plugin, the printer system) is loaded once the
    // window has painted, or when a menu opens first: never on the way to
    // the first paint.
    bool PrinterMayLoad = false;
    // Replaces Printer when the system's default printer changes.
    std::unique_ptr<PrinterWatch> PrinterWatcher;

    // Builds the Client and the frame with its menus, tool bar and status bar.
    void InitMainWindow();
    // Shows the frame (normal size unless asked to start minimised without
    // activation), registers it for drops and opens the start-up file.
    void InitInstance(int showCommand = 1);
    // InitInstance and the message loop; the exit code.
    int Run();

    Frame* MainWindow() const { return Main.get(); }
    // Where every message box and dialog of the program is shown.
    Prompts& Ui() const { return *PromptsUsed; }
    const std::filesystem::path& SettingsFile() const { return Settings; }

    // Help requests (HELP_CONTEXT with a context, HELP_INDEX, ...); the
    // result is kept in HelpUsed and returned.
    bool ShowHelp(unsigned command, unsigned long data);
    // What carries a help request out; tests replace it.
    std::function<bool(unsigned, unsigned long)> HelpEngine;
    HelpViewer* Viewer();

    // The commands the App answers: Help and About.
    static std::span<const CommandEntry<App>> Commands();
    static bool Handles(int command);
    void Command(int command);

    void CmHelpContents();
    void CmHelpSearch();
    void CmHelpUsing();
    void CmHelpAbout();

    // The main window's close query: every document window first, then the
    // help viewer is told to quit if it was used.
    bool CanClose();

    // Files dropped on the frame or the MDI area.
    void DropFiles(const QStringList& paths, QPoint point, bool inClient);
    void OpenDroppedFiles(const FileDropList& drops);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StartPrinterWatch();
    bool ShowsWhatStartsWith(const QWidget* painted) const;

    std::filesystem::path Settings;
    std::string StoredFolder; // LastFolder as the settings file has it
    QString HelpPath;
    std::unique_ptr<Prompts> OwnPrompts;
    Prompts* PromptsUsed;
    bool WatchAfterPaint = false;
    std::unique_ptr<Frame> Main;
    std::unique_ptr<HelpViewer> HelpWindow;
};

// Show commands: a request to start maximised or minimised-and-active opens
// a normal window; minimised-without-activation and hidden stay as asked.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
int NormalizeShowCommand(int showCommand);

} // namespace porchlit
