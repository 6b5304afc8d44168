#pragma once

#include "dialogs/record_dialog.h"

namespace porchlit {

// Property Information (dialog 300): the 432-byte property block.
class TPropDialog final : public RecordDialog {
    Q_OBJECT
public:
    TPropDialog(QWidget* parent, FlyerRecord& record, HelpFunction showHelp);
};

} // namespace porchlit
