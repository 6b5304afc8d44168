// The banker line's name and company, as the user edits them.
#include <QFile>

#include "dialogs/message_box.h"
#include "dialogs/owner_dialog.h"
#include "flyer/settings.h"
#include "resources/commands.h"
#include "shell/app.h"
#include "shell/child.h"
#include "shell/client.h"
#include "shell/pl_window.h"

namespace porchlit {

void Client::CmFileOwner() {
    OwnerInfo owner{OwnerName, OwnerCompany};
    {
        TOwnerDialog dialog(
            this, owner, [this](unsigned command, unsigned long data) { return Application.ShowHelp(command, data); });
        if (dialog.Execute(Ui()) != IDOK)
            return;
    }
    // The new line shows at once, stored or not.
    OwnerName = owner.Name;
    OwnerCompany = owner.Company;
    for (Child* child : Children())
        child->View()->Invalidate();
    if (!(MakeSettingsFolder(SettingsFile()) && WriteOwner(owner, SettingsFile())))
        MessageBox(
            Ui(), this,
            QString::fromUtf8(CannotWriteSettingsText.data(), static_cast<qsizetype>(CannotWriteSettingsText.size())),
            QFile::decodeName(SettingsFile().c_str()), MB_OK | MB_ICONEXCLAMATION);
}

} // namespace porchlit
