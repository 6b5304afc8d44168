/*
 * Lets the user edit a copy of the owner's name and company and, on OK, puts it into the client's
 * strings, repaints the open flyers and writes the settings file.
 */
#include "shell/client_owner.h"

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
        // The inner block destroys the dialog before ApplyOwner runs, which may show a message
        // box.
        TOwnerDialog dialog(
            this, owner, [this](unsigned command, unsigned long data) { return Application.ShowHelp(command, data); });
        if (dialog.Execute(Ui()) != IDOK)
            return;
    }
    ApplyOwner(*this, owner);
}

void ApplyOwner(Client& client, const OwnerInfo& owner) {
    // The new line shows at once, stored or not.
    client.OwnerName = owner.Name;
    client.OwnerCompany = owner.Company;
    // Each view was given pointers to these two strings, so a repaint is enough to show the new
    // text.
    for (Child* child : client.Children())
        child->View()->Invalidate();
    if (!(MakeSettingsFolder(client.SettingsFile()) && WriteOwner(owner, client.SettingsFile())))
        MessageBox(client.Ui(), &client, QString::fromUtf8(CannotWriteSettingsText),
                   QFile::decodeName(client.SettingsFile().c_str()), MB_OK | MB_ICONEXCLAMATION);
}

} // namespace porchlit
