#include "dialogs/record_dialog.h"

#include <QCheckBox>
#include <QPushButton>

#include <algorithm>
#include <cstring>
#include <string>

#include "dialogs/record_edits.h"
#include "resources/commands.h"

namespace porchlit {

namespace {

// Like the platform's edit transfer: the text and its NUL, the bytes behind
// the NUL left as they were.
void StoreText(char* field, std::size_t width, const std::string& text) {
    const std::size_t n = std::min(text.size(), width - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

} // namespace

RecordDialog::RecordDialog(QWidget* parent, const DialogTemplate& dialogTemplate, FlyerRecord& record, FieldGroup group,
                           std::initializer_list<int> creationOrder, HelpFunction showHelp, int helpButton,
                           unsigned long helpContext)
    : TemplateDialog(parent, dialogTemplate), Record(record), ShowHelp(std::move(showHelp)), HelpContext(helpContext) {
    auto id = creationOrder.begin();
    for (const FieldInfo& field : RecordFields()) {
        if (field.Group != group)
            continue;
        if (id == creationOrder.end())
            qFatal("dialog %d: fewer controls than its block has fields", dialogTemplate.Id);
        QWidget* control = Control(*id++);
        if (auto* line = qobject_cast<RecordLineEdit*>(control); line && field.Kind == FieldKind::Text)
            line->SetLimit(static_cast<int>(field.Width) - 1);
        else if (auto* text = qobject_cast<RecordTextEdit*>(control); text && field.Kind == FieldKind::Text)
            text->SetLimit(static_cast<int>(field.Width) - 1);
        else if (!(qobject_cast<QCheckBox*>(control) && field.Kind == FieldKind::Flag))
            qFatal("dialog %d: control %d does not fit field %s", dialogTemplate.Id, id[-1],
                   std::string(field.Name).c_str());
        Bindings.push_back({control, &field});
    }
    if (id != creationOrder.end())
        qFatal("dialog %d: more controls than its block has fields", dialogTemplate.Id);

    if (auto* help = ControlAs<QPushButton>(helpButton))
        connect(help, &QPushButton::clicked, this, &RecordDialog::CmHelp);
}

void RecordDialog::TransferIn() {
    for (const Binding& b : Bindings) {
        void* data = FieldStorage(Record, *b.Field);
        if (b.Field->Kind == FieldKind::Flag) {
            std::uint16_t flag;
            std::memcpy(&flag, data, sizeof flag);
            static_cast<QCheckBox*>(b.Control)->setChecked(flag == 1);
            continue;
        }
        const std::string_view text = FieldText(static_cast<const char*>(data), b.Field->Width);
        if (auto* line = qobject_cast<RecordLineEdit*>(b.Control))
            line->SetAnsiText(text);
        else
            static_cast<RecordTextEdit*>(b.Control)->SetAnsiText(text);
    }
}

void RecordDialog::TransferOut() {
    for (const Binding& b : Bindings) {
        void* data = FieldStorage(Record, *b.Field);
        if (b.Field->Kind == FieldKind::Flag) {
            const std::uint16_t flag = static_cast<QCheckBox*>(b.Control)->isChecked() ? 1 : 0;
            std::memcpy(data, &flag, sizeof flag);
            continue;
        }
        std::string text;
        if (auto* line = qobject_cast<RecordLineEdit*>(b.Control))
            text = line->AnsiText();
        else
            text = static_cast<RecordTextEdit*>(b.Control)->AnsiText();
        StoreText(static_cast<char*>(data), b.Field->Width, text);
    }
}

void RecordDialog::CmHelp() {
    if (ShowHelp)
        ShowHelp(HELP_CONTEXT, HelpContext);
}

} // namespace porchlit
