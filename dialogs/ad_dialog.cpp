/*
 * Hands RecordDialog the template, field group and help ids of the special-ad dialog, adding no
 * behaviour itself.
 */
#include "dialogs/ad_dialog.h"

#include "resources/commands.h"

namespace porchlit {

TSpecialDialog::TSpecialDialog(QWidget* parent, FlyerRecord& record, HelpFunction showHelp)
    : RecordDialog(parent, SpecialAdDialogTemplate(), record, FieldGroup::Special, std::move(showHelp), IdSpecialAdHelp,
                   HelpSpecialAd) {}

} // namespace porchlit
