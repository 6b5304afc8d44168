#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dialogs/template_dialog.h"
#include "flyer/flyer_record.h"

namespace porchlit {

// The App's help operation: ShowHelp(command, data).
using HelpFunction = std::function<bool(unsigned, unsigned long)>;

// What is wrong with a template's field bindings against the record's field
// table, one sentence each; empty when every field of the group has exactly
// one control, of its kind and width, and nothing else is bound.
std::vector<std::string> BindingProblems(const DialogTemplate& dialogTemplate, FieldGroup group);

// A template dialog whose transfer buffer is one group of the record: each
// edit and check box takes the field its template entry names. An edit is
// limited to its field's width less one, for the NUL.
class RecordDialog : public TemplateDialog {
    Q_OBJECT
public:
    // A template whose bindings do not fit the group stops the program:
    // every test run that opens the dialog finds it.
    RecordDialog(QWidget* parent, const DialogTemplate& dialogTemplate, FlyerRecord& record, FieldGroup group,
                 HelpFunction showHelp, int helpButton, unsigned long helpContext);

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
