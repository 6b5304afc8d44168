#include "shell/child.h"

#include <QCloseEvent>
#include <QFile>

#include "dialogs/message_box.h"
#include "flyer/settings.h"
#include "resources/images.h"
#include "shell/client.h"
#include "shell/pl_window.h"

namespace porchlit {

Child::Child(Client& client, const QString& caption) : QMdiSubWindow(nullptr) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
    setWindowIcon(LoadIcon(DocumentIconId));
    ReadSettings(Record, client.SettingsFile());
    ViewWindow = new PLWindow(ViewSource{&Record, &State, &client.OwnerName, &client.OwnerCompany});
    ViewWindow->SetCommandTarget(&client);
    setWidget(ViewWindow);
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
