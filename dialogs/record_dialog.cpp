/*
 * Ties the widgets of a template dialog to one group of record fields and moves values both ways.
 * The constructor first checks the template against the field table, then pairs each bound control
 * with its field in Bindings. TransferIn and TransferOut walk that list, so they rely on the
 * widget types the constructor has checked. The record is held by reference and must outlive the
 * dialog; between the two transfers the user's input lives only in the widgets.
 */
#include "dialogs/record_dialog.h"

#include <QCheckBox>
#include <QPushButton>

#include <algorithm>
#include <cstring>

#include "dialogs/record_edits.h"
#include "resources/commands.h"

namespace porchlit {

namespace {

// Like the platform's edit transfer: the text and its NUL, the bytes behind
// the NUL left as they were.
void StoreText(char* field, std::size_t width, const std::string& text) {
    // Width must be at least 1, as one byte is kept for the NUL. With width 5, "Hello" is cut to
    // "Hell" plus NUL, while "ab" writes three bytes and leaves the last two alone.
    const std::size_t n = std::min(text.size(), width - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// The top-level field of that name, or none.
const FieldInfo* FindField(std::string_view name) {
    for (const FieldInfo& field : RecordFields())
        if (field.Slot < 0 && field.Name == name)
            return &field;
    return nullptr;
}

} // namespace

// Walks the controls first, collecting the fields they name, then the field table for group
// members that no control named. An unknown name is reported once and skips the checks that need a
// field.
std::vector<std::string> BindingProblems(const DialogTemplate& dialogTemplate, FieldGroup group) {
    std::vector<std::string> problems;
    const std::string dialog = "dialog " + std::to_string(dialogTemplate.Id) + ": ";
    std::vector<const FieldInfo*> bound;
    for (const DialogControl& c : dialogTemplate.Controls) {
        if (!c.Field.Bound())
            continue;
        const std::string control = dialog + "control " + std::to_string(c.Id) + " ";
        const FieldInfo* field = FindField(c.Field.Name);
        if (!field) {
            problems.push_back(control + "names no field: " + std::string(c.Field.Name));
            continue;
        }
        if (field->Kind != c.Field.Kind || field->Width != c.Field.Width)
            problems.push_back(control + "does not fit field " + std::string(field->Name) + " (kind or width)");
        if (field->Group != group)
            problems.push_back(control + "edits " + std::string(field->Name) + " of another group");
        // Fields are compared by address, which works because FindField points into the table
        // itself.
        if (std::find(bound.begin(), bound.end(), field) != bound.end())
            problems.push_back(control + "edits " + std::string(field->Name) + ", which another control edits");
        bound.push_back(field);
    }
    for (const FieldInfo& field : RecordFields())
        if (field.Group == group && std::find(bound.begin(), bound.end(), &field) == bound.end())
            problems.push_back(dialog + "no control edits " + std::string(field.Name));
    return problems;
}

RecordDialog::RecordDialog(QWidget* parent, const DialogTemplate& dialogTemplate, FlyerRecord& record, FieldGroup group,
                           HelpFunction showHelp, int helpButton, unsigned long helpContext)
    : TemplateDialog(parent, dialogTemplate), Record(record), ShowHelp(std::move(showHelp)), HelpContext(helpContext) {
    // Must come before the loop below: once it passes, FindField cannot return null for a bound
    // control.
    if (const std::vector<std::string> problems = BindingProblems(dialogTemplate, group); !problems.empty())
        qFatal("%s", problems.front().c_str());
    for (const DialogControl& c : dialogTemplate.Controls) {
        if (!c.Field.Bound())
            continue;
        const FieldInfo* field = FindField(c.Field.Name);
        QWidget* control = Control(c.Id);
        // The widget must suit the field's kind, since the transfers cast to these types without
        // checking again.
        if (auto* line = qobject_cast<RecordLineEdit*>(control); line && field->Kind == FieldKind::Text)
            line->SetLimit(static_cast<int>(field->Width) - 1);
        else if (auto* text = qobject_cast<RecordTextEdit*>(control); text && field->Kind == FieldKind::Text)
            text->SetLimit(static_cast<int>(field->Width) - 1);
        else if (!(qobject_cast<QCheckBox*>(control) && field->Kind == FieldKind::Flag))
            qFatal("dialog %d: control %d is no widget for field %s", dialogTemplate.Id, c.Id,
                   std::string(field->Name).c_str());
        // The pointer refers into the field table, whose entries must stay in place while the
        // dialog lives.
        Bindings.push_back({control, field});
    }

    if (auto* help = ControlAs<QPushButton>(helpButton))
        connect(help, &QPushButton::clicked, this, &RecordDialog::CmHelp);
}

void RecordDialog::TransferIn() {
    for (const Binding& b : Bindings) {
        if (b.Field->Kind == FieldKind::Flag) {
            // Only the value 1 shows as checked; any other stored value shows as unchecked, and
            // TransferOut then writes it as 0.
            static_cast<QCheckBox*>(b.Control)->setChecked(FieldFlag(Record, *b.Field) == 1);
            continue;
        }
        const std::string_view text = FieldText(Record, *b.Field);
        if (auto* line = qobject_cast<RecordLineEdit*>(b.Control))
            line->SetAnsiText(text);
        else
            static_cast<RecordTextEdit*>(b.Control)->SetAnsiText(text);
    }
}

void RecordDialog::TransferOut() {
    for (const Binding& b : Bindings) {
        if (b.Field->Kind == FieldKind::Flag) {
            FieldFlag(Record, *b.Field) = static_cast<QCheckBox*>(b.Control)->isChecked() ? 1 : 0;
            continue;
        }
        std::string text;
        if (auto* line = qobject_cast<RecordLineEdit*>(b.Control))
            text = line->AnsiText();
        else
            text = static_cast<RecordTextEdit*>(b.Control)->AnsiText();
        // An edit the user left alone returns the bytes it was given, so its text is stored again
        // unchanged.
        StoreText(static_cast<char*>(FieldStorage(Record, *b.Field)), b.Field->Width, text);
    }
}

void RecordDialog::CmHelp() {
    if (ShowHelp)
        ShowHelp(HELP_CONTEXT, HelpContext);
}

} // namespace porchlit
