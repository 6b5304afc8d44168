#pragma once

#include "dialogs/record_dialog.h"
#include "flyer/settings.h"

namespace porchlit {

// Your Name and Company (dialog 600): the two texts of the banker line,
// 63 and 127 Windows-1252 characters at most. OK writes them back into
// `owner`; Help shows their topic and leaves the dialog open.
class TOwnerDialog final : public TemplateDialog {
    Q_OBJECT
public:
    TOwnerDialog(QWidget* parent, OwnerInfo& owner, HelpFunction showHelp);

protected:
    void TransferIn() override;
    void TransferOut() override;

private:
    OwnerInfo& Owner;
    HelpFunction ShowHelp;
};

} // namespace porchlit
