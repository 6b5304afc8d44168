#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "dialogs/template_dialog.h"
#include "flyer/flyer_record.h"

namespace porchlit {

// The App's help operation: ShowHelp(command, data).
using HelpFunction = std::function<bool(unsigned, unsigned long)>;

// A template dialog whose transfer buffer is one run of the record: the
// edits and check boxes, in creation order, take the run's fields in order.
// An edit is limited to its field's width less one, for the NUL.
class RecordDialog : public TemplateDialog {
    Q_OBJECT
public:
    RecordDialog(QWidget* parent, const DialogTemplate& dialogTemplate, FlyerRecord& record, FieldGroup group,
                 std::initializer_list<int> creationOrder, HelpFunction showHelp, int helpButton,
                 unsigned long helpContext);

protected:
    void TransferIn() override;
    void TransferOut() override;
    // Help leaves the dialog open with its input as it stands.
    void CmHelp();

private:
    struct Binding {
        QWidget* Control;
        const FieldInfo* Field;
    };
    FlyerRecord& Record;
    std::vector<Binding> Bindings;
    HelpFunction ShowHelp;
    unsigned long HelpContext;
};

} // namespace porchlit
