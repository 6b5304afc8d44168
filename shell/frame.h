#pragma once

#include <QList>
#include <QMainWindow>

#include <map>

class QAction;
class QLabel;
class QMenu;
class QToolBar;

namespace porchlit {

class App;
class Client;
struct MenuPopup;

// The main window: menus 90 and 100, the tool bar, the status bar with its
// hints and lock indicators, and the MDI area in the middle.
class Frame : public QMainWindow {
    Q_OBJECT
public:
    Frame(App& app, Client* client);
    ~Frame() override;

    // The one action of a command, shared by menus and tool bar.
    QAction* Action(int command) const;
    // Sends a command to whoever answers it, then brings every item up to date.
    void Dispatch(int command);
    // Evaluates every command's enable rule (enabled, checked).
    void UpdateCommands();
    // Menu 100 while a document window exists, menu 90 otherwise.
    void UpdateMenu();
    int CurrentMenuId() const { return MenuId; }
    QMenu* Popup(const QString& text) const; // by its text, as shown now

    QToolBar* ToolBar() const { return Tools; }
    QString Hint() const;               // the status bar's message now
    void ShowHint(const QString& text); // empty clears

    // Lock indicators as shown: "CAPS", "NUM", "SCRL", "OVR" or empty.
    QStringList Indicators() const;
    bool Overtype = false;
    void UpdateIndicators();

signals:
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QAction* MakeAction(int command, const QString& text);
    QMenu* MakePopup(const MenuPopup& popup);
    void BuildToolBar();
    void BuildStatusBar();
    void RefreshWindowList(QMenu* menu);
    // The tenth entry of the window list, with more than nine windows open.
    void MoreWindows();

    App& Application;
    Client* MdiClient;
    std::map<int, QAction*> Actions;
    std::map<const MenuPopup*, QMenu*> Popups;
    QList<QAction*> WindowList;
    QToolBar* Tools = nullptr;
    QLabel* IndicatorLabels[4] = {};
    int MenuId = 0;
    bool BarHint = false; // the hint shown is a popup title's, from the menu bar
};

} // namespace porchlit
