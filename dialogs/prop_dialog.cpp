/*
 * Binds the generic record dialog to the property template, its field group, and its help button
 * and context.
 */
#include "dialogs/prop_dialog.h"

#include "resources/commands.h"

namespace porchlit {

TPropDialog::TPropDialog(QWidget* parent, FlyerRecord& record, HelpFunction showHelp)
    : RecordDialog(parent, PropertyDialogTemplate(), record, FieldGroup::Property, std::move(showHelp), IdPropertyHelp,
                   HelpPropertyInformation) {}

} // namespace porchlit
