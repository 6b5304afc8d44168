/*
 * Runs dialogs modally and turns the clicked button's role into the Windows-style answer.
 */
#include "dialogs/prompts.h"

#include <QAbstractButton>
#include <QMessageBox>

#include "dialogs/message_box.h"

namespace porchlit {

int ModalPrompts::MessageBox(const MessageBoxCall&, QMessageBox& box) {
    box.exec();
    // The role is read because exec's own value names no standard button when the buttons are
    // custom.
    switch (box.buttonRole(box.clickedButton())) {
    case QMessageBox::YesRole:
        return IDYES;
    case QMessageBox::NoRole:
        return IDNO;
    default:
        return IDOK;
    }
}

int ModalPrompts::Exec(QDialog& dialog) {
    return dialog.exec();
}

} // namespace porchlit
