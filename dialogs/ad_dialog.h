#pragma once

#include "dialogs/record_dialog.h"

namespace porchlit {

// Special Ad (dialog 320): the 256-byte special-ad text.
class TSpecialDialog final : public RecordDialog {
    Q_OBJECT
public:
    TSpecialDialog(QWidget* parent, FlyerRecord& record, HelpFunction showHelp);
};

} // namespace porchlit
