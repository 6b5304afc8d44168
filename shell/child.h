#pragma once

#include <QMdiSubWindow>
#include <QPointer>

#include <string>

#include "flyer/flyer_record.h"

namespace porchlit {

class Client;
class PLWindow;
class Prompts;

// One document window: it owns its flyer record, the document's state and
// the view that shows it.
class Child : public QMdiSubWindow {
    Q_OBJECT
public:
    // The record starts from the settings file's defaults.
    Child(Client& client, const QString& caption);
    ~Child() override;

    FlyerRecord Record{};
    DocumentState State;
    // The name whoever made the window gave the flyer (a listing sheet's row
    // name), Windows-1252 like the record's texts; Save As of an untitled
    // flyer proposes it, else the location's first line.
    std::string ProposedName;

    PLWindow* View() const { return ViewWindow; }

    // A document's name is its caption; for a document with a file, the
    // caption is exactly its path, kept here in the file system's bytes.
    const std::string& Path() const { return FilePath; }
    void SetPath(const std::string& path);

    // Asks before a changed document is closed; true to let it go.
    bool CanClose();
    // Closes without asking again (the question was asked and answered).
    void CloseApproved();
    bool IsClosing() const { return Closing; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Prompts& Prompter;
    PLWindow* ViewWindow;
    std::string FilePath;
    QPointer<QObject> MenuHints; // forwards the system menu's hints; lives with the menu
    bool Approved = false;
    bool Closing = false;
};

} // namespace porchlit
