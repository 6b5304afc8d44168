#pragma once

#include "dialogs/record_dialog.h"

namespace porchlit {

// Loan Program Costs (dialog 400): the 316-byte loan block. A program's
// rate fields show only while the check boxes put it on the flyer.
class TProgDialog final : public RecordDialog {
    Q_OBJECT
public:
    TProgDialog(QWidget* parent, FlyerRecord& record, HelpFunction showHelp);

    // Shows and hides the rate fields from the check boxes as they stand.
    // Hidden fields keep their text and are written back with the rest.
    void UpdateVisibility();

protected:
    void SetupWindow() override;
};

} // namespace porchlit
