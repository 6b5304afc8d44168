#include "shell/child.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QStatusTipEvent>

#include "dialogs/message_box.h"
#include "flyer/settings.h"
#include "resources/images.h"
#include "resources/menus.h"
#include "resources/strings.h"
#include "shell/client.h"
#include "shell/pl_window.h"

namespace porchlit {

namespace {

// The system menu is a window of its own, so the hints of its items stop
// there; they go on to the document window and from it to the status bar.
class SystemMenuHints : public QObject {
public:
    SystemMenuHints(QMenu* menu, QWidget* window) : QObject(menu), Window(window) {
        menu->installEventFilter(this);
        connect(menu, &QMenu::aboutToShow, this, [this] { Show(QString::fromUtf8(Text(61439))); });
        connect(menu, &QMenu::aboutToHide, this, [this] { Show(QString()); });
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::StatusTip)
            return false;
        Show(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    static QByteArray Text(int id) {
        const std::string_view text = LoadString(id).value_or("");
        return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    }

private:
    void Show(const QString& tip) {
        QStatusTipEvent forwarded(tip);
        QCoreApplication::sendEvent(Window, &forwarded);
    }
    QWidget* Window;
};

// The window menu of a document window carries the system menu's hints.
QObject* SetSystemMenuHints(QMenu* menu, QWidget* window) {
    if (!menu)
        return nullptr;
    auto* forwarder = new SystemMenuHints(menu, window);
    struct Hint {
        const char* Item; // the item's text without its mnemonic
        int String;
    };
    constexpr Hint hints[] = {{"Restore", 61728},  {"Move", 61456},     {"Size", 61440},
                              {"Minimize", 61472}, {"Maximize", 61488}, {"Close", 61536}};
    for (QAction* action : menu->actions()) {
        const QString text = QString(action->text()).remove(QLatin1Char('&'));
        for (const Hint& hint : hints)
            if (text == QLatin1String(hint.Item))
                action->setStatusTip(QString::fromUtf8(SystemMenuHints::Text(hint.String)));
    }
    return forwarder;
}

// Keys the frame's commands own are taken from the system menu: a key bound
// twice in one window does nothing at all.
void GiveUpFrameKeys(QMenu* menu) {
    if (!menu)
        return;
    for (QAction* action : menu->actions()) {
        QList<QKeySequence> keys = action->shortcuts();
        const auto owned = [](const QKeySequence& key) {
            for (const CommandShortcut& shortcut : Shortcuts())
                if (key == QKeySequence(QString::fromLatin1(shortcut.Keys.data(), shortcut.Keys.size())))
                    return true;
            return false;
        };
        if (keys.removeIf(owned) > 0)
            action->setShortcuts(keys);
    }
}

} // namespace

Child::Child(Client& client, const QString& caption) : QMdiSubWindow(nullptr), Prompter(client.Ui()) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
    setWindowIcon(LoadIcon(DocumentIconId));
    ReadSettings(Record, client.SettingsFile());
    ViewWindow = new PLWindow(ViewSource{&Record, &State, &client.OwnerName, &client.OwnerCompany});
    ViewWindow->SetCommandTarget(&client);
    setWidget(ViewWindow);
    MenuHints = SetSystemMenuHints(systemMenu(), this);
    GiveUpFrameKeys(systemMenu());
}

Child::~Child() {
    // The system menu goes after this window; it must not report to it then.
    // (The forwarder has no meta-object of its own, so findChild could not
    // tell it from the menu's actions.)
    delete MenuHints;
}

void Child::SetPath(const std::string& path) {
    FilePath = path;
    setWindowTitle(QFile::decodeName(path.c_str()));
}

bool Child::CanClose() {
    if (!State.Dirty)
        return true;
    return MessageBox(Prompter, this, QStringLiteral("File has changed.\rAre you sure you want to close it?"),
                      windowTitle(), MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

void Child::CloseApproved() {
    Approved = true;
    close();
}

void Child::closeEvent(QCloseEvent* event) {
    if (!Approved && !CanClose()) {
        event->ignore();
        return;
    }
    Closing = true;
    QMdiSubWindow::closeEvent(event);
}

} // namespace porchlit
