#include "shell/child.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QMenu>

#include "dialogs/message_box.h"
#include "flyer/settings.h"
#include "resources/images.h"
#include "resources/strings.h"
#include "shell/client.h"
#include "shell/pl_window.h"

namespace porchlit {

namespace {

// The window menu of a document window carries the system menu's hints.
void SetSystemMenuHints(QMenu* menu) {
    if (!menu)
        return;
    struct Hint {
        const char* Item; // the item's text without its mnemonic
        int String;
    };
    constexpr Hint hints[] = {{"Restore", 61728}, {"Move", 61456},     {"Size", 61440},
                              {"Minimize", 61472}, {"Maximize", 61488}, {"Close", 61536}};
    for (QAction* action : menu->actions()) {
        const QString text = QString(action->text()).remove(QLatin1Char('&'));
        for (const Hint& hint : hints)
            if (text == QLatin1String(hint.Item)) {
                const std::string_view tip = LoadString(hint.String).value_or("");
                action->setStatusTip(QString::fromUtf8(tip.data(), static_cast<qsizetype>(tip.size())));
            }
    }
}

} // namespace

Child::Child(Client& client, const QString& caption) : QMdiSubWindow(nullptr) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
    setWindowIcon(LoadIcon(DocumentIconId));
    ReadSettings(Record, client.SettingsFile());
    ViewWindow = new PLWindow(ViewSource{&Record, &State, &client.OwnerName, &client.OwnerCompany});
    ViewWindow->SetCommandTarget(&client);
    setWidget(ViewWindow);
    SetSystemMenuHints(systemMenu());
}

Child::~Child() = default;

void Child::SetPath(const std::string& path) {
    FilePath = path;
    setWindowTitle(QFile::decodeName(path.c_str()));
}

bool Child::CanClose() {
    if (!State.Dirty)
        return true;
    return MessageBox(this, QStringLiteral("File has changed.\rAre you sure you want to close it?"), windowTitle(),
                      MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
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
