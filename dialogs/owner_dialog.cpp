/*
 * Edits the owner's name and company in a template dialog, copying both texts from Owner on the
 * way in and back on the way out. Owner is a reference, so it must outlive the dialog.
 */
#include "dialogs/owner_dialog.h"

#include <QPushButton>

#include <utility>

#include "dialogs/record_edits.h"
#include "resources/commands.h"

namespace porchlit {

TOwnerDialog::TOwnerDialog(QWidget* parent, OwnerInfo& owner, HelpFunction showHelp)
    : TemplateDialog(parent, OwnerDialogTemplate()), Owner(owner), ShowHelp(std::move(showHelp)) {
    ControlAs<RecordLineEdit>(IdOwnerName)->SetLimit(static_cast<int>(OwnerNameMax));
    ControlAs<RecordLineEdit>(IdOwnerCompany)->SetLimit(static_cast<int>(OwnerCompanyMax));
    if (auto* help = ControlAs<QPushButton>(IdOwnerHelp))
        connect(help, &QPushButton::clicked, this, [this] {
            // An empty function is accepted and makes Help do nothing; calling one would throw
            // std::bad_function_call.
            if (ShowHelp)
                ShowHelp(HELP_CONTEXT, HelpOwner);
        });
}

void TOwnerDialog::TransferIn() {
    ControlAs<RecordLineEdit>(IdOwnerName)->SetAnsiText(Owner.Name);
    ControlAs<RecordLineEdit>(IdOwnerCompany)->SetAnsiText(Owner.Company);
}

void TOwnerDialog::TransferOut() {
    Owner.Name = ControlAs<RecordLineEdit>(IdOwnerName)->AnsiText();
    Owner.Company = ControlAs<RecordLineEdit>(IdOwnerCompany)->AnsiText();
}

} // namespace porchlit
