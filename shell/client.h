#pragma once

#include <QList>
#include <QMdiArea>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "flyer/flyer_record.h"
#include "shell/command_table.h"

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;

namespace porchlit {

class App;
class Child;
class Prompts;

// What an enabler decides for one command.
struct CommandState {
    bool Enabled = false;
    std::optional<bool> Checked; // nothing: the item carries no check mark state
};

// The MDI area: it holds the document windows and handles every document
// command, always on the active document window.
class Client : public QMdiArea {
    Q_OBJECT
public:
    explicit Client(App& app);
    ~Client() override;

    // Clears the owner's name and company, then reads them from the settings file.
    void SetupWindow();

    int DocumentCount = 0; // number of the next untitled document
    std::string OwnerName;
    std::string OwnerCompany;

    const std::filesystem::path& SettingsFile() const;
    Prompts& Ui() const;

    // The commands this window answers, and their enable rules.
    static std::span<const CommandEntry<Client>> Commands();
    static bool Handles(int command);
    void Command(int command);
    CommandState Enable(int command) const;

    // The active document window, or none.
    Child* ActiveChild() const;
    // Every document window that is not on its way out, in creation order.
    QList<Child*> Children() const;

    // Opens a document file into a new window, or says why not. Without a
    // path, the name in the file-dialog state is used.
    void OpenDocument(const std::string* path);

    // A flyer made elsewhere (a row of a listing sheet) in a new untitled
    // window captioned `name`, whose Save As proposes name.PLT.
    Child* OpenFlyer(const FlyerRecord& record, const QString& name);

    // The listing sheet's own dialog state, kept apart from the documents'
    // FileData: the folder and name of the last sheet, and the folder its
    // PDFs last went to (file-system bytes).
    struct SheetFileState {
        std::string Folder;
        std::string FileName;
        std::string PdfFolder;
    } SheetFiles;

    // Asks every document window in turn; true only when all agree.
    bool CanCloseAll();

    // Handlers.
    void CmFileNew();
    void CmFileOpen();
    // Open Listing Sheet: a flyer of each row of a sheet, in windows, on
    // the printer or as PDFs.
    void CmFileOpenSheet();
    void CmFileClose();
    void CmFileSave();
    void CmFileSaveAs();
    void CmFileSaveIni();
    void CmFilePrintSetup();
    void CmFilePrint();
    void CmEditProperty();
    void CmEditLoanPrograms();
    void CmEditSpecialAd();
    // Your Name & Company: the banker line of every flyer, kept in the
    // settings file.
    void CmFileOwner();
    void CmInclude(int command);
    void CmFont(int command);
    void CmView(int command);
    void CmCascade();
    void CmTileVertical();
    void CmTileHorizontal();
    void CmArrangeIcons();
    void CmCloseAll();

    // Enablers.
    CommandState CmDocumentEnable() const;
    CommandState CmIncludeEnable(int command) const;
    CommandState CmViewEnable(int command) const;
    CommandState CmPrintEnable() const;
    CommandState CmChildrenEnable() const;

signals:
    // After every command and whenever the set of document windows changes:
    // the frame then brings menus and tool bar up to date.
    void CommandsChanged();

protected:
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    Child* MakeDocumentWindow(const QString& caption);
    bool Save(Child& child, const std::string& path);

    App& Application;
};

// The flag an Include command flips.
std::uint16_t& IncludeFlag(FlyerRecord& record, int command);

} // namespace porchlit
